// Stored scenario rules from outside: a rule's fixed block of any length, its
// token lists (possibly of unequal length, with any ids) and its texts are
// decoded, evaluated against the editor's null host, checked as a condition
// text and re-encoded over the stored rule. Nothing may crash or read past a
// block or list, and the re-encoded rule must decode to the same rule.
//
// Input: byte 0 picks the block length (866, 712 or byte 1), byte 2 the
// token count and byte 3 whether the value list is one short; then the
// block, the ids and values (i32 each) and the condition text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/bytes.hpp"
#include "formats/text/latin1.hpp"
#include "sim/scenario/check.hpp"
#include "sim/scenario/rules/edit.hpp"
#include "sim/scenario/eval.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo;
    if (size < 4) return 0;
    const formats::ByteView in(data, size);
    const std::size_t len = data[0] % 3 == 0 ? 866 : data[0] % 3 == 1 ? 712 : data[1];
    const std::size_t tokens = data[2];
    std::size_t at = 4;
    const auto take = [&](std::size_t n) {
        const formats::ByteView v =
            in.subspan(std::min(at, size), std::min(n, size - std::min(at, size)));
        at += n;
        return v;
    };

    formats::Rule rule;
    const formats::ByteView block = take(len);
    rule.fixed.assign(block.begin(), block.end());
    rule.fixed.resize(len, 0);
    for (std::size_t k = 0; k < tokens; ++k) {
        const auto id = formats::load_le<std::int32_t>(take(4), 0);
        const auto v = formats::load_le<std::int32_t>(take(4), 0);
        rule.tokens_a.push_back(id.value_or(0));
        if (!(data[3] & 1) || k + 1 < tokens) rule.tokens_b.push_back(v.value_or(0));
    }
    const formats::ByteView rest = take(size);
    rule.condition = formats::latin1_to_string(rest);
    rule.message = formats::latin1_to_string(rest.first(std::min<std::size_t>(rest.size(), 9)));

    const sim::RuleDef d = sim::event_record_decode(rule);
    sim::NullScenarioHost host;
    std::uint32_t rng = 1;
    std::int32_t last_loads = 0;
    sim::EvalContext context{host, rng, last_loads, 1, 1, 1, false};
    (void)sim::scenario_eval(context, d.tokens_a, d.tokens_b);
    (void)sim::scenario_condition_check(rule.condition);

    const formats::Rule edited = sim::scenario_rule_edit(d, &rule);
    if (edited.fixed.size() != 866) std::abort();
    if (!(sim::event_record_decode(edited) == d)) std::abort();
    return 0;
}
