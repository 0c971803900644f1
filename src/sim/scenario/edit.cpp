#include "sim/scenario/edit.hpp"

namespace kelbo::sim {

namespace {
constexpr std::size_t RULE_BLOCK_LEN = 866;
constexpr std::size_t TRIGGER_OFFSET = 52;
constexpr std::size_t DONE_OFFSET = 76;
}  // namespace

std::vector<DecodedRule> decode_rule_records(const std::vector<formats::Rule>& rules) {
    std::vector<DecodedRule> out;
    out.reserve(rules.size());
    for (const formats::Rule& r : rules) {
        DecodedRule d;
        d.trigger = formats::load_u8(r.fixed, TRIGGER_OFFSET).value_or(0);
        d.done = formats::load_i32(r.fixed, DONE_OFFSET).value_or(0) != 0;
        d.source = r;
        out.push_back(std::move(d));
    }
    return out;
}

formats::Rule event_record_encode(const DecodedRule& rule) {
    formats::Rule out = rule.source;
    if (out.fixed.size() < RULE_BLOCK_LEN) out.fixed.resize(RULE_BLOCK_LEN, 0);
    formats::store_le<std::int32_t>(out.fixed, TRIGGER_OFFSET, rule.trigger);
    formats::store_le<std::int32_t>(out.fixed, DONE_OFFSET, rule.done ? 1 : 0);
    return out;
}

}  // namespace kelbo::sim
