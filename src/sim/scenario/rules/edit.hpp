#pragma once
// The decoded form of a scenario rule, and the conversions between it and the
// stored rule record with its fixed classic block (event_record.hpp).

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/map/map.hpp"
#include "sim/scenario/rules/event_record.hpp"
#include "sim/scenario/tokenize.hpp"

namespace kelbo::sim {

using EffectTable = std::array<std::int8_t, EFFECT_COUNT>;

// The trigger that "Add" gives a new rule: "End of month".
inline constexpr std::uint8_t RULE_TRIGGER_END_OF_MONTH = 3;

struct RuleDef {
    // Defined in the source: a file that copies, moves or drops one calls
    // them instead of compiling them again.
    RuleDef() noexcept;
    RuleDef(const RuleDef&);
    RuleDef(RuleDef&&) noexcept;
    RuleDef& operator=(const RuleDef&);
    RuleDef& operator=(RuleDef&&) noexcept;
    ~RuleDef();

    std::string condition;
    std::vector<std::int32_t> tokens_a;
    std::vector<std::int32_t> tokens_b;
    std::string message;
    std::string text2;  // a newspaper's subtitle, or a choice's first button
    std::string text3;  // a choice's second button
    std::string title;  // the rule's comment
    // Amount code per effect id, 0 = unused; table 1 is a choice's second
    // button.
    std::array<EffectTable, 2> effects{};
    std::array<std::int32_t, 2> effect_months{};
    std::array<bool, 2> effect_permanent{};
    bool scheduled = false;  // a reversal rule due at due_year / due_month
    std::int32_t due_year = 0;
    std::int32_t due_month = 0;
    std::int32_t player_id = 0;
    std::int32_t company_id = 0;
    std::int16_t territory_filter = 0;  // 0 every territory, n only territory n
    bool each_company = false;
    bool each_player = false;
    bool each_territory = false;
    bool ai_companies = false;
    bool human_companies = false;
    bool ai_players = false;
    bool human_players = false;
    bool only_once = false;
    bool fired = false;
    bool show_if_false = false;
    bool message_once = false;
    bool local_company_only = false;
    bool local_player_only = false;
    std::uint8_t game_mode = 0;     // 0 any, 1 single player, 2 multiplayer
    std::uint8_t message_kind = 0;  // 0 dialog, 1 newspaper, 2 choice
    std::uint8_t trigger = 0;       // TriggerKind

    // A new rule for a condition: every subject kind, both tables permanent,
    // each company / player / territory as the tokens read them.
    static std::expected<RuleDef, TokenizeError> from_condition(std::string_view condition,
                                                                std::uint8_t trigger);
    // The rule the editor's "Add" creates: empty, "End of month", only once.
    static RuleDef new_default();
    // Takes a tokenized condition; each company / player / territory become
    // what its tokens read.
    void set_condition(std::string_view text, TokenLists tokens);

    friend bool operator==(const RuleDef&, const RuleDef&) = default;
};

// Fields a block of either length lacks read as 0 or false.
RuleDef event_record_decode(const formats::Rule& rule);
std::vector<RuleDef> event_records_decode(const std::vector<formats::Rule>& rules);

// A fresh 866-byte block; the uses-words stay 0.
formats::Rule event_record_encode(const RuleDef& rule);

// The rule to store after an edit: the uses-words set from the tokens and,
// over a previous 866-byte block, the bytes this program does not interpret
// (and the company) kept from it.
formats::Rule scenario_rule_edit(const RuleDef& rule, const formats::Rule* previous);

}  // namespace kelbo::sim
