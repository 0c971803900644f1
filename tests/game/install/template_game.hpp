#pragma once
// A new game of the synthetic installation's template scenario,
// maps/Local Industry.MP2, started as the front end starts it, with the
// player's company founded from amounts the founding dialog offers.

#include <cstdint>
#include <optional>

#include "formats/map/map.hpp"
#include "formats/map/map_blocks.hpp"
#include "game/state/menus/front_end.hpp"
#include "game/state/mp/mp.hpp"
#include "sim/core/records.hpp"
#include "sim/world/world.hpp"
#include "support/install/synthetic_install.hpp"

namespace kelbo::game {

struct TemplateGame {
    sim::World world;
    std::int32_t company = 0;  // 0 when the founding failed
};

inline TemplateGame template_game(std::uint32_t seed) {
    TemplateGame g;
    const auto map = formats::Map::parse(support::local_industry_map());
    if (!map) return g;
    const sim::NewGameSetup setup =
        mp_start_game(NewGameSettings{}, *map, "Local Industry", std::nullopt, seed);
    g.world = sim::World::new_game(*map, setup, support::synthetic_tables(), seed);
    const auto st = sim::state_block(g.world.sim->map);
    const std::int32_t person = st.get(formats::StateBlock::person_ids[0]);
    g.world.apply({sim::cmd::StartCompany{
        sim::FoundCompany::create(person, "Valley Line", -1, 500000, 100000)}});
    if (st.get(formats::StateBlock::company_count) == 1)
        g.company = st.get(formats::StateBlock::company_ids[0]);
    return g;
}

}  // namespace kelbo::game
