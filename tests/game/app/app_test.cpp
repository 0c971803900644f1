/*
 * Runs the App against a synthetic install in a temporary folder: creation, audio requests, data
 * tables, the start of a game, the update loop and saving. start_game reads a file, decides
 * between a new game and a load, and puts a session on the screen; when it fails at the main menu,
 * the menu stays. update then turns real time into game time and makes the autosaves, while
 * advance_days moves the clock by whole days. Game time is counted in minutes, 1440 to a day, with
 * 28 days to a month and 12 months to a year.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "app_fixture.hpp"
#include "formats/bytes.hpp"
#include "formats/exe/image_addresses.hpp"
#include "formats/map/map.hpp"
#include "formats/text/latin1.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/install/data_tables.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/video/video.hpp"
#include "game/view/place_labels.hpp"
#include "install_fixture.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/trains/car_record.hpp"
#include "state/mp_fixture.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using test::ExeImageBuilder;

TEST(AppCreate, StartsOnTheMainMenuWithTheSettingsOfTheLaunch) {
    Fixture f;
    Config c;
    c.gameplay.pan_speed = 150;
    App app = f.app(c);
    EXPECT_EQ(app.lang.locale, "en");  // no language set, no LC_ALL, LC_MESSAGES or LANG
    ASSERT_NE(app.front_end(), nullptr);
    EXPECT_EQ(app.front_end()->menu_screen, MENU_MAIN);
    EXPECT_EQ(app.config.gameplay.pan_speed, 150u);
    EXPECT_EQ(app.saves_dir, f.dir.path() / "saves");
    EXPECT_FALSE(app.reports_dir);
    EXPECT_FALSE(app.key_map.bindings[static_cast<std::size_t>(KeyAction::Pause)].empty());
    // Creation has built the interface once by itself, while the record codes and data tables stay
    // unread until they are asked for.
    EXPECT_EQ(app.rebuilds, 1u);
    EXPECT_TRUE(app.record_codes->empty());
    EXPECT_FALSE(app.data_tables);
}

// The game's start clears what a save killed between its writes left in the
// saves folder, and leaves a saves folder inside the game install untouched.
TEST(AppCreate, RemovesTheTemporaryFilesOfAKilledSave) {
    for (const bool in_install : {false, true}) {
        SCOPED_TRACE(in_install);
        Fixture f;
        const fs::path saves = f.dir.path() / (in_install ? "kb3/saves" : "saves");
        // The folder has to be named before f.app(), because the clean-up runs while the App is
        // created.
        f.env_vars["KELBO_SAVES"] = saves.string();
        // Two temporary names that belong to a save, one finished save, and a .tmp that is no
        // save's. Only the first two may go, and only outside the install.
        for (const char* name : {"s.GAM.tmp", "s.toml.tmp", "s.GAM", "notes.tmp"})
            test::write_bytes(saves / name, {});
        (void)f.app();
        EXPECT_EQ(fs::exists(saves / "s.GAM.tmp"), in_install);
        EXPECT_EQ(fs::exists(saves / "s.toml.tmp"), in_install);
        EXPECT_TRUE(fs::exists(saves / "s.GAM"));
        EXPECT_TRUE(fs::exists(saves / "notes.tmp"));
    }
}

// take_audio_requests puts the music of the current screen ahead of the queued requests, once for
// each change of screen: 0 for the menu, 1 for a game. While the intro video has a player the
// music is held back but cues still pass, and the music is handed out once the player is gone.
TEST(AppAudio, MusicFollowsTheScreenAndWaitsForTheIntroVideo) {
    Fixture f;
    App app = f.app();
    using R = AudioRequest;
    app.audio_requests.push_back(R::play_cue(0));
    EXPECT_EQ(app.take_audio_requests(), (std::vector<R>{R::play_music(0), R::play_cue(0)}));
    // The first call emptied the queue and the screen has not changed, so there is nothing left to
    // hand out.
    EXPECT_TRUE(app.take_audio_requests().empty());
    ASSERT_TRUE(app.start_game(f.file("a.GAM", test::game_image())));
    app.audio_requests.push_back(R::next_track());
    EXPECT_EQ(app.take_audio_requests(), (std::vector<R>{R::play_music(1), R::next_track()}));
    app.return_to_main_menu();
    // A default-made player is enough to count as a running video.
    app.intro_video->player.emplace();
    app.audio_requests.push_back(R::play_cue(1));
    EXPECT_EQ(app.take_audio_requests(), (std::vector<R>{R::play_cue(1)}));
    app.intro_video->player.reset();
    EXPECT_EQ(app.take_audio_requests(), (std::vector<R>{R::play_music(0)}));
}

TEST(AppStatus, ShownInAGameForFourSeconds) {
    GameSession g;
    g.set_status("Autosaved");
    EXPECT_EQ(g.status_text, "Autosaved");
    EXPECT_EQ(g.status_timer, 4.0f);
}

TEST(DataTables, ReadOnceWithTheRecordCodes) {
    ExeImageBuilder b = exe_with_speeds();
    // Five letters fill the whole width of a code, so no NUL ends it and the reader has to stop by
    // length.
    const std::uint8_t abc[] = {'A', 'B', 'C', 'D', 'E'};
    // 0xFF can begin no UTF-8 sequence, and 0xC3 needs a continuation byte, which '(' is not. Each
    // becomes one U+FFFD and the '(' survives.
    const std::uint8_t bad[] = {'x', 0xFF, 0xC3, '(', 'y'};
    b.set_bytes(formats::CAR_TABLE_VA, abc);
    b.set_bytes(formats::car_row_va(1), bad);
    Fixture f(b);
    App app = f.app();
    auto tables = app.load_data_tables();
    ASSERT_TRUE(tables) << tables.error().joined();
    EXPECT_EQ((*tables)->speed_factors[5], 2.1f);
    ASSERT_EQ(app.record_codes->size(), formats::CAR_ROW_COUNT);
    EXPECT_EQ((*app.record_codes)[0], "ABCDE");
    EXPECT_EQ((*app.record_codes)[1], "x\uFFFD\uFFFD(y");
    // A row that was not set reads as five NULs: the code keeps its full width and is not trimmed
    // to an empty string.
    EXPECT_EQ((*app.record_codes)[2], std::string(5, '\0'));
    // A second call does not read the file again.
    fs::remove(f.dir.path() / "kb3" / "KB3_AUREX.EXE");
    // With the executable gone a second read would fail, so success here means that the tables of
    // the first call were kept.
    auto again = app.load_data_tables();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *tables);
}

TEST(DataTables, ACodeCrossingItsSectionEndIsEmpty) {
    ExeImageBuilder b;
    // The split leaves three of the five bytes of row 7's code in one section and two in the next,
    // so it cannot be read in one piece. It must still take its place as an empty string, or the
    // codes after it would move to the wrong rows.
    const std::uint32_t cut = formats::car_row_va(7) + 3;
    b.split_at(cut);
    const std::vector<std::string> codes = [&] {
        std::vector<std::string> out;
        read_exe_record_codes(b.exe(), 0, formats::CAR_ROW_COUNT, out);
        return out;
    }();
    ASSERT_EQ(codes.size(), formats::CAR_ROW_COUNT);
    EXPECT_EQ(codes[7], "");
    EXPECT_EQ(codes[6], std::string(5, '\0'));
    EXPECT_EQ(codes[8], std::string(5, '\0'));
}

TEST(DataTables, Errors) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        std::string message;           // the outermost message; empty = the file's path
        std::string cause = {};        // empty: any
        std::string first_cause = {};  // what is wrong, before the reader's detail
    };
    // In the last case the shift binds before the or: 64 << 20 is 67108864 and | 1 makes it
    // 67108865, one byte over the bound.
    const Case cases[] = {
        {"missing", [](const fs::path& p) { fs::remove(p); }, ""},
        // Each names the file and says what is wrong with it.
        {"not PE", [](const fs::path& p) { test::write_bytes(p, formats::Bytes(64, 'Z')); }, "", "",
         "is not the game's executable"},
        {"tables cut off",
         [](const fs::path& p) { test::write_bytes(p, ExeImageBuilder().cut_at(0x536000).file()); },
         "", "", "the game's data tables are not all in the file (is it cut short or damaged?)"},
        // The executable has a bound of its own, far below a map's.
        {"larger than an executable", [](const fs::path& p) { fs::resize_file(p, 64 << 20 | 1); },
         "", "file is 67108865 bytes, larger than the 67108864 bytes allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const auto exe = f.dir.path() / "kb3" / "KB3_AUREX.EXE";
        c.damage(exe);
        // The App can be created over a damaged executable; the failure comes from
        // load_data_tables, which then leaves data_tables unset.
        App app = f.app();
        auto r = app.load_data_tables();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, c.message.empty() ? exe.string() : c.message);
        ASSERT_FALSE(r.error().causes.empty());
        // cause is compared with the whole list and so must be the only one. first_cause is
        // compared with the front alone, as the reader's detail may follow it.
        if (!c.cause.empty()) {
            EXPECT_EQ(r.error().causes, std::vector<std::string>{c.cause});
        }
        if (!c.first_cause.empty()) {
            EXPECT_EQ(r.error().causes.front(), c.first_cause);
        }
        EXPECT_FALSE(app.data_tables);
    }
}

TEST(StartGame, TheKindOfStartFollowsTheFileOrTheCaller) {
    struct Case {
        const char* name;
        std::optional<GameStart> start;
        std::uint64_t fix_bits;  // a new game takes the configured ruleset, a load its own
    };
    // The file's ending decides without regard to case: .MP2 and .MAP begin a new game, .gam loads
    // one. A start given by the caller wins over the ending, as the last two rows show.
    const Case cases[] = {
        {"map.MP2", std::nullopt, 5},
        {"map.mp2", std::nullopt, 5},
        {"old.MAP", std::nullopt, 5},
        {"save.gam", std::nullopt, 0},
        {"as-stored.MP2", GameStart{GameStart::LoadSaved{}}, 0},
        {"chosen.GAM", GameStart{GameStart::NewGame{}}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Config config;
        config.ruleset = 5;
        App app = f.app(config);
        ASSERT_TRUE(app.start_game(f.file(c.name, test::game_image()), c.start));
        ASSERT_NE(app.game(), nullptr);
        EXPECT_EQ(app.game()->world.fix_bits(), c.fix_bits);
        // The scenario name is the file's name without its ending, while the headline below
        // carries the map's own title.
        EXPECT_EQ(app.game()->scenario_name, fs::path(c.name).stem().string());
        EXPECT_EQ(app.game()->speed_factors[5], 2.1f);
        // A new game's history begins with its start; a load is no start.
        const bool loaded = c.fix_bits == 0;
        ASSERT_EQ(app.game()->event_history.size(), loaded ? 0u : 1u);
        if (!loaded) {
            EXPECT_EQ(app.game()->event_history[0].headline, "Game started: Synthetic Valley.");
        }
    }
    // A path without a file name has no stem to use and falls back to a fixed word.
    EXPECT_EQ(game_name("folder/"), "game");
    EXPECT_EQ(game_name(""), "game");
}

// A new game names its players from the classic texts in the language the
// player reads: the active translation's text, not the map's own.
TEST(StartGame, ANewGameNamesItsPlayersInTheActiveLanguage) {
    ExeImageBuilder exe = exe_with_speeds();
    // All 64 persona rows point at text 2301, so the expected name is the same whichever personas
    // the new game picks.
    for (std::uint32_t persona = 0; persona < 64; ++persona)
        exe.set_u16(formats::PERSONA_ROW_VA + formats::PERSONA_NAME_TEXT +
                        formats::PERSONA_ROW_LEN * persona,
                    2301);
    Fixture f(exe);
    App app = f.app();
    ASSERT_TRUE(app.lang.merged);
    // The text is replaced before the game starts, since the start writes the names into the
    // person records that are read back below.
    app.lang.merged->texts[2301] = "Auguste Lenoir";
    // The roster's first player takes part as a human.
    auto map = formats::Map::parse(test::scenario_image("River Towns"));
    ASSERT_TRUE(map);
    sim::trailer_block(*map).set(formats::TrailerBlock::player_flags[0], 1);
    sim::trailer_block(*map).set(formats::TrailerBlock::player_kind[0], 0);
    ASSERT_TRUE(app.start_game(f.file("river.MP2", map->to_bytes())));
    ASSERT_NE(app.game(), nullptr);
    const sim::Sim& sim = *app.game()->world.sim;
    std::vector<std::string> names;
    for (const std::uint64_t id : sim::pool_ids(sim.map.pool(sim::PersonRecord::pool))) {
        const auto p = *sim::find_record<sim::PersonRecord>(sim.map, id);
        // Slots marked as holding no person are passed over, as their names are not part of the
        // check.
        if (p.get(sim::PersonRecord::exists) == 0) continue;
        const auto name = formats::until_nul(p.run(sim::PersonRecord::name));
        names.emplace_back(name.begin(), name.end());
    }
    // Without this, the loop below would pass on an empty list and check nothing.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names)
        EXPECT_EQ(name, "Auguste Lenoir");
    EXPECT_EQ(sim.deviation_notes.find("player_persona_texts"), nullptr);
}

TEST(StartGame, SpeedRulesetSeedAndScene) {
    Fixture f;
    const auto save = f.file("s.GAM", test::game_image(8, 1, 1));
    const auto map = f.file("m.MP2", test::game_image());
    // The save stores speed 1. A default_speed of 0 leaves it at 1, and 3 replaces it.
    for (std::uint8_t speed : {0, 3}) {
        Config c;
        c.gameplay.default_speed = speed;
        App app = f.app(c);
        ASSERT_TRUE(app.start_game(save));
        EXPECT_EQ(app.game()->world.speed, speed == 0 ? 1 : speed);
    }
    Config c;
    // This bit does not reach the game: its fix_bits come out as 0.
    c.ruleset = 0x8000;
    App app = f.app(c);
    app.new_game_seed = 77;
    ASSERT_TRUE(app.start_game(map));
    EXPECT_EQ(app.game()->world.fix_bits(), 0u);
    // The scene goes to the renderer once.
    EXPECT_TRUE(app.take_map_scene());
    EXPECT_FALSE(app.take_map_scene());
    // Taking the scene leaves render_scene set, so the App still has it after the renderer was
    // served.
    EXPECT_TRUE(app.render_scene);
    // Loading one save twice seeds both runs alike.
    ASSERT_TRUE(app.start_game(save));
    // A copy, because the next start replaces the session that this world belongs to.
    const sim::World first = app.game()->world;
    ASSERT_TRUE(app.start_game(save));
    EXPECT_EQ(app.game()->world.seed_word, 77u);
    EXPECT_EQ(app.game()->world.seed_word, first.seed_word);
    EXPECT_EQ(app.game()->world.crt_rng, first.crt_rng);
}

TEST(StartGame, AFailedStartKeepsTheScreen) {
    Fixture f;
    App app = f.app();
    const fs::path fifo = f.dir.path() / "pipe.GAM";
    // A plain open of a FIFO for reading waits until something opens it for writing, so the kind
    // of file has to be known first. /dev/zero is the other trap: reading it to the end would not
    // finish.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // One byte past the longest map or save: refused from its size alone.
    const std::uint64_t bound = formats::MAX_MAP_IMAGE_LEN + sim::RULESET_FOOTER_LEN;
    const fs::path huge = f.dir.path() / "huge.GAM";
    test::write_bytes(huge, {});
    // Extends the empty file to one byte past the bound without the test having to write that much
    // data.
    fs::resize_file(huge, bound + 1);
    const struct {
        fs::path path;
        std::string cause;  // empty: any
    } cases[] = {
        {f.dir.path() / "none.GAM", ""},
        {f.file("junk.GAM", formats::Bytes(10, 1)), ""},
        {"/dev/zero", "is not a regular file"},
        {fifo, "is not a regular file"},
        {huge, "file is " + std::to_string(bound + 1) + " bytes, larger than the " +
                   std::to_string(bound) + " bytes allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        auto r = app.start_game(c.path);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, c.path.string());
        ASSERT_FALSE(r.error().causes.empty());
        if (!c.cause.empty()) {
            EXPECT_EQ(r.error().causes, std::vector<std::string>{c.cause});
        }
        // Each failure leaves the App on its menu, which also lets the cases share one App.
        EXPECT_NE(app.front_end(), nullptr);
    }
}

// A save whose header reads but whose image is damaged says what the reader
// found, not that the file holds no game.
TEST(StartGame, ADamagedSaveGivesTheReadersReason) {
    Fixture f;
    App app = f.app();
    const formats::Bytes image = test::game_image();
    // The two cuts fail at different points: with one byte gone the message speaks of the rule
    // count, with 40 gone it is the one Map::parse gives.
    const formats::Bytes short_by_one(image.begin(), image.end() - 1);
    const formats::Bytes short_by_40(image.begin(), image.end() - 40);
    // Makes sure that the cut of 40 bytes leaves the header readable; otherwise the case would be
    // about an unreadable header.
    ASSERT_TRUE(formats::Map::parse_header(short_by_40));
    const auto parse_error = formats::Map::parse(short_by_40);
    ASSERT_FALSE(parse_error);
    const struct {
        fs::path path;
        std::string cause;
    } cases[] = {
        {f.file("cut1.GAM", short_by_one),
         "file is " + std::to_string(image.size() - 1) + " bytes, too short for the rule count"},
        {f.file("cut40.GAM", short_by_40), parse_error.error().message()},
    };
    for (const auto& c : cases) {
        auto r = app.start_game(c.path);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().joined(), c.path.string() + ": " + c.cause);
        EXPECT_NE(app.front_end(), nullptr);
    }
}

// A file that ends with its grids holds neither a saved game nor a
// scenario, and says so; one cut a byte later is damaged and gives the
// reader's reason.
TEST(StartGame, AFileOfGridsAloneHasNoGameState) {
    Fixture f;
    App app = f.app();
    const formats::Bytes image = test::game_image();
    const auto header = formats::Map::parse_header(image);
    ASSERT_TRUE(header);
    // The origin of the grids depends on the map's version and their length on its width and
    // height, so the cut is worked out from the header rather than written as a number.
    const auto grids_end =
        static_cast<std::ptrdiff_t>(formats::layout_for_version(header->version)->grid_origin() +
                                    formats::map_grids_len(header->width, header->height));
    const formats::Bytes grids(image.begin(), image.begin() + grids_end);
    const formats::Bytes one_more(image.begin(), image.begin() + grids_end + 1);
    for (const char* name : {"grids.GAM", "grids.MP2"}) {
        const fs::path path = f.file(name, grids);
        auto r = app.start_game(path);
        ASSERT_FALSE(r) << name;
        // No colon follows the path, so this is one message and not a path with a cause joined to
        // it.
        EXPECT_EQ(r.error().joined(),
                  path.string() + " has no game state (neither a saved game nor a scenario)");
        EXPECT_NE(app.front_end(), nullptr);
    }
    const fs::path cut = f.file("cut.GAM", one_more);
    auto r = app.start_game(cut);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().joined(),
              cut.string() + ": " + formats::Map::parse(one_more).error().message());
}

// A map whose cars would be records of no bytes is refused before a game
// starts or loads, naming the pool: run, it would grow empty cars at every
// stop and write saves that no longer load.
TEST(StartGame, APoolOfRecordsTooShortIsRefusedNamingIt) {
    Fixture f;
    App app = f.app();
    support::MapImageBuilder b(formats::MAP_VERSION_233C, 8, 8);
    // 483840 minutes are one year, 12 x 28 x 1440, so the count of minutes and the date both stand
    // at the beginning of 1850.
    b.name("Synthetic").title("Synthetic Valley").date(1850, 1, 1).game_minutes(1850 * 483840);
    b.record_size(formats::MapPool::Pool70, 0);
    const formats::Bytes image = b.build();
    // The first name begins a new game and the second loads one, so both ways in have to make the
    // check.
    for (const char* name : {"short.MAP", "short.GAM"}) {
        const fs::path path = f.file(name, image);
        auto r = app.start_game(path);
        ASSERT_FALSE(r) << name;
        EXPECT_EQ(r.error().joined(),
                  path.string() +
                      ": the pool_70 pool has records of 0 bytes, shorter than the "
                      "80 bytes the game needs");
        EXPECT_EQ(app.game(), nullptr);
    }
}

// A running game of the fixture at a speed.
App running(const Fixture& f, std::uint8_t speed, Config config = {}) {
    // The file is a .GAM, so this is a load: the game keeps the rule bits of the file, and a
    // ruleset in the config does not reach it.
    App app = f.app(std::move(config));
    EXPECT_TRUE(app.start_game(f.file("run.GAM", test::game_image(8, 1, speed))));
    return app;
}

TEST(Update, SlicesOfTheRealTimeStep) {
    Fixture f;
    App app = running(f, 3);
    GameSession& g = *app.game();
    const std::int32_t start = g.world.clock;
    app.update(1000);  // counts 250 ms: two slices, 50 ms owed
    EXPECT_EQ(g.world.clock - start, 2 * 320);
    EXPECT_EQ(g.sim_accum_ms, 50.0f);
    // A slice is 100 ms, and blend is the time still owed as a share of a slice: 50 / 100.
    EXPECT_EQ(app.blend, 0.5f);
    // The limit of 250 ms holds for game time alone; the App's own clock takes the whole 1000 ms.
    EXPECT_EQ(app.clock_ms, 1000u);

    App fast = running(f, 5);
    const std::int32_t t0 = fast.game()->world.clock;
    fast.update(100);
    // 2.1f is a little less than 2.1, so the exact product is about 671.99997 and truncates to
    // 671. Multiplied in float it would lie halfway between two values and round to 672, one
    // minute more, so the precision of this product matters.
    EXPECT_EQ(fast.game()->world.clock - t0, 671);  // trunc(2.1f x 320)

    // A dialog holds a single-player game still.
    app.game()->dialogs.push_back(Dialog{});
    const std::int32_t held = app.game()->world.clock;
    app.update(200);
    EXPECT_EQ(app.game()->world.clock, held);
    // The 200 ms under the dialog are not saved up, so closing it does not make the game jump
    // ahead. The 50 ms owed from before are kept.
    EXPECT_EQ(app.game()->sim_accum_ms, 50.0f);

    // dt 0 advances nothing.
    App still = running(f, 3);
    still.update(0);
    // start was read from the first App. It holds for this one too, as both loaded the same image.
    EXPECT_EQ(still.game()->world.clock, start);
    EXPECT_EQ(still.game()->refresh_timer_ms, 500.0f);
}

TEST(Update, ANetworkGameRunsUnderDialogsAndDropsOnlyItsOwnOutOfSyncDialog) {
    Fixture f;
    App app = running(f, 3);
    GameSession& g = *app.game();
    mp_fixtures::network_game(g, 1);
    const std::int32_t start = g.world.clock;
    // Serials are given by hand so that the out-of-sync box, number 2, lies between two dialogs
    // that must stay. Dropping the top or the bottom dialog instead would show in the serials
    // checked at the end.
    const auto numbered = [](Dialog d, std::uint64_t serial) {
        d.serial = serial;
        return d;
    };
    g.dialogs = {numbered(NewspaperDialog{}, 1), numbered(MessageBoxDialog{}, 2),
                 numbered(NewspaperDialog{}, 3)};
    g.mp->out_of_sync_dialog = 2;
    // The event is placed in the session's queue directly, so no second player has to drift out of
    // step.
    std::get<net::MemSession>(*g.mp->session)
        .events.push_back({net::ev::Desync{{"cash", "trains"}, 99, 2}});
    app.update(250);
    EXPECT_TRUE(g.mp->desync_shown);
    EXPECT_EQ(g.dialogs.size(), 3u);  // the warning's 5 s have only begun
    // Together with the update above this makes 24 x 250 = 6000 ms, which is past the warning's 5
    // s.
    for (int i = 0; i < 23; ++i)
        app.update(250);
    // The session ran the game shown, under the dialogs.
    EXPECT_GT(g.world.clock, start);
    // Addresses are compared: the session has to work on the very world that the screen shows, not
    // on a copy of it.
    EXPECT_EQ(&std::get<net::MemSession>(*g.mp->session).world(), &g.world);
    EXPECT_LE(g.sim_accum_ms, 100.0f);
    EXPECT_EQ(app.blend, 1.0f);
    EXPECT_FALSE(g.mp->desync_shown);
    ASSERT_EQ(g.dialogs.size(), 2u);
    EXPECT_EQ(g.dialogs[0].serial, 1u);
    EXPECT_EQ(g.dialogs[1].serial, 3u);
    EXPECT_EQ(g.event_history.front().headline, "Out of Synch at minute 99: cash, trains");
}

TEST(Update, FirstAutosaveWhenMonthFourBegins) {
    Fixture f;
    Config c;
    c.gameplay.autosave_months = 3;
    c.ruleset = 3;
    App app = running(f, 10, c);
    app.persist = true;
    // running() loaded a .GAM, so the configured ruleset did not reach this game. The bits are set
    // on the simulation itself for the footer check at the end.
    app.game()->world.sim->fix_bits = 3;
    // saves() is called before the first autosave, and a directory_iterator throws when its folder
    // does not exist.
    fs::create_directories(*app.saves_dir);
    auto saves = [&] {
        return std::count_if(fs::directory_iterator(*app.saves_dir), fs::directory_iterator(),
                             [](const auto& e) { return e.path().extension() == ".GAM"; });
    };
    // A month is 28 x 1440 = 40320 minutes, so month four begins 120960 minutes into 1850.
    const std::int32_t month_four = 1850 * 483840 + 3 * 40320;
    // The player closes each notice's pop-up, which holds the game.
    const auto step = [&] {
        while (!app.game()->dialogs.empty())
            app.pop_dialog();
        app.update(100);
    };
    // Stops half a month short of month four, so a save made too early would already be counted.
    while (app.game()->world.clock < month_four - 40320 / 2)
        step();
    EXPECT_EQ(saves(), 0);
    while (app.game()->world.clock < month_four)
        step();
    // A frame of 0 ms leaves the clock where it is. By now there must be one save, and no more
    // than one.
    app.update(0);
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(app.game()->status_text, "Autosaved");
    EXPECT_EQ(app.game()->last_autosave_month, 4);
    // The save carries the game's fixes.
    auto loaded = fs::directory_iterator(*app.saves_dir);
    fs::path gam;
    for (const auto& e : loaded)
        if (e.path().extension() == ".GAM") gam = e.path();
    const auto bytes = test::read_bytes(gam);
    // The footer is split off the raw bytes, so this checks what is on disk and not what a load
    // would make of it.
    auto split = sim::split_ruleset_footer(bytes);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->bits, 3u);
}

TEST(Update, AnAutosaveInsideTheGameFolderIsRefused) {
    Fixture f;
    Config c;
    c.gameplay.autosave_months = 1;
    App app = running(f, 10, c);
    app.persist = true;
    app.saves_dir = f.dir.path() / "kb3" / "saves";
    // With autosave_months at 1 the first autosave is due when month two begins. The dialogs are
    // closed on each pass because a single-player clock stands still under them, and the loop
    // would not end.
    while (app.game()->world.clock < 1850 * 483840 + 40320) {
        while (!app.game()->dialogs.empty())
            app.pop_dialog();
        app.update(100);
    }
    const std::string refused = "Cannot save autosave: refusing to write inside the game install";
    EXPECT_EQ(app.game()->status_text, refused);
    // It stays in the message area.
    EXPECT_EQ(app.game()->event_history.front().headline, refused);
    // The refusal comes before the folder is made, so the install gains not even an empty folder.
    EXPECT_FALSE(fs::exists(*app.saves_dir));
}

TEST(Update, FailedSavesNameTheirFileInTheMessageArea) {
    Fixture f;
    App app = running(f, 10);
    app.persist = true;
    // A plain file where the saves folder should be: nothing can be written.
    app.saves_dir = f.dir.path() / "blocked";
    std::ofstream(*app.saves_dir) << "x";
    app.quick_save();
    // The outcome of quick_save is read from the message area, where the newest entry is at the
    // front, and from the status line.
    const std::string quick = app.game()->event_history.front().headline;
    EXPECT_TRUE(quick.starts_with("Cannot save: ")) << quick;
    EXPECT_EQ(app.game()->status_text, quick);
    // A save under a name carries that name in its message, where the quick save says only "Cannot
    // save".
    EXPECT_FALSE(save_to_path(app, "mine"));
    EXPECT_TRUE(app.game()->event_history.front().headline.starts_with("Cannot save mine: "));
}

TEST(AdvanceDays, WholeDaysAndTheYearWithoutAReport) {
    Fixture f;
    App app = running(f, 3);
    const std::int32_t start = app.game()->world.clock;
    app.advance_days(0);
    EXPECT_EQ(app.game()->world.clock, start);
    // The flag is set even by a call for 0 days, which leaves the clock alone.
    EXPECT_TRUE(app.live_objects_reset);
    app.advance_days(400);
    EXPECT_EQ(app.game()->world.clock - start, 400 * 1440);
    // A year has 12 x 28 = 336 days, so 400 days from early 1850 end in 1851.
    EXPECT_EQ(app.game()->current_year, 1851);
    App menu = f.app();
    menu.advance_days(5);  // outside a game nothing happens
    EXPECT_NE(menu.front_end(), nullptr);
}

TEST(SavesFolder, WholePathComponentsDecide) {
    Fixture f;
    App app = f.app();
    const fs::path game = app.game_dir;
    // The resolved path decides. The folder ending in "-saves" begins with the same letters as the
    // game folder but is a different one and is allowed, while a link or a ".." that leads into
    // the install is refused.
    const struct {
        std::optional<fs::path> saves;
        std::string refusal;
    } cases[] = {
        {std::nullopt, "no data folder"},
        {game, "refusing to write inside the game install"},
        {game / "a" / "b", "refusing to write inside the game install"},
        {fs::path(game.string() + "-saves"), ""},
        // Resolved before the comparison: "..", links, folders not made yet.
        {f.dir.path() / "elsewhere" / ".." / "kb3" / "saves",
         "refusing to write inside the game install"},
        {f.dir.path() / "to-maps" / ".." / "saves", "refusing to write inside the game install"},
        {f.dir.path() / "to-game" / "saves", "refusing to write inside the game install"},
        {game / "not" / "made" / "yet", "refusing to write inside the game install"},
        {f.dir.path() / "to-elsewhere" / "saves", ""},
    };
    // The table above holds only paths, so the folders and links can be made after it, as long as
    // they exist before the first call below.
    fs::create_directories(game / "maps");
    fs::create_directories(f.dir.path() / "elsewhere");
    // Taken as text, to-maps/../saves would be a folder beside the install. Followed through the
    // link, ".." is the parent of the install's maps folder, which is the install itself, so saves
    // lies inside it.
    fs::create_symlink(game / "maps", f.dir.path() / "to-maps");
    fs::create_directory_symlink(game, f.dir.path() / "to-game");
    fs::create_directory_symlink(f.dir.path() / "elsewhere", f.dir.path() / "to-elsewhere");
    for (const auto& c : cases) {
        app.saves_dir = c.saves;
        auto r = app.saves_folder_for_writing();
        // An allowed folder comes back just as it was configured, with its links left in place.
        if (c.refusal.empty())
            EXPECT_EQ(r.value(), *c.saves);
        else
            EXPECT_EQ(r.error(), c.refusal);
    }
    // No game is running at this point, so there is nothing to describe in a save.
    EXPECT_FALSE(app.current_save_meta(SaveKind::Auto));
    ASSERT_TRUE(app.start_game(f.file("m.GAM", test::game_image(8, 2))));
    auto meta = app.current_save_meta(SaveKind::Quick);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->kind, SaveKind::Quick);
    EXPECT_EQ(meta->scenario, "Synthetic Valley");
    EXPECT_EQ((std::tuple{meta->year, meta->month, meta->day}), (std::tuple{1850, 2, 1}));
    EXPECT_FALSE(meta->cash);
}

}  // namespace
}  // namespace kelbo::game

namespace kelbo::game {
namespace {

TEST(AppStartGame, RefusesAMapWhoseCarRecordIndexesPastTheCarTypes) {
    Fixture f;
    auto map = formats::Map::parse(test::game_image());
    ASSERT_TRUE(map);
    formats::SlotPool& cars = map->pool(sim::CarRecord::pool);
    // The pool may come without a record size, and a car cannot be stored in records of 0 bytes.
    if (cars.record_size == 0) cars.record_size = sim::CarRecord::size;
    formats::Bytes car(sim::CarRecord::size, 0);
    // Car types count from 0, so the count itself, 175, is the first value out of range.
    car[sim::CarRecord::car_type.at] = sim::CarRecord::car_type_count;
    ASSERT_TRUE(sim::pool_alloc(*map, sim::CarRecord::pool, car));
    App app = f.app();
    const auto started = app.start_game(f.file("bad.MP2", map->to_bytes()));
    ASSERT_FALSE(started);
    ASSERT_FALSE(started.error().causes.empty());
    // Only the part that names the type is compared, so the rest of the message may be worded
    // freely.
    EXPECT_NE(started.error().causes.front().find("car type 175"), std::string::npos)
        << started.error().causes.front();
    EXPECT_EQ(app.game(), nullptr);
}

}  // namespace
}  // namespace kelbo::game
