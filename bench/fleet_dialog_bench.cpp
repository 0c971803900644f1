// Fleet Management's Bulk Replace tab drawn for a company of 1,000 trains,
// each with an engine at its head: the fleet is counted by engine type on
// every interface rebuild.
#include <benchmark/benchmark.h>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/owned_records.hpp"
#include "game/install_fixture.hpp"
#include "game/state/build_dialogs/fleet_dialog.hpp"
#include "sim/trains/car_record.hpp"
#include "support/busy_world.hpp"
#include "support/data_image_builder.hpp"

#include "running_app.hpp"

namespace {

using namespace kelbo;

// Builds a running game whose only company owns the trains, then times the drawing of its fleet
// dialog. FleetGame prepares the world, the car table and the engines once in its constructor; the
// benchmark reads the company id from it and draws into a new tree on each pass. The constants tie
// the two halves together: the train count sizes the world and the reported rate, the type count
// sizes the car table and the spread of engines.
constexpr int FLEET_TRAINS = 1000;
constexpr std::uint32_t FLEET_ENGINE_TYPES = 12;

struct FleetGame : bench::RunningApp {
    std::uint32_t company = 0;
    FleetGame() : RunningApp("fleet-dialog-bench", 1280, 720, test::game_image()) {
        // The data image is replaced through app.data_tables further down, so the tables must be
        // loaded first.
        if (!app.load_data_tables()) std::abort();
        app.game()->world = support::busy_world({.side = 256,
                                                 .companies = 1,
                                                 .towns = 0,
                                                 .industries = 0,
                                                 .stations = 0,
                                                 .trains = FLEET_TRAINS});
        // Car type 10 + e is an engine of type e.
        test::ClassicDataWriter data;
        for (std::uint32_t e = 0; e < FLEET_ENGINE_TYPES; ++e)
            data.set_u8(formats::car_row_va(10 + e) + formats::CAR_ENGINE,
                        static_cast<std::uint8_t>(e));
        app.data_tables->data_image = *formats::DataImage::from_bytes(data.data());
        formats::Map& map = app.game()->world.sim->map;
        // Looked up only after the world has been replaced, since the id must belong to the new
        // one.
        company = *game::player_company_id(*app.game()->world.sim);
        std::uint32_t k = 0;
        for (const std::uint32_t train :
             game::owned_train_ids(map, static_cast<std::int32_t>(company))) {
            const auto car =
                *sim::pool_alloc(map, sim::CarRecord::pool,
                                 formats::Bytes(map.pool(sim::CarRecord::pool).record_size, 0));
            // Deals the car types out in turn, 10 to 21 and then 10 again. Over 1,000 trains that
            // is 83 full rounds and 4 more, so types 10 to 13 occur 84 times and the rest 83.
            sim::find_record_mut<sim::CarRecord>(map, car)->set(
                sim::CarRecord::car_type, static_cast<std::uint8_t>(10 + k++ % FLEET_ENGINE_TYPES));
            sim::find_record_mut<sim::TrainRecord>(map, train)
                ->set(sim::TrainRecord::head_car, static_cast<std::int32_t>(car));
        }
    }
};

void BM_DrawBulkReplace(benchmark::State& state) {
    FleetGame g;
    const game::FleetDialog fleet = game::fleet_dialog(0, 0, 0, g.company);
    for (auto _ : state) {
        // A new tree for each pass keeps nodes from piling up; building and freeing it is part of
        // the time.
        ui::UiTree tree(100);
        game::draw_fleet_dialog(g.app, tree, fleet);
        benchmark::DoNotOptimize(tree.nodes.data());
    }
    state.SetItemsProcessed(state.iterations() * FLEET_TRAINS);
}
BENCHMARK(BM_DrawBulkReplace);

}  // namespace
