#include "sim/convert/rule_condition.hpp"

#include "formats/text/latin1.hpp"
#include "sim/scenario/rules/event_record.hpp"
#include "sim/scenario/tokenize.hpp"
#include "sim/scenario/tokens.hpp"

namespace kelbo::sim {

void rule_set_condition(std::vector<formats::Rule>& rules, std::uint64_t n, std::string_view text) {
    if (n == 0 || n > rules.size()) return;
    auto tokens = scenario_tokenize(text);
    if (!tokens) return;
    const TokenScope scope = scenario_token_scope(tokens->ids);

    formats::Rule& rule = rules[static_cast<std::size_t>(n - 1)];
    // The scope words come in pairs: the "uses" word is rebuilt from the
    // tokens, the "each" word only ever set. Rule blocks come whole from the
    // reader; there is no Map here to count a short one in.
    using E = EventRecord;
    formats::RecordFaults faults;
    const formats::RecordSpan<EventRecord> f(rule.fixed, faults);
    f.set(E::token_count, static_cast<std::int32_t>(tokens->ids.size()));
    f.set(E::uses_territory, 0);
    f.set(E::uses_company, 0);
    f.set(E::uses_player, 0);
    if (scope.territory) {
        f.set(E::uses_territory, 1);
        f.set(E::each_territory, 1);
    }
    if (scope.company) {
        f.set(E::uses_company, 1);
        f.set(E::each_company, 1);
    }
    if (scope.player) {
        f.set(E::uses_player, 1);
        f.set(E::each_player, 1);
    }
    rule.condition = std::string(text);
    rule.raw_blobs[0] = formats::Bytes(text.begin(), text.end());
    rule.raw_blobs[0].push_back(0);
    rule.tokens_a = std::move(tokens->ids);
    rule.tokens_b = std::move(tokens->values);
}

std::optional<std::string> data_image_text(const formats::DataImage& image, std::uint32_t va) {
    if (va < formats::DATA_IMAGE_BASE) return std::nullopt;
    const formats::ByteView all = image.bytes();
    const std::size_t start = va - formats::DATA_IMAGE_BASE;
    if (start >= all.size()) return std::nullopt;
    const formats::ByteView rest = all.subspan(start);
    const formats::ByteView text = formats::until_nul(rest);
    if (text.size() == rest.size()) return std::nullopt;
    return formats::latin1_to_string(text);
}

}  // namespace kelbo::sim
