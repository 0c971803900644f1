// The whole synthetic installation the screenshots and benchmarks use: the
// same bytes on every run, every file readable, and its example game opens
// and runs in the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <tuple>

#include "audio/sfx.hpp"
#include "formats/archives/pk2.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "formats/text/lng.hpp"
#include "game/app/app.hpp"
#include "game/app/launch_settings.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/engine_offers.hpp"
#include "game/buildtools/train_stops.hpp"
#include "game/info/focus_company.hpp"
#include "game/info/local_player.hpp"
#include "game/info/places/pick.hpp"
#include "game/info/record_names.hpp"
#include "game/state/dialogs/open_by_name.hpp"
#include "game/view/overview.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/industries/industry_record.hpp"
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

// The program over the installation written into `dir`, its window of the
// given size, its saves in the folder beside the installation.
App app_over_install(const support::TempDir& dir, std::uint32_t width, std::uint32_t height) {
    LaunchSettings launch;
    launch.game_dir = dir.path() / "kb3";
    launch.window_width = width;
    launch.window_height = height;
    return App::create(std::move(launch), [&](std::string_view name) {
        return name == "KELBO_SAVES" ? std::optional((dir.path() / "saves").string())
                                     : std::nullopt;
    });
}

// An add-on archive that is there but empty is left out, and the start-up
// log names it: otherwise the menu shows the base archive's title with no
// word of why.
TEST(SyntheticInstall, AnEmptyAddOnArchiveIsReportedAndLeftOut) {
    support::TempDir dir("synthetic-install");
    const fs::path game = dir.path() / "kb3";
    ASSERT_TRUE(support::write_synthetic_install(game));
    const fs::path empty = dir.write("kb3/data/KB3_06.PK2", "");
    std::ostringstream log;
    auto opened = open_game_assets(game, Config{}, std::nullopt, 800, 600, log);
    ASSERT_TRUE(opened) << opened.error().joined();
    EXPECT_EQ(log.str(), "skipping " + empty.string() + ": the archive holds no entries\n");

    fs::remove(empty);
    std::ostringstream quiet;
    ASSERT_TRUE(open_game_assets(game, Config{}, std::nullopt, 800, 600, quiet));
    EXPECT_EQ(quiet.str(), "");
}

TEST(SyntheticInstall, TheExampleGameOpensWithItsTrainsRunning) {
    support::TempDir dir("synthetic-install");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    App app = app_over_install(dir, 800, 600);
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
    EXPECT_EQ(app.game()->dialogs.back().get<NewspaperDialog>().headline,
              "Valley line opens to traffic");
    ASSERT_TRUE(open_dialog_by_name(app, "choice"));
    EXPECT_EQ(app.game()->dialogs.back().get<MessageBoxDialog>().text,
              "The mill owners offer to share the cost of a siding. Accept their offer?");
    ASSERT_TRUE(open_dialog_by_name(app, "win-gold"));
    EXPECT_EQ(app.game()->dialogs.back().get<GameOverDialog>().text,
              "The valley line is the envy of the nation.");
}

}  // namespace
}  // namespace kelbo::game

namespace kelbo::game {
namespace {

// What the information pages read of the example game: named companies, a
// second company with bonds and a shareholder, territories with the
// player's rights and goodwill (the third following the second), industries
// standing on the map, and trains with stops and cars.
TEST(SyntheticInstall, TheExampleGameHoldsWhatThePagesRead) {
    const auto loaded = formats::Map::parse(support::synthetic_save());
    ASSERT_TRUE(loaded);
    sim::Sim s;
    s.map = *loaded;
    const formats::Map& m = s.map;
    const auto company = player_company_id(s);
    ASSERT_TRUE(company);
    EXPECT_EQ(company_name(s, *company), "Valley Railroad");
    const auto companies = sim::pool_ids(m.pool(sim::CompanyRecord::pool));
    ASSERT_GE(companies.size(), 2u);
    const auto second = *sim::find_record<sim::CompanyRecord>(m, companies[1]);
    EXPECT_EQ(second.get(sim::CompanyRecord::bond_count), 2);
    const auto me = local_player_info(s);
    ASSERT_TRUE(me && me->human);
    EXPECT_EQ(me->name, "Ada Brandt");
    EXPECT_GT(
        sim::find_record<sim::PersonRecord>(m, me->person)->get(sim::PersonRecord::holdings[1]), 0);

    // The territories: index 3 follows 2; the player's rights at each index.
    std::vector<std::uint8_t> follows;
    for (const std::uint64_t id : sim::pool_ids(m.pool(sim::TerritoryRecord::pool)))
        follows.push_back(
            sim::find_record<sim::TerritoryRecord>(m, id)->get(sim::TerritoryRecord::group));
    EXPECT_EQ(follows, (std::vector<std::uint8_t>{1, 2, 2}));
    const auto player = static_cast<std::int32_t>(*company);
    EXPECT_EQ(company_territory_rights(s, player, 2), 0x03);
    const formats::ExeTables tables;
    const Lang lang = Lang::create(std::nullopt, {}, "en");
    const PickContext ctx{m, tables, lang, 1860, 1, 1, 0};
    const PickedEntity east = pick_entity_at(ctx, static_cast<std::int32_t>(m.width) - 1, 0);
    EXPECT_EQ(east.kind, PickedEntity::Kind::Territory);
    EXPECT_EQ(sim::territory_index(m, east.id), 3u);
    // Goodwill below zero prices the coast's rights as none.
    EXPECT_EQ(territory_rights_price(m, player, east.id, 0),
              territory_rights_price(m, 0, east.id, 0));

    // An industry on its own footprint is picked as itself.
    bool industry = false;
    for (const std::uint64_t id : sim::pool_ids(m.pool(sim::IndustryRecord::pool))) {
        const auto b = *sim::find_record<sim::IndustryRecord>(m, id);
        if (b.get(sim::IndustryRecord::industry_type) == 0) continue;
        const PickedEntity at = pick_entity_at(ctx, b.get(sim::IndustryRecord::rect[0]),
                                               b.get(sim::IndustryRecord::rect[1]));
        if (at.kind == PickedEntity::Kind::Industry) industry = true;
    }
    EXPECT_TRUE(industry);
    // Every train has its stops and cars.
    for (const std::uint64_t id : sim::pool_ids(m.pool(sim::TrainRecord::pool))) {
        EXPECT_GE(train_stops(s, static_cast<std::int32_t>(id)).size(), 2u) << id;
        EXPECT_GT(sim::find_record<sim::TrainRecord>(m, id)->get(sim::TrainRecord::head_car), 0);
    }
}

// The example company can buy trains: in the save's January 1850 three
// steam engines are on offer, in the order of their first year, each with
// its locomotive's code and a name in the text table; the first pulls a
// tender.
TEST(SyntheticInstall, TheExampleGameOffersEnginesOfTheEra) {
    const auto loaded = formats::Map::parse(support::synthetic_save());
    ASSERT_TRUE(loaded);
    const auto image = formats::ExeImage::parse(support::synthetic_exe());
    ASSERT_TRUE(image);
    const auto tables = formats::load_exe_tables(*image);
    ASSERT_TRUE(tables);
    sim::Sim s;
    s.map = *loaded;
    const auto company = player_company_id(s);
    ASSERT_TRUE(company);
    const auto offers =
        purchasable_engines(*tables, s, static_cast<std::int32_t>(*company), 1850, 1);
    std::vector<std::tuple<std::int32_t, std::string, std::uint16_t, std::uint8_t>> got;
    for (const EngineOffer& o : offers)
        got.emplace_back(o.engine, o.short_name, o.first_year, o.kind);
    EXPECT_EQ(got, (std::vector<std::tuple<std::int32_t, std::string, std::uint16_t, std::uint8_t>>{
                       {1, "VALLY", 1830, 0}, {2, "RIVER", 1838, 0}, {4, "MILLH", 1846, 0}}));
    for (const EngineOffer& o : offers) {
        EXPECT_GT(o.price, 0) << o.engine;
        EXPECT_GT(o.top_speed, 0) << o.engine;
    }
    // Nothing of the next era yet, and none of them electric.
    EXPECT_FALSE(
        electric_engine_available(*tables, s, static_cast<std::int32_t>(*company), 1850, 1));
    formats::Bytes lng;
    for (const support::InstallFile& f : support::synthetic_install_files())
        if (f.path == "default2.lng") lng = f.bytes;
    const auto texts = formats::LngTable::parse(lng);
    ASSERT_TRUE(texts);
    std::vector<std::string> names;
    for (const EngineOffer& o : offers) {
        const auto number =
            formats::Map::engine_name_id(tables->data_image, static_cast<std::uint32_t>(o.engine));
        ASSERT_TRUE(number);
        names.emplace_back(texts->get(*number).value_or(""));
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Valley 2-2-0", "River 4-4-0", "Mill Hauler 0-6-0"}));
    const auto at = [&](std::uint32_t engine, std::size_t field) {
        return tables->data_image.u8_at(formats::engine_row_va(engine) + field).value_or(0);
    };
    EXPECT_EQ(at(1, formats::ENGINE_HAS_SECOND), 1);
    EXPECT_EQ(at(2, formats::ENGINE_HAS_SECOND), 0);
}

}  // namespace
}  // namespace kelbo::game

namespace kelbo::game {
namespace {

// A click on the example game's map inspects what lies under it: in the
// middle of the map the valley, whose rights the player's own game offers.
TEST(SyntheticInstall, AClickOnTheMapOpensWhatLiesUnderIt) {
    support::TempDir dir("synthetic-click");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    App app = app_over_install(dir, 1024, 768);
    ASSERT_TRUE(app.start_game(dir.path() / "kb3" / "games" / "Example save game.GAM"));
    app.update(0);
    // The whole map in the window, whatever view the save brings.
    app.game()->camera =
        render::Camera::fit_map(app.game()->world.sim->map.width, app.game()->world.sim->map.height,
                                app.window_width, app.window_height);
    const GameSession& g = *app.game();
    const formats::Map& m = g.world.sim->map;
    const auto tile = pick_tile(g.camera, app.window_width, app.window_height, 512, 300, m);
    ASSERT_TRUE(tile);
    const PickContext ctx{m, *app.data_tables, app.lang, 1850, 1, 1, 0};
    const PickedEntity under =
        pick_entity_at(ctx, static_cast<std::int32_t>(tile->x), static_cast<std::int32_t>(tile->y));
    ASSERT_EQ(under.kind, PickedEntity::Kind::Territory);
    EXPECT_EQ(
        latin1_cstr(
            sim::find_record<sim::TerritoryRecord>(m, under.id)->run(sim::TerritoryRecord::name)),
        "Valley");

    const std::size_t dialogs = g.dialogs.size();
    app.on_cursor_moved(512, 300);
    app.on_mouse_button(true, true);
    app.on_mouse_button(true, false);
    app.update(0);
    // The territory rights dialog, pushed.
    ASSERT_GT(app.game()->dialogs.size(), dialogs);
    EXPECT_EQ(app.game()->dialogs.back().kind(), DIALOG_TERRITORY_RIGHTS);
}

}  // namespace
}  // namespace kelbo::game
