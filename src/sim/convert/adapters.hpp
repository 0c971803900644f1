#pragma once
// Construction operations started from places that hold only the Sim: the
// build tools' placement query and the scenario effects. Each adapter opens
// a train-step view over the Sim at the World's clock and generator words,
// runs the one operation in a fresh construction context, drops what the
// context collected and hands the view's lists back to the Sim.

#include <cstdint>
#include <functional>

namespace kelbo::sim {

struct Sim;
struct World;
struct OpContext;

// Whether a building of the type may stand at the tile, as the build tools
// ask: false only when the placement check refuses.
bool check_building_placement(Sim& sim, World& world, std::int32_t type, std::int32_t x,
                              std::int32_t y);
// The same answer without touching the Sim or the World, for previews that
// hold them read-only.
bool building_placement_allowed(const Sim& sim, const World& world, std::int32_t type,
                                std::int32_t x, std::int32_t y);

// The company's track, then its trains.
void scenario_remove_track_and_trains(Sim& sim, World& world, std::int32_t company,
                                      std::int32_t value);
// The company's assets of a kind.
void scenario_remove_assets(Sim& sim, World& world, std::int32_t company, std::int32_t value,
                            std::int32_t kind, std::int32_t flag);
// The company's buildings.
void scenario_remove_buildings(Sim& sim, World& world, std::int32_t company, std::int32_t value);
// Deletes the train; an id below 1 or of no train does nothing (no view or
// context is opened).
void scenario_train_delete(Sim& sim, World& world, std::int32_t train);
// Grants or clears rights in a territory for a company (0: every company).
void scenario_grant_rights(Sim& sim, World& world, std::int32_t territory, std::uint8_t rights,
                           bool grant, std::int32_t company);

// The scenario flood's construction steps: runs `f` in a fresh context over
// a view of the Sim, as the adapters above run theirs.
void scenario_in_context(Sim& sim, World& world, const std::function<void(OpContext&)>& f);

}  // namespace kelbo::sim
