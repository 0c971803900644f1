#pragma once
// A game for the scenario rule run: companies 1..3 chaired by persons 1..3
// (persons 1 and 3 human unless told otherwise), territories 1..2, both
// rosters filled, and the rule engine's state with 350 effect rows.

#include <optional>
#include <string_view>
#include <vector>

#include "formats/map/map_blocks.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/scenario/rules/rule_effects.hpp"
#include "sim/scenario/rules/rule_run.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/world.hpp"
#include "sim_fixture.hpp"

namespace kelbo::sim::testing {

inline constexpr std::int32_t RUN_NOW = 1850 * MINUTES_PER_YEAR + 4 * MINUTES_PER_MONTH;  // May

// Effect ids the fixture's rows mark as instant (never reversed).
inline constexpr std::size_t INSTANT_EFFECT = 12;

struct RunGame {
    World world;

    explicit RunGame(std::vector<std::uint16_t> company_roster = {1, 2, 3}) {
        formats::Map map = small_map(RUN_NOW);
        using C = CompanyRecord;
        using P = PersonRecord;
        using T = TerritoryRecord;
        map.pool(C::pool).record_size = C::size;
        map.pool(P::pool).record_size = P::size;
        map.pool(T::pool).record_size = T::size;
        map.pool(StationRecord::pool).record_size = StationRecord::size;
        for (std::int32_t i = 1; i <= 3; ++i) {
            add_record(map, C::pool);
            add_record(map, P::pool);
            find_record_mut<C>(map, i)->set(C::chairman, i);
            find_record_mut<P>(map, i)->set(P::chaired_company, i);
        }
        find_record_mut<P>(map, 1)->set(P::human, 1);
        find_record_mut<P>(map, 3)->set(P::human, 1);
        add_record(map, T::pool);
        add_record(map, T::pool);
        auto st = state_block(map);
        st.set(formats::StateBlock::company_count,
               static_cast<std::int32_t>(company_roster.size()));
        for (std::size_t k = 0; k < company_roster.size(); ++k)
            st.set(formats::StateBlock::company_ids[k], company_roster[k]);
        st.set(formats::StateBlock::person_count, 3);
        for (std::uint16_t k = 0; k < 3; ++k)
            st.set(formats::StateBlock::person_ids[k], static_cast<std::uint16_t>(k + 1));
        world = World::from_loaded(map, nullptr, 1);
        world.clock = RUN_NOW;
    }

    Sim& sim() { return *world.sim; }
    RecordSpan<CompanyRecord> company(std::int32_t id) {
        return *find_record_mut<CompanyRecord>(sim().map, id);
    }
    RecordSpan<PersonRecord> person(std::int32_t id) {
        return *find_record_mut<PersonRecord>(sim().map, id);
    }
    RecordSpan<formats::StateBlock> state() { return state_block(sim().map); }
    std::int32_t game_var(std::size_t k) { return state().get(formats::StateBlock::variables[k]); }

    static ScenarioState rules_state(std::vector<RuleDef> rules) {
        ScenarioState s;
        s.events = std::move(rules);
        s.effects.resize(EFFECT_COUNT, EffectDescriptor{.available = 1});
        s.effects[INSTANT_EFFECT].instant = true;
        return s;
    }

    // One run of the trigger over the state.
    ScenarioState run(std::uint8_t trigger, ScenarioState st, bool session = false) {
        std::optional<ScenarioState> out;
        world.with_sim([&](Sim& s, World& w) {
            out = scenario_rules_run(
                trigger, ScenarioContext{std::move(st), s, w, w.clock, session}, w.seed_word);
        });
        return std::move(*out);
    }

    // Runs `f(run)` inside a rule run with an empty rule list.
    template <typename F>
    void in_run(bool session, F&& f) {
        world.with_sim([&](Sim& s, World& w) {
            ScenarioContext c{rules_state({}), s, w, w.clock, session};
            RuleRun run{c, w.seed_word};
            f(run);
        });
    }

    // Applies one table to the scope, as a firing would.
    bool apply(const EffectTable& table, const RuleScope& scope, bool session = false) {
        bool modifier = false;
        in_run(session, [&](RuleRun& run) { modifier = scenario_apply_table(run, table, scope); });
        return modifier;
    }
};

// A rule of the trigger whose condition is `condition`, open to every kind
// of subject, with no scope of its own.
inline RuleDef rule_of(std::string_view condition, std::uint8_t trigger) {
    RuleDef r = *RuleDef::from_condition(condition, trigger);
    r.each_company = r.each_player = r.each_territory = false;
    return r;
}

inline EffectTable table_of(std::initializer_list<std::pair<std::size_t, std::int8_t>> entries) {
    EffectTable t{};
    for (const auto& [id, code] : entries)
        t[id] = code;
    return t;
}

}  // namespace kelbo::sim::testing
