/*
 * Builds a World from a map, either a loaded game or the start of a new one, and answers placement
 * checks on it. Both entries go through build, which fills the World's own fields and a fresh Sim;
 * a map older than MAP_VERSION_2348 is converted first. post_load_rebuild comes after build
 * because it works on the finished Sim, and new_game then runs newgame_setup on the result.
 */
#include "sim/world.hpp"

#include <algorithm>
#include <stdexcept>

#include "sim/convert/adapters.hpp"
#include "sim/convert/post_load.hpp"
#include "sim/convert/upgrade.hpp"
#include "sim/records.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/inputs.hpp"
#include "sim/tick/newgame.hpp"
#include "sim/tilemark.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint8_t PAUSED_RESUME_SPEED = 3;

void shade_dirty_rect(formats::Map& map, const TileRect& r) {
    shade_rect(map, r.x0, r.y0, r.x1, r.y1);
}

}  // namespace

World World::build(const formats::Map& map, SharedTables tables, std::uint32_t seed_word,
                   std::uint32_t crt_rng) {
    World w;
    // The clock counts minutes from the start of year 0 and only runs
    // forward; a negative count (only a damaged file has one) would make
    // the day arithmetic cross the same midnight for ever, so it starts at 0.
    w.clock = std::max<std::int32_t>(map.game_minutes, 0);
    w.game_seed = map.game_seed;
    w.speed = map.game_speed;
    // A map at speed 0 gives no speed to resume at, so 3 is kept instead; a map at speed 2 keeps
    // 2.
    w.saved_speed = map.game_speed != 0 ? map.game_speed : PAUSED_RESUME_SPEED;
    w.seed_word = seed_word;
    w.crt_rng = crt_rng;

    auto sim = std::make_unique<Sim>();
    sim->map = map;
    sim->tables = std::move(tables);
    sim->industry_slots = map.pool(formats::MapPool::Objects).slots;
    // Marks the map for shading from its origin; on a 100 by 100 map the far corner is 98, 98.
    sim->shade_dirty = TileRect{0, 0, static_cast<std::int32_t>(map.width) - 2,
                                static_cast<std::int32_t>(map.height) - 2};
    industry_rebuild_inputs(*sim, map.year);
    w.sim = Box<Sim>(std::move(sim));
    return w;
}

World World::from_loaded(const formats::Map& map, SharedTables tables, std::uint32_t seed) {
    World w;
    if (map.version >= formats::MAP_VERSION_2348) {
        w = build(map, std::move(tables), seed, seed);
    } else {
        std::uint32_t upgraded_seed = seed;
        formats::Map upgraded = convert_233c(map, upgraded_seed);
        // The third argument is the seed handed to the conversion; the fourth stays the caller's
        // own.
        w = build(upgraded, std::move(tables), upgraded_seed, seed);
        w.with_sim([&](Sim& s, World& world) { post_load_rebuild(s, world, map.version); });
    }
    if (!w.sim) throw std::logic_error("from_loaded builds the sim");
    if (w.sim->shade_dirty) {
        // Copied out first, since the reset destroys the stored rectangle.
        const TileRect r = *w.sim->shade_dirty;
        w.sim->shade_dirty.reset();
        shade_dirty_rect(w.sim->map, r);
    }
    return w;
}

World World::new_game(const formats::Map& map, const NewGameSetup& setup, SharedTables tables,
                      std::uint32_t seed) {
    if (setup.trailer.size() < formats::TRAILER_LEN)
        throw std::logic_error("the new-game setup needs a whole trailer");
    std::uint32_t upgraded_seed = seed;
    formats::Map copy;
    if (map.version >= formats::MAP_VERSION_2348) {
        copy = map;
        map_normalize_new_game(copy);
    } else {
        copy = convert_233c(map, upgraded_seed);
    }
    copy.trailer = setup.trailer;
    // Read after the trailer is replaced and before build, which copies game_seed into the World.
    copy.game_seed = trailer_block(copy).get(formats::TrailerBlock::seed);
    World w = build(copy, std::move(tables), upgraded_seed, setup.crt_seed);
    if (!w.sim) throw std::logic_error("from_loaded builds the sim");
    w.with_sim([&](Sim& s, World& world) {
        post_load_rebuild(s, world, map.version);
        newgame_setup(s, world, setup);
    });
    return w;
}

bool World::check_building_placement(std::int32_t type, std::int32_t x, std::int32_t y) {
    bool ok = false;
    with_sim([&](Sim& s, World& world) {
        // The qualified name picks the free function; a bare one would find this member.
        ok = kelbo::sim::check_building_placement(s, world, type, x, y);
    });
    return ok;
}

}  // namespace kelbo::sim
