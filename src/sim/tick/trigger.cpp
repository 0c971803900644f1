/*
 * Carries the scenario state between the Sim and the rule engine for each firing. The state is
 * taken out of the Sim, or built from the map when there is none, brought in line with the map's
 * done marks, and moved into the engine. What comes back is written to the rule records and the
 * state block and then kept for the next firing. The map's records thus decide which rules count
 * as done, while the kept state carries the rest.
 */
#include "sim/tick/trigger.hpp"

#include "sim/core/counters.hpp"
#include "sim/core/records.hpp"
#include "sim/scenario/rules/event_record.hpp"
#include "sim/scenario/rules/rule_run.hpp"
#include "sim/tick/events.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using formats::StateBlock;

bool rule_done(const Sim& sim, const formats::Rule& rule) {
    return record_view<EventRecord>(sim.map, rule.fixed).get(EventRecord::fired) != 0;
}

// Decodes the state from the map, for a Sim that holds none. Without loaded tables the effect list
// stays empty, and the outcome text and flag keep their defaults.
ScenarioState fresh_state(const Sim& sim) {
    ScenarioState s;
    s.events = event_records_decode(sim.map.rules);
    if (sim.tables) s.effects = effect_descriptors(sim.tables->cell_rows);
    s.outcome_level = state_block(sim.map).get(StateBlock::outcome_level);
    return s;
}

}  // namespace

const char* trigger_kind_name(std::uint8_t kind) {
    static constexpr const char* names[] = {"Start of year",
                                            "End of year",
                                            "Start of month",
                                            "End of month",
                                            "Track or station changed",
                                            "Company created",
                                            "Briefing",
                                            "Status line"};
    // Kinds above 7 have no name and give an empty string instead of reading past the table.
    return kind < std::size(names) ? names[kind] : "";
}

void event_fire_trigger(Sim& sim, World& world, std::uint8_t kind) {
    event_fire_trigger(sim, world, kind, scenario_rules_run);
}

void event_fire_trigger(Sim& sim, World& world, std::uint8_t kind, const RuleEngine& engine) {
    // Stands before the version test, so a map without rules leaves no deviation note.
    if (sim.map.rules.empty()) return;
    if (sim.map.version == formats::MAP_VERSION_233C) {
        // The older rule layout is kept as loaded but not run.
        note_deviation(sim.deviation_notes, "event_fire_trigger",
                       "the rules of an older map are not run", "scenario rule run");
        return;
    }
    ScenarioState state;
    if (sim.scenario_state) {
        // The Sim holds no state while the engine runs. If the engine returns none, it stays that
        // way and the next firing decodes a fresh state.
        state = std::move(*sim.scenario_state);
        sim.scenario_state.reset();
    } else {
        state = fresh_state(sim);
    }
    auto& rules = sim.map.rules;
    // The kept state may be older than the map's records, so the marks are read again before each
    // run; the shorter of the two lists sets the limit.
    for (std::size_t i = 0; i < rules.size() && i < state.events.size(); ++i)
        state.events[i].fired = rule_done(sim, rules[i]);

    // The seed word goes in by reference, so draws made by the engine carry on in the World.
    std::optional<ScenarioState> back =
        engine(kind, ScenarioContext{std::move(state), sim, world, world.clock, world.multi_peer()},
               world.seed_word);

    if (back) {
        // Taken before the second loop appends to the same list, so that old and new rules stay
        // apart.
        const std::size_t rule_count = rules.size();
        for (std::size_t i = 0; i < rule_count && i < back->events.size(); ++i) {
            // Blocks too short for the done word's whole neighbourhood are
            // not written back.
            if (rules[i].fixed.size() > 80)
                record_span<EventRecord>(sim.map, rules[i].fixed)
                    .set(EventRecord::fired, back->events[i].fired ? 1 : 0);
        }
        // Events beyond the old count were added by the engine and become new rule records: with 3
        // rules and 5 events, indices 3 and 4 are appended.
        for (std::size_t i = rule_count; i < back->events.size(); ++i) {
            rules.push_back(event_record_encode(back->events[i]));
            record_step(sim.step_counters, "scenario_undo_rule");
        }
        if (state_block(sim.map).has(StateBlock::outcome_level))
            state_block(sim.map).set(StateBlock::outcome_level, back->outcome_level);
        sim.scenario_state = std::move(*back);
    }
    // Counts each run of the engine, also one that returned no state, but not the early returns
    // above.
    record_step(sim.step_counters, "event_fire_trigger");
}

}  // namespace kelbo::sim
