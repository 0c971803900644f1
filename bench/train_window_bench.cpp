// The train window drawn for a train of 40 stops on a 512 x 512 game with
// 500 stations, all the player's: the station list names every one of them
// through its information page, as every interface rebuild does.
#include <benchmark/benchmark.h>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/owned_records.hpp"
#include "game/install_fixture.hpp"
#include "game/state/build_dialogs/train_window.hpp"
#include "game/view/radar.hpp"
#include "sim/trains/train_stop.hpp"
#include "support/busy_world.hpp"

#include "running_app.hpp"

namespace {

using namespace kelbo;

// Times one full build of a train's window in a large game. The fixture starts the app, swaps in a
// generated world, then writes the stops by hand into the map's train extras and their count into
// the train record. The loop then only draws, each time into a new tree, so nodes from one pass
// never add to the next.
constexpr std::size_t STOPS = 40;

struct TrainGame : bench::RunningApp {
    std::uint32_t train = 0;
    TrainGame() : RunningApp("train-window-bench", 1280, 720, test::game_image()) {
        // Ends the process rather than report a time for a window drawn without its data tables.
        if (!app.load_data_tables()) std::abort();
        app.game()->world = support::busy_world({.side = 512,
                                                 .companies = 1,
                                                 .towns = 0,
                                                 .industries = 0,
                                                 .stations = 500,
                                                 .trains = 1});
        // Taken after the new world is assigned, since a reference taken earlier would point at
        // the former Sim.
        sim::Sim& s = *app.game()->world.sim;
        app.game()->save_thumbnail = game::build_radar_image(s.map);
        const auto company = static_cast<std::int32_t>(*game::player_company_id(s));
        const auto stations = game::owned_station_ids(s.map, company);
        train = game::owned_train_ids(s.map, company).front();
        // The train's orders: 40 stops at stations spread over the map.
        using S = sim::TrainStop;
        formats::TrainExtras extras;
        extras.train_id = train;
        // One zeroed buffer holds the stops back to back: stop k starts at byte k * S::size, and
        // the spans below write into it in place.
        extras.cars.assign(STOPS * S::size, 0);
        formats::RecordFaults faults;
        for (std::size_t k = 0; k < STOPS; ++k) {
            formats::RecordSpan<S> e(
                formats::MutableByteView(extras.cars).subspan(k * S::size, S::size), faults);
            // Steps 12 stations at a time: with 500 stations stop 39 takes index 468, so the 40
            // stops are all different. An empty station list would make this a division by zero.
            e.set(S::station, static_cast<std::uint16_t>(stations[(k * 12) % stations.size()]));
            e.set(S::consist_slot_count, 2);
        }
        s.map.train_extras.push_back(std::move(extras));
        // The count is cast to one byte, so STOPS must stay at 255 or below.
        sim::find_record_mut<sim::TrainRecord>(s.map, train)
            ->set(sim::TrainRecord::cars, static_cast<std::uint8_t>(STOPS));
    }
};

void BM_DrawTrainWindow(benchmark::State& state) {
    TrainGame g;
    for (auto _ : state) {
        ui::UiTree tree(100);
        game::draw_train_window(g.app, tree, g.train, 3, 0, 0);
        benchmark::DoNotOptimize(tree.nodes.size());
    }
}
BENCHMARK(BM_DrawTrainWindow)->Unit(benchmark::kMillisecond);

}  // namespace
