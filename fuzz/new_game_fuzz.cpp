// A new game started from a map from outside (an older one converted first)
// that passes the game's load checks, run for a few days: the start and every
// step of those days must hold, and the save it writes must read back as a
// 0x2348 image and load as a saved game.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "driver/install_tables.hpp"
#include "driver/save_reread.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "sim/convert/upgrade/upgrade.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/tick/clock.hpp"
#include "sim/trains/record_check.hpp"
#include "sim/world/world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo;
    auto map = formats::Map::parse(formats::ByteView(data, size));
    if (!map) return 0;
    // The game refuses a map that fails these before starting it.
    if (!sim::check_train_records(*map)) return 0;
    std::uint32_t seed = 1;
    if (map->version == formats::MAP_VERSION_233C) *map = sim::convert_233c(*map, seed);

    sim::NewGameSetup setup = sim::NewGameSetup::from_map(
        *map, formats::Bytes{'F', 'u', 'z', 'z'}, 0, static_cast<std::int32_t>(map->game_seed));
    const sim::SharedTables& tables = fuzz::install_tables();
    sim::World world = sim::World::new_game(*map, setup, tables, seed);
    world.advance(3 * sim::MINUTES_PER_DAY);

    auto again = formats::Map::parse(world.to_save().to_bytes());
    if (!again || again->version != formats::MAP_VERSION_2348) std::abort();
    fuzz::require_save_reads_back(world, tables);
    return 0;
}
