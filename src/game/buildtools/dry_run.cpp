/*
 * Tries building commands on a copy of the world and reports what they would do, so that the real
 * map is not built on. build_dry_run compares the copy with the original for changed tiles and
 * cost; build_dry_run_results returns just the result codes. For stations,
 * station_pick_orientation takes candidates in order of preference, places each by station_anchor
 * and runs it through build_dry_run until one succeeds. Each dry run copies the whole world, so
 * the number of runs matters.
 */
#include "game/buildtools/dry_run.hpp"

#include <algorithm>
#include <cstdlib>

#include "formats/exe/footprint.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/view/footprint_preview.hpp"
#include "sim/core/records.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/track/track_record.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint16_t KEY_CELL = 0x10;
// Rings are counted in steps along rows and columns, so 3 rings cover 1 + 4 + 8 + 12 = 25 tiles.
constexpr std::int32_t TRACK_SCAN_RINGS = 3;

struct KeyCell {
    std::int32_t row = 0, col = 0;
};

// The search goes row by row and the first marked cell wins. The mark is one bit, so a cell may
// carry others as well.
std::optional<KeyCell> key_cell(const formats::DataImage& image, std::uint8_t shape) {
    for (std::uint32_t r = 0; r < formats::FOOTPRINT_SIDE; ++r)
        for (std::uint32_t c = 0; c < formats::FOOTPRINT_SIDE; ++c)
            if (building_footprint_cell(image, shape, r, c).value_or(0) & KEY_CELL)
                return KeyCell{static_cast<std::int32_t>(r), static_cast<std::int32_t>(c)};
    return std::nullopt;
}

formats::FootprintBounds bounds_of(const formats::DataImage& image, std::uint8_t shape) {
    return formats::footprint_bounds(image, shape).value_or(formats::FootprintBounds{});
}

// Floor division by 2 (the bounds are never negative, but stay exact).
std::int32_t half(std::int32_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// Needed because a command can alter a piece's record while the tile keeps the same piece number.
// A record present on one side only counts as different.
bool track_record_differs(const formats::Map& a, const formats::Map& b, std::uint16_t piece) {
    const auto ra = sim::find_record<sim::TrackRecord>(a, piece);
    const auto rb = sim::find_record<sim::TrackRecord>(b, piece);
    if (!ra && !rb) return false;
    if (!ra || !rb) return true;
    return !std::ranges::equal(ra->bytes(), rb->bytes());
}

// The construction code of `World::apply_build`, without the undo copy it
// would take first: a scratch copy is dropped anyway.
std::uint64_t run_on_scratch(sim::World& copy, const sim::BuildCommand& command) {
    std::uint64_t result = sim::NO_SIM;
    copy.with_sim([&](sim::Sim& s, sim::World& w) { result = s.run_build_command(w, command); });
    return result;
}

}  // namespace

// With the key cell at column 2, row 1 and bounds 3 wide and 4 high, tile (10, 20) gives the
// anchor (10 + 2 - 1, 20 + 1 - 2) = (11, 19). A shape without a key cell is placed as if it were
// at column 0, row 0.
std::pair<std::int32_t, std::int32_t> station_anchor(const formats::ExeTables& tables,
                                                     std::uint8_t shape, std::int32_t x,
                                                     std::int32_t y) {
    const auto b = bounds_of(tables.data_image, shape);
    const auto key = key_cell(tables.data_image, shape).value_or(KeyCell{});
    return {x + key.col - half(b.width), y + key.row - half(b.height)};
}

std::vector<std::pair<std::int32_t, std::int32_t>> station_footprint_tiles(
    const formats::ExeTables& tables, std::uint8_t shape, std::int32_t x, std::int32_t y) {
    // The preview tiles lie around the anchor plus half the bounds, which is
    // (x + key column, y + key row): the key cell falls on (x, y).
    const auto [ax, ay] = station_anchor(tables, shape, x, y);
    return footprint_preview_tiles(tables.data_image, shape, ax, ay);
}

// Order is preference: orientations suggested by the nearest track come first, then the rest of
// the eight. Unless the orientation is fixed, the list holds each of 0 to 7 exactly once, so it is
// never empty.
std::vector<std::uint32_t> station_orientation_candidates(const sim::World& world, std::int32_t x,
                                                          std::int32_t y, std::int32_t mode,
                                                          std::uint8_t fixed) {
    if (mode == ORIENTATION_FIXED) return {static_cast<std::uint32_t>(fixed & 7)};
    std::vector<std::uint32_t> list;
    auto add = [&](std::uint32_t o) {
        if (std::ranges::find(list, o) == list.end()) list.push_back(o);
    };
    auto visit = [&](const formats::Map& map, std::int32_t tx, std::int32_t ty) {
        const formats::Tile* tile = sim::map_tile(map, tx, ty);
        const std::uint16_t piece = tile ? tile->get(formats::TileFields::track) : 0;
        const auto rec = piece ? sim::find_record<sim::TrackRecord>(map, piece) : std::nullopt;
        if (!rec) return;
        const std::uint8_t dirs = rec->get_or_zero(sim::TrackRecord::dirs);
        for (std::uint32_t k = 0; k < 8; ++k)
            if (dirs & (1u << k)) {
                // Both orientations two steps round from the track direction are offered:
                // direction 1 suggests 3 and 7, and direction 7 suggests 1 and 5.
                add((k + 2) % 8);
                add((k + 6) % 8);
            }
    };
    if (world.sim) {
        const formats::Map& map = world.sim->map;
        for (std::int32_t r = 0; r <= TRACK_SCAN_RINGS; ++r)
            for (std::int32_t dy = -r; dy <= r; ++dy) {
                const std::int32_t dx = r - std::abs(dy);
                visit(map, x + dx, y + dy);
                // At the top and bottom of a ring dx is 0 and both sides are the same tile, so it
                // is visited once.
                if (dx != 0) visit(map, x - dx, y + dy);
            }
    }
    for (std::uint32_t o = 0; o < 8; ++o)
        add(o);
    return list;
}

// Stops at the first orientation that builds. If none does, the answer is the last one tried with
// its failed preview, so the caller has to check the preview and not just the orientation.
OrientationChoice station_pick_orientation(sim::World& world, const formats::ExeTables& tables,
                                           std::int32_t company, std::uint8_t kind, std::int32_t x,
                                           std::int32_t y, std::int32_t hint, std::int32_t mode,
                                           std::uint8_t fixed) {
    OrientationChoice last;
    for (const std::uint32_t o : station_orientation_candidates(world, x, y, mode, fixed)) {
        // The low three bits hold the orientation and the kind sits above them: kind 5 with
        // orientation 3 gives 43. The kind must stay below 32 to fit the byte.
        const auto shape = static_cast<std::uint8_t>((o & 7) | (kind * 8u));
        const auto [ax, ay] = station_anchor(tables, shape, x, y);
        const sim::BuildCommand command{sim::build_cmd::Build{company, ax, ay, shape, hint}};
        last = {o, build_dry_run(world, company, command)};
        if (!last.preview.failed()) break;
    }
    return last;
}

sim::World scratch_world(sim::World& world) {
    // The undo copy is set aside while the world is copied, then put back.
    sim::Box<sim::Sim> undo = std::move(world.undo_sim);
    // The returned copy is made before this destructor runs, so it is taken while the undo copy is
    // out of the world. The destructor also puts it back if copying throws. It must be declared
    // after undo, since locals are destroyed in reverse order and it still needs that one.
    struct GiveBack {
        sim::World& w;
        sim::Box<sim::Sim>& u;
        ~GiveBack() { w.undo_sim = std::move(u); }
    } give_back{world, undo};
    return world;
}

// All commands run on the same copy, so each sees what the earlier ones built. Result k belongs to
// command k, and without a simulation the list still has one entry per command.
std::vector<std::uint64_t> build_dry_run_results(sim::World& world,
                                                 std::span<const sim::BuildCommand> commands) {
    if (!world.sim) return std::vector<std::uint64_t>(commands.size(), sim::NO_SIM);
    sim::World copy = scratch_world(world);
    std::vector<std::uint64_t> results;
    results.reserve(commands.size());
    for (const sim::BuildCommand& command : commands)
        results.push_back(run_on_scratch(copy, command));
    return results;
}

BuildPreview build_dry_run(sim::World& world, std::int32_t company,
                           const sim::BuildCommand& command) {
    if (!world.sim) return {{}, sim::NO_SIM, 0.0};
    const double before = sim_company_cash(*world.sim, company);
    sim::World copy = scratch_world(world);
    BuildPreview out;
    out.result = run_on_scratch(copy, command);
    const formats::Map& real = world.sim->map;
    const formats::Map& tried = copy.sim->map;
    const std::size_t n = std::min(real.tiles.size(), tried.tiles.size());
    // At least 1, because the width divides the tile index below. On a map 256 wide, index 515 is
    // tile (3, 2).
    const std::uint32_t width = std::max<std::uint32_t>(real.width, 1);
    for (std::size_t i = 0; i < n; ++i) {
        const formats::Tile& a = real.tiles[i];
        const formats::Tile& b = tried.tiles[i];
        const std::uint16_t ta = a.get(formats::TileFields::track);
        const std::uint16_t tb = b.get(formats::TileFields::track);
        // The records are compared only when both tiles name the same piece; a different number is
        // already a change.
        const bool changed =
            a.get(formats::TileFields::first_object) != b.get(formats::TileFields::first_object) ||
            ta != tb || (ta != 0 && track_record_differs(real, tried, ta));
        if (changed)
            out.tiles.emplace_back(static_cast<std::int32_t>(i % width),
                                   static_cast<std::int32_t>(i / width));
    }
    // The fall in the company's cash, so 5000 before and 4200 after cost 800. A command that
    // brings money in gives a negative cost.
    out.cost = before - sim_company_cash(*copy.sim, company);
    return out;
}

}  // namespace kelbo::game
