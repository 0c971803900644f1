#include "sim/convert/rule_condition.hpp"

#include "formats/latin1.hpp"
#include "sim/scenario/tokenize.hpp"
#include "sim/scenario/tokens.hpp"

namespace kelbo::sim {

namespace {
// Scope words of a rule's fixed block, in pairs: the first of each pair is
// rebuilt from the tokens, the second only ever set.
constexpr std::size_t RULE_TERRITORY_USES = 800;
constexpr std::size_t RULE_TERRITORY_EACH = 804;
constexpr std::size_t RULE_COMPANY_USES = 44;
constexpr std::size_t RULE_COMPANY_EACH = 36;
constexpr std::size_t RULE_PLAYER_USES = 48;
constexpr std::size_t RULE_PLAYER_EACH = 40;
}  // namespace

void rule_set_condition(std::vector<formats::Rule>& rules, std::uint64_t n, std::string_view text) {
    if (n == 0 || n > rules.size()) return;
    auto tokens = scenario_tokenize(text);
    if (!tokens) return;
    const TokenScope scope = scenario_token_scope(tokens->ids);

    formats::Rule& rule = rules[static_cast<std::size_t>(n - 1)];
    formats::Bytes& f = rule.fixed;
    using formats::store_le;
    store_le<std::uint32_t>(f, formats::RULE_TOKEN_COUNT_OFFSET,
                            static_cast<std::uint32_t>(tokens->ids.size()));
    store_le<std::uint32_t>(f, RULE_TERRITORY_USES, 0);
    store_le<std::uint32_t>(f, RULE_COMPANY_USES, 0);
    store_le<std::uint32_t>(f, RULE_PLAYER_USES, 0);
    if (scope.territory) {
        store_le<std::uint32_t>(f, RULE_TERRITORY_USES, 1);
        store_le<std::uint32_t>(f, RULE_TERRITORY_EACH, 1);
    }
    if (scope.company) {
        store_le<std::uint32_t>(f, RULE_COMPANY_USES, 1);
        store_le<std::uint32_t>(f, RULE_COMPANY_EACH, 1);
    }
    if (scope.player) {
        store_le<std::uint32_t>(f, RULE_PLAYER_USES, 1);
        store_le<std::uint32_t>(f, RULE_PLAYER_EACH, 1);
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
