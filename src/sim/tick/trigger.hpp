#pragma once
// Firing scenario triggers: the simulation announces the moments at which
// rules of a trigger kind are checked; the rule engine checks and applies
// them, and what it changed is stored back into the map's rules.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "sim/scenario/rules/edit.hpp"
#include "sim/scenario/rules/effect.hpp"

namespace kelbo::sim {

struct Sim;
struct World;

// Trigger kinds.
enum class TriggerKind : std::uint8_t {
    StartOfYear = 0,
    EndOfYear = 1,
    StartOfMonth = 2,
    EndOfMonth = 3,
    TrackOrStationChanged = 4,
    CompanyCreated = 5,
    Briefing = 6,
    StatusLine = 7,
};

// "Start of year", "End of year", ... as the rules editor shows them.
const char* trigger_kind_name(std::uint8_t kind);

// The rule engine's working state, kept in the Sim between firings.
struct ScenarioState {
    std::vector<RuleDef> events;
    std::vector<EffectDescriptor> effects;  // by effect id
    formats::Bytes outcome_text;
    std::uint8_t outcome_flag = 0;
    std::uint8_t outcome_level = 0;
    friend bool operator==(const ScenarioState&, const ScenarioState&) = default;
};

struct ScenarioContext;

// The rule engine: runs the rules of one kind over the context and hands the
// state back, or none.
using RuleEngine =
    std::function<std::optional<ScenarioState>(std::uint8_t, ScenarioContext, std::uint32_t&)>;

// Checks and applies every rule of the trigger kind with the scenario rule
// engine (scenario_rules_run), or with another engine.
void event_fire_trigger(Sim& sim, World& world, std::uint8_t kind);
void event_fire_trigger(Sim& sim, World& world, std::uint8_t kind, const RuleEngine& engine);

}  // namespace kelbo::sim
