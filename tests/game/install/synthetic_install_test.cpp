// The whole synthetic installation the screenshots and benchmarks use: the
// same bytes on every run, every file readable, and its example game opens
// and runs in the program.

#include <gtest/gtest.h>

#include <set>

#include "audio/sfx.hpp"
#include "formats/map.hpp"
#include "formats/pk2.hpp"
#include "game/app/app.hpp"
#include "game/info/focus_company.hpp"
#include "game/state/dialogs/open_by_name.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

TEST(SyntheticInstall, WritesTheSameReadableFilesOnEveryRun) {
    const auto files = support::synthetic_install_files();
    const auto again = support::synthetic_install_files();
    ASSERT_EQ(files.size(), again.size());
    std::set<std::uint32_t> layouts;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].path.string());
        EXPECT_EQ(files[i].path, again[i].path);
        EXPECT_TRUE(files[i].bytes == again[i].bytes);
        const auto ext = files[i].path.extension();
        if (ext == ".MP2" || ext == ".MAP" || ext == ".GAM") {
            auto map = formats::Map::parse(files[i].bytes);
            ASSERT_TRUE(map) << map.error().message();
            layouts.insert(map->version);
        }
        if (ext == ".PK2") {
            auto pk2 = formats::Pk2::parse(files[i].bytes);
            ASSERT_TRUE(pk2) << pk2.error().message();
            EXPECT_EQ(pk2->entries.size(), support::synthetic_archive_files().size());
            // Every sound the program plays is there and decodes.
            const std::vector<formats::Pk2> archives{*pk2};
            auto bank = audio::decode_samples(archives);
            ASSERT_TRUE(bank);
            for (std::size_t s = 0; s < audio::kSampleCount; ++s)
                EXPECT_EQ((*bank)[s] != nullptr,
                          audio::sound_sample(static_cast<std::uint8_t>(s)).has_value())
                    << "sample " << s;
        }
    }
    EXPECT_EQ(layouts,
              (std::set<std::uint32_t>{formats::MAP_VERSION_233C, formats::MAP_VERSION_2348}));
}

TEST(SyntheticInstall, TheExampleGameOpensWithItsTrainsRunning) {
    support::TempDir dir("synthetic-install");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    LaunchSettings launch;
    launch.game_dir = dir.path() / "kb3";
    launch.window_width = 800;
    launch.window_height = 600;
    App app = App::create(std::move(launch), [&](std::string_view name) {
        return name == "KELBO_SAVES" ? std::optional((dir.path() / "saves").string())
                                     : std::nullopt;
    });
    auto started = app.start_game(dir.path() / "kb3" / "games" / "Example save game.GAM");
    ASSERT_TRUE(started) << started.error().message;
    const auto head_tiles = [&] {
        const formats::Map& m = app.game()->world.sim->map;
        std::vector<std::pair<std::int32_t, std::int32_t>> at;
        for (const std::uint64_t id : sim::pool_ids(m.pool(formats::MapPool::Trains))) {
            const auto train = *sim::find_record<sim::TrainRecord>(m, id);
            const auto car =
                sim::find_record<sim::CarRecord>(m, train.get(sim::TrainRecord::head_car));
            if (car)
                at.emplace_back(car->get(sim::CarRecord::tile_x), car->get(sim::CarRecord::tile_y));
        }
        return at;
    };
    const auto before = head_tiles();
    EXPECT_EQ(before.size(), 30u);
    app.advance_days(3);
    const auto after = head_tiles();
    ASSERT_EQ(after.size(), before.size());
    std::size_t moved = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        moved += after[i] != before[i];
    EXPECT_GT(moved, before.size() / 2);
}

TEST(SyntheticInstall, TheExampleGameTellsItsStoryToTheDialogs) {
    support::TempDir dir("synthetic-story");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    LaunchSettings launch;
    launch.game_dir = dir.path() / "kb3";
    launch.window_width = 800;
    launch.window_height = 600;
    App app = App::create(std::move(launch), [](std::string_view) { return std::nullopt; });
    ASSERT_TRUE(app.start_game(dir.path() / "kb3" / "games" / "Example save game.GAM"));
    GameSession& g = *app.game();
    ASSERT_TRUE(g.briefing);
    const ScenarioText& t = *g.briefing;
    EXPECT_TRUE(t.briefing.starts_with("Link the river towns before the decade is out.\n\nThe "))
        << t.briefing;
    std::set<std::uint8_t> levels;
    for (const ScenarioGoal& goal : t.goals)
        levels.insert(goal.level);
    EXPECT_EQ(levels, (std::set<std::uint8_t>{GOAL_BRONZE, GOAL_SILVER, GOAL_GOLD, GOAL_DEFEAT}));
    std::set<std::uint8_t> kinds;
    for (const ScenarioMessage& m : t.messages)
        kinds.insert(m.kind);
    EXPECT_EQ(kinds, (std::set<std::uint8_t>{0, 1, 2}));
    EXPECT_GE(t.companies, 1u);
    EXPECT_GE(t.players, 1u);

    // The human chairs the first company, which the screens show first.
    ASSERT_TRUE(g.world.sim);
    const auto focus = focus_company_id(*g.world.sim);
    ASSERT_TRUE(focus);
    EXPECT_EQ(*focus, sim::pool_ids(g.world.sim->map.pool(formats::MapPool::Companies)).front());

    // Nothing fired while the game ran: no choice waits, no game is over.
    EXPECT_FALSE(g.world.pending_choice);
    app.advance_days(30);
    ASSERT_NE(app.game(), nullptr);
    EXPECT_FALSE(app.game()->world.pending_choice);

    ASSERT_TRUE(open_dialog_by_name(app, "news"));
    EXPECT_EQ(app.game()->dialogs.back().headline, "Valley line opens to traffic");
    ASSERT_TRUE(open_dialog_by_name(app, "choice"));
    EXPECT_EQ(app.game()->dialogs.back().text,
              "The mill owners offer to share the cost of a siding. Accept their offer?");
    ASSERT_TRUE(open_dialog_by_name(app, "win-gold"));
    EXPECT_EQ(app.game()->dialogs.back().text, "The valley line is the envy of the nation.");
}

}  // namespace
}  // namespace kelbo::game
