/*
 * Sets up the state the dialog tests start from and searches the interface they build. fleet_game
 * swaps the world of a running game and gathers the record ids the player owns, set_stops rewrites
 * one train's orders in that world, and the lookups go through an interface tree by widget kind
 * and id or by label text. Trains and stations are passed around as record ids, so set_stops needs
 * a train that exists, such as one from FleetGame::trains.
 */
#pragma once
// A running game for the construction and fleet dialogs: a 16 x 16 save of
// two companies, the first chaired by the human player, with stations and
// trains shared out between them, the data tables loaded; and a train's
// stops written into its orders.

#include <gtest/gtest.h>

#include <vector>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/owned_records.hpp"
#include "sim/trains/train_stop.hpp"
#include "support/busy_world.hpp"

#include "dispatch/input_fixture.hpp"

namespace kelbo::game {

struct FleetGame {
    App app;
    std::int32_t company = 0;                     // the player's
    std::vector<std::uint32_t> stations, trains;  // the player's, in list order
};

// The station and train counts are totals for both companies, so the player's lists come out
// shorter: eight trains leave four. The ids are gathered after the new world is in place, since
// they belong to its map.
inline FleetGame fleet_game(const Fixture& f, int stations = 4, int trains = 2,
                            std::int32_t year = 1860) {
    FleetGame g{running(f), 0, {}, {}};
    EXPECT_TRUE(g.app.load_data_tables());
    g.app.game()->world = support::busy_world({.side = 16,
                                               .companies = 2,
                                               .towns = 0,
                                               .industries = 0,
                                               .stations = stations,
                                               .trains = trains,
                                               .start = year * formats::MINUTES_PER_YEAR});
    const formats::Map& map = g.app.game()->world.sim->map;
    g.company = static_cast<std::int32_t>(*player_company_id(*g.app.game()->world.sim));
    g.stations = owned_station_ids(map, g.company);
    g.trains = owned_train_ids(map, g.company);
    return g;
}

struct StopSpec {
    std::uint16_t station = 0;
    std::vector<std::uint8_t> cargo{};
    std::uint8_t wait = 0;  // 0..3
    std::uint8_t sell = 0;  // 0..3
    bool waypoint = false;
    std::int16_t x = 0, y = 0;
};

// The train's orders become these stops (its stop count too).
inline void set_stops(sim::Sim& s, std::uint32_t train, const std::vector<StopSpec>& stops) {
    using S = sim::TrainStop;
    formats::Map& map = s.map;
    sim::find_record_mut<sim::TrainRecord>(map, train)
        ->set(sim::TrainRecord::cars, static_cast<std::uint8_t>(stops.size()));
    formats::TrainExtras extras;
    extras.train_id = train;
    // An empty list still gets one zeroed entry, while the train's stop count is 0.
    extras.cars.assign(std::max<std::size_t>(stops.size(), 1) * S::size, 0);
    formats::RecordFaults faults;
    for (std::size_t k = 0; k < stops.size(); ++k) {
        const StopSpec& spec = stops[k];
        formats::RecordSpan<S> e(
            formats::MutableByteView(extras.cars).subspan(k * S::size, S::size), faults);
        e.set(S::station, spec.station);
        e.set(S::consist_slot_count, static_cast<std::uint8_t>(spec.cargo.size()));
        // Keep to six cargoes: no more are written, but the slot count above takes the list's full
        // length.
        for (std::size_t c = 0; c < spec.cargo.size() && c < 6; ++c)
            e.set(S::consist_slots[c], spec.cargo[c]);
        // Two bits each for wait, from bit 6, and sell, from bit 4: wait 2 with sell 2 gives 128 +
        // 32 = 160. A value above 3 would spill into its neighbours.
        e.set(S::flags, static_cast<std::uint8_t>(spec.wait << 6 | spec.sell << 4 |
                                                  (spec.waypoint ? S::flag_waypoint : 0)));
        e.set(S::tile_x, spec.x);
        e.set(S::tile_y, spec.y);
    }
    // Older orders of this train go first, so that it ends up with a single entry.
    std::erase_if(map.train_extras,
                  [&](const formats::TrainExtras& e) { return e.train_id == train; });
    map.train_extras.push_back(std::move(extras));
}

// The node of the first widget of that kind with the id.
template <typename W>
const ui::UiNode* node_with_id(const ui::UiTree& tree, std::uint32_t id) {
    // The pointer leads into the tree's own node list, so it lasts only until the tree is rebuilt.
    // The result is null if nothing matches.
    for (const ui::UiNode& n : tree.nodes)
        if (const W* w = std::get_if<W>(&n.widget); w && w->id == id) return &n;
    return nullptr;
}

template <typename W>
const W* widget_of(const ui::UiTree& tree, std::uint32_t id) {
    const ui::UiNode* n = node_with_id<W>(tree, id);
    return n ? &std::get<W>(n->widget) : nullptr;
}

inline std::vector<std::string> label_texts(const ui::UiTree& tree) {
    std::vector<std::string> out;
    for (const ui::UiNode& n : tree.nodes)
        if (const auto* l = std::get_if<ui::Label>(&n.widget)) out.push_back(l->text);
    return out;
}

inline bool has_label_text(const ui::UiTree& tree, const std::string& text) {
    const auto all = label_texts(tree);
    return std::ranges::find(all, text) != all.end();
}

}  // namespace kelbo::game
