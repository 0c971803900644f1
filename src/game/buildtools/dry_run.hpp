#pragma once
// Construction tried before it is committed: a station's footprint and
// anchor around the pointed tile, the choice of its orientation, and any
// construction command run on a private copy of the world to learn which
// tiles it changes, what it costs or why it is refused.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "formats/exe/exe_tables.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

// The outcome of a dry run: the changed tiles in tile order, the result word
// as `World::apply_build` gives it, and the cash spent (negative: earned).
struct BuildPreview {
    std::vector<std::pair<std::int32_t, std::int32_t>> tiles;
    std::uint64_t result = 0;
    double cost = 0;

    bool failed() const { return (result & 1) != 0; }
    std::uint8_t code() const { return static_cast<std::uint8_t>(result >> 8); }
    // The value bits, signed: money spent, or the new building's id.
    std::int32_t value() const { return static_cast<std::int32_t>(result >> 32); }
    friend bool operator==(const BuildPreview&, const BuildPreview&) = default;
};

struct OrientationChoice {
    std::uint32_t orientation = 0;  // 0..7
    BuildPreview preview;
    friend bool operator==(const OrientationChoice&, const OrientationChoice&) = default;
};

// The orientation mode in which the player fixed the station's direction.
inline constexpr std::int32_t ORIENTATION_FIXED = 1;

// The anchor a station's Build command carries for the pointed tile.
std::pair<std::int32_t, std::int32_t> station_anchor(const formats::ExeTables& tables,
                                                     std::uint8_t shape, std::int32_t x,
                                                     std::int32_t y);
// The tiles the shape covers with its key cell on (x, y).
std::vector<std::pair<std::int32_t, std::int32_t>> station_footprint_tiles(
    const formats::ExeTables& tables, std::uint8_t shape, std::int32_t x, std::int32_t y);
// The orientations to try, perpendicular to nearby track first.
std::vector<std::uint32_t> station_orientation_candidates(const sim::World& world, std::int32_t x,
                                                          std::int32_t y, std::int32_t mode,
                                                          std::uint8_t fixed);
// The first candidate whose dry run is accepted, else the last one tried.
OrientationChoice station_pick_orientation(sim::World& world, const formats::ExeTables& tables,
                                           std::int32_t company, std::uint8_t kind, std::int32_t x,
                                           std::int32_t y, std::int32_t hint, std::int32_t mode,
                                           std::uint8_t fixed);

// A copy of the world to try commands on, made without its undo copy (a
// dry run never undoes); the world is lent for that and given back unchanged.
sim::World scratch_world(sim::World& world);

// The result words of the commands run in their order on one copy of the
// world, each after the ones before it; NO_SIM for each without a Sim.
std::vector<std::uint64_t> build_dry_run_results(sim::World& world,
                                                 std::span<const sim::BuildCommand> commands);

// Runs the command on a copy of the world. Neither the copy nor the command
// on it takes an undo copy (a dry run never undoes); the world is lent for
// that and given back unchanged.
BuildPreview build_dry_run(sim::World& world, std::int32_t company,
                           const sim::BuildCommand& command);

}  // namespace kelbo::game
