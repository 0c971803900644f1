/*
 * Gathers the texts of a scenario from a map into one record, which the other functions here then
 * read without going back to the map. Each rule is decoded, its placeholders are filled in against
 * the map, and it is sorted into goals, briefing notes or messages, or dropped. The display
 * helpers neither change the record nor decode a rule again.
 */
#include "game/gamedir/scenario_texts.hpp"

#include <algorithm>

#include "game/saves/unicode_text.hpp"
#include "game/settings/lang.hpp"
#include "sim/core/pool.hpp"
#include "sim/scenario/placeholders.hpp"
#include "sim/scenario/rules/edit.hpp"
#include "sim/scenario/rules/event_record.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint8_t TRIGGER_BRIEFING = 6;
constexpr std::uint8_t TRIGGER_STATUS_LINE = 7;

// The outcome entries of a rule's first effect table: bronze, silver, gold, defeat.
constexpr std::size_t GOAL_EFFECT_FIRST = 1;
constexpr std::size_t GOAL_EFFECT_COUNT = 4;

// Only a carriage return directly before a line feed is dropped: "a\r\nb\rc" becomes "a\nb\rc".
std::string without_cr_lf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

// Counts the listed ids that lead to a record, so an id left in the pool without one does not
// raise the number.
std::uint64_t live_records(const formats::Map& map, formats::MapPool pool) {
    const formats::SlotPool& p = map.pool(pool);
    std::uint64_t n = 0;
    for (const std::uint64_t id : sim::pool_ids(p))
        if (formats::Map::record_by_id(p.records, id)) ++n;
    return n;
}

// The level of a goal rule: the first outcome entry set. A rule whose
// reversal flag is set is an ordinary rule whatever its table holds.
std::optional<std::uint8_t> goal_level(const sim::RuleDef& rule) {
    if (rule.scheduled) return std::nullopt;
    // Table entries 1 to 4 become levels 0 to 3, and the lowest one set wins: a rule with both
    // entry 2 and entry 4 set is a Silver goal, not a defeat.
    for (std::size_t i = 0; i < GOAL_EFFECT_COUNT; ++i)
        if (rule.effects[0][GOAL_EFFECT_FIRST + i] != 0) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

}  // namespace

ScenarioText scenario_text(const formats::Map& map, const std::string& name) {
    ScenarioText t;
    t.name = name;
    t.briefing = trim_white_space(without_cr_lf(map.briefing()));
    t.width = map.width;
    t.height = map.height;
    t.year = map.year;
    t.month = map.month;
    t.day = map.day;
    t.players = live_records(map, formats::MapPool::Persons);
    t.companies = live_records(map, formats::MapPool::Companies);
    for (const formats::Rule& stored : map.rules) {
        // A block shorter than the older layout's holds no rule to read.
        if (stored.fixed.size() < sim::EventRecordShort::size) continue;
        const sim::RuleDef rule = sim::event_record_decode(stored);
        // Trimming comes after filling, so white space that a filled-in value brings to either end
        // goes too. The lambda refers to this pass's rule and must not outlive it.
        auto filled = [&](const std::string& text) {
            return trim_white_space(sim::rule_text_fill_placeholders(map, rule, text));
        };
        const std::string title = filled(rule.title);
        const std::string message = filled(rule.message);
        // Goals are taken out before the trigger and length tests below, so a goal is kept even
        // with an empty message or with the trigger of a briefing or status line.
        if (const auto level = goal_level(rule)) {
            t.goals.push_back({title, filled(rule.condition), message, *level, rule.trigger});
            continue;
        }
        // The length is taken after trimming and in bytes: a message of one ASCII character counts
        // as none.
        if (rule.trigger == TRIGGER_STATUS_LINE || message.size() < 2) continue;
        if (rule.trigger == TRIGGER_BRIEFING) {
            t.briefing_notes.emplace_back(title, message);
        } else if (rule.message_kind == 1) {
            // A newspaper has its headline in the message and its subheadline in the second text,
            // so the rule's title is not used here.
            t.messages.push_back({message, filled(rule.text2), rule.message_kind, rule.trigger});
        } else {
            t.messages.push_back({title, message, rule.message_kind, rule.trigger});
        }
    }
    return t;
}

// Only the second half of each note, its message, is joined; the titles are left out. Testing the
// output instead of the index keeps a skipped first note from leaving blank lines at the top.
std::string briefing_text(const ScenarioText& texts) {
    std::string out;
    for (const auto& note : texts.briefing_notes) {
        if (note.second.empty()) continue;
        if (!out.empty()) out += "\n\n";
        out += note.second;
    }
    return out.empty() ? texts.briefing : out;
}

// The pointers lead into the goals of `texts`, so they hold only while that record lives and its
// goal list is not changed.
std::vector<const ScenarioGoal*> goals_in_display_order(const ScenarioText& texts) {
    std::vector<const ScenarioGoal*> out;
    for (const ScenarioGoal& g : texts.goals)
        out.push_back(&g);
    // Descending order alone would put Defeat, the highest number, in front: levels 0, 3, 2, 1
    // sort to 3, 2, 1, 0. The partition then moves the defeats to the end, giving 2, 1, 0, 3. Both
    // steps must be stable to keep the rule order within a level.
    std::stable_sort(out.begin(), out.end(), [](const ScenarioGoal* a, const ScenarioGoal* b) {
        return a->level > b->level;
    });
    std::stable_partition(out.begin(), out.end(),
                          [](const ScenarioGoal* g) { return g->level != GOAL_DEFEAT; });
    return out;
}

std::string rule_check_time_text(const Lang& lang, std::uint8_t trigger) {
    switch (trigger) {
        case 0:
            return tr(lang, "start of year");
        case 1:
            return tr(lang, "end of year");
        case 2:
            return tr(lang, "start of month");
        case 3:
            return tr(lang, "end of month");
        case 4:
            return tr(lang, "track or station change");
        case 5:
            return tr(lang, "company founded");
        default:
            return tr(lang, "checked during play");
    }
}

}  // namespace kelbo::game
