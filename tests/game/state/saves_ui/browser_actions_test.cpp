// Saving and loading from the Save/Load browser and the writing of a save
// set: the folders refused, what the metadata holds, the fixes footer, a
// failed write that keeps the earlier set, and loads that fail or succeed.

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <limits>

#include "build_dialogs_fixture.hpp"
#include "game/saves/read_file.hpp"
#include "game/saves/saves.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/saves/ruleset.hpp"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace kelbo::game {
namespace {

void browser_type_name(App& app, const std::string& name) {
    app.saves_browser.name.clear();
    app.on_key(KeyCode::KeyA, true, false, name);
    app.on_key(KeyCode::KeyA, false, false, std::nullopt);
}

void browser_enter(App& app) {
    app.on_key(KeyCode::Enter, true, false, std::nullopt);
    app.on_key(KeyCode::Enter, false, false, std::nullopt);
}

TEST(BrowserSave, FoldersInsideTheGameAreRefusedAndTheBrowserStays) {
    Fixture f;
    const fs::path game = f.dir.path() / "kb3";
    fs::create_directories(game / "maps");
    fs::create_directory_symlink(game, f.dir.path() / "to-game");
    const struct {
        fs::path saves;
        bool refused;
    } cases[] = {
        {game, true},
        {game / "saves", true},
        {f.dir.path() / "x" / ".." / "kb3" / "saves", true},
        {f.dir.path() / "to-game" / "saves", true},
        {game / "not" / "made" / "yet", true},
        {fs::path(game.string() + "-saves"), false},  // a sibling sharing the prefix
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saves.string());
        App app = running(f);
        app.saves_dir = c.saves;
        open_saves_browser(app, false);
        browser_type_name(app, "mine");
        browser_enter(app);
        if (c.refused) {
            EXPECT_EQ(app.overlay, OverlayWindow::SaveLoad);
            EXPECT_EQ(app.saves_browser.message,
                      "Cannot save: refusing to write inside the game install");
            EXPECT_TRUE(app.saves_browser.message_is_error);
            EXPECT_FALSE(fs::exists(c.saves / "mine.GAM"));
            EXPECT_FALSE(app.game()->status_text);
        } else {
            EXPECT_EQ(app.overlay, OverlayWindow::None);
            EXPECT_TRUE(fs::is_regular_file(c.saves / "mine.GAM"));
            EXPECT_EQ(app.game()->status_text, "Saved " + (c.saves / "mine.GAM").string());
        }
    }
    // Nothing was made inside the game folder.
    EXPECT_FALSE(fs::exists(game / "saves"));
    EXPECT_FALSE(fs::exists(game / "not"));
}

TEST(BrowserSave, TypingQuicksaveWritesTheQuickSaveTheListMarks) {
    Fixture f;
    App app = running(f);
    open_saves_browser(app, false);
    browser_type_name(app, "quicksave");
    browser_enter(app);
    EXPECT_EQ(app.overlay, OverlayWindow::None);
    const fs::path gam = *app.saves_dir / "quicksave.GAM";
    // The path is said, not "Quick saved".
    EXPECT_EQ(app.game()->status_text, "Saved " + gam.string());
    const auto listed = list_saves(*app.saves_dir);
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_TRUE(listed[0].meta);
    EXPECT_EQ(listed[0].meta->kind, SaveKind::Quick);
    open_saves_browser(app, false);
    EXPECT_EQ(widget_of<ui::List>(app.ui, 9000)->items,
              (std::vector<std::string>{"quicksave  (quick)"}));
    // Chosen again it overwrites; a name of white space saves nothing.
    app.dispatch_ui_events({{ui::UiEventKind::Changed, 9000, 0}});
    app.dispatch_ui_events({click(9001)});
    EXPECT_EQ(app.overlay, OverlayWindow::None);
    open_saves_browser(app, false);
    browser_type_name(app, "   ");
    app.dispatch_ui_events({click(9001)});
    EXPECT_EQ(app.overlay, OverlayWindow::SaveLoad);
    EXPECT_EQ(list_saves(*app.saves_dir).size(), 1u);
    // The key's quick save says so, with its kind.
    app.quick_save();
    EXPECT_EQ(app.game()->status_text, "Quick saved");
}

#ifndef _WIN32
// In a child process whose files may not grow past 4 KiB, so that every
// temporary file of the new set fails part way: runs `save` and exits 0 when
// `said` holds of the app afterwards.
template <typename Save, typename Said>
[[noreturn]] void save_under_a_file_size_limit(App& app, Save save, Said said) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    save();
    // _Exit, not exit: exit would run the forked parent's static
    // destructors here and remove the test installations it still uses.
    std::_Exit(said(app) ? 0 : 1);
}

TEST(BrowserSave, AFailedWriteKeepsTheEarlierSetWhole) {
    Fixture f;
    App app = running(f);
    ASSERT_TRUE(app.write_save("mine", SaveKind::Manual));
    const fs::path saves = *app.saves_dir;
    const auto gam = test::read_bytes(saves / "mine.GAM");
    const auto toml = test::read_bytes(saves / "mine.toml");
    app.advance_days(40);
    open_saves_browser(app, false);
    app.dispatch_ui_events({{ui::UiEventKind::Changed, 9000, 0}});
    ASSERT_EQ(app.saves_browser.name, "mine");
    EXPECT_EXIT(save_under_a_file_size_limit(
                    app, [&] { app.dispatch_ui_events({click(9001)}); },
                    [](const App& a) {
                        return a.overlay == OverlayWindow::SaveLoad && a.saves_browser.message &&
                               a.saves_browser.message->starts_with("Cannot save: ") &&
                               a.saves_browser.message_is_error;
                    }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(test::read_bytes(saves / "mine.GAM"), gam);
    EXPECT_EQ(test::read_bytes(saves / "mine.toml"), toml);
    EXPECT_TRUE(fs::exists(saves / "mine.png") == app.game()->save_thumbnail.has_value());
    // The quick save's failure shows on the status line.
    EXPECT_EXIT(save_under_a_file_size_limit(
                    app, [&] { app.quick_save(); },
                    [](const App& a) {
                        return a.game()->status_text &&
                               a.game()->status_text->starts_with("Cannot save: ");
                    }),
                ::testing::ExitedWithCode(0), "");
}
#endif

TEST(BrowserSave, TheMetadataAndTheFixesFooter) {
    Fixture f;
    App none = f.app();
    EXPECT_EQ(none.write_save("x", SaveKind::Manual).error(), "no game");
    none.report_save_result(std::unexpected(std::string("no game")), true);  // dropped
    EXPECT_TRUE(none.front_end());

    FleetGame g = fleet_game(f);
    App& app = g.app;
    // Minute 0 is year 0, month 1, day 1; a cash that is not finite is left out.
    app.game()->world.clock = 0;
    auto company = *sim::find_record_mut<sim::CompanyRecord>(app.game()->world.sim->map,
                                                             static_cast<std::uint32_t>(g.company));
    company.set(sim::CompanyRecord::balance[sim::CompanyRecord::cash_account],
                std::numeric_limits<double>::quiet_NaN());
    auto meta = app.current_save_meta(SaveKind::Manual);
    ASSERT_TRUE(meta);
    EXPECT_EQ((std::tuple{meta->year, meta->month, meta->day}), (std::tuple{0, 1, 1}));
    EXPECT_FALSE(meta->cash);
    EXPECT_FALSE(meta->company.empty());
    company.set(sim::CompanyRecord::balance[sim::CompanyRecord::cash_account], -2.5);
    EXPECT_EQ(app.current_save_meta(SaveKind::Manual)->cash, -3);

    // Without fix bits no footer; with them the footer carries them. Each
    // case gives (footer bytes, bits).
    auto footer_of = [&](const char* stem) {
        auto written = app.write_save(stem, SaveKind::Manual);
        EXPECT_TRUE(written);
        const auto bytes = test::read_bytes(written.value_or(fs::path{}));
        auto split = sim::split_ruleset_footer(bytes);
        EXPECT_TRUE(split);
        return split ? std::pair{bytes.size() - split->body.size(), split->bits}
                     : std::pair{std::size_t{0}, std::uint64_t{0}};
    };
    ASSERT_EQ(app.game()->world.fix_bits(), 0u);
    EXPECT_EQ(footer_of("plain"), (std::pair{std::size_t{0}, std::uint64_t{0}}));
    app.send_world_command({sim::cmd::SetRuleset{sim::Ruleset{5}}});
    ASSERT_EQ(app.game()->world.fix_bits(), 5u);
    const auto [footer, bits] = footer_of("fixed");
    EXPECT_GT(footer, 0u);
    EXPECT_EQ(bits, 5u);
}

TEST(BrowserLoad, AFailedLoadLeavesTheGameAndALoadReplacesIt) {
    Fixture f;
    App app = running(f);
    f.file("saves/broken.GAM", formats::Bytes(80, 0x5A));
    f.file("saves/good.GAM", test::game_image(8, 4));
    f.file("kb3/games/Classic.GAM", test::game_image(8, 6));
    fs::last_write_time(*app.saves_dir / "broken.GAM",
                        fs::file_time_type::clock::now() + std::chrono::hours(1));
    open_saves_browser(app, true);
    ASSERT_EQ(app.saves_browser.entries.size(), 3u);
    ASSERT_EQ(app.saves_browser.entries[0].save.name, "broken");
    const GameSession* before = app.game();
    const std::int32_t clock = before->world.clock;
    browser_enter(app);
    EXPECT_EQ(app.game(), before);
    EXPECT_EQ(app.game()->world.clock, clock);
    EXPECT_EQ(app.overlay, OverlayWindow::SaveLoad);
    ASSERT_TRUE(app.saves_browser.message);
    EXPECT_TRUE(app.saves_browser.message->starts_with("Cannot load: "))
        << *app.saves_browser.message;
    EXPECT_TRUE(app.saves_browser.message_is_error);

    // The selected row clicked again loads it.
    app.dispatch_ui_events({{ui::UiEventKind::Changed, 9000, 1}});
    app.dispatch_ui_events({click(9000)});
    EXPECT_EQ(app.overlay, OverlayWindow::None);
    ASSERT_TRUE(app.game());
    EXPECT_EQ(app.game()->scenario_name, "good");

    // From the main menu a classic game starts with its first steps.
    App menu = f.app();
    open_saves_browser(menu, true);
    menu.dispatch_ui_events({{ui::UiEventKind::Changed, 9000, 2}});
    ASSERT_TRUE(menu.saves_browser.entries[2].original);
    menu.dispatch_ui_events({click(9001)});
    EXPECT_EQ(menu.overlay, OverlayWindow::None);
    ASSERT_TRUE(menu.game());
    EXPECT_EQ(menu.game()->scenario_name, "Classic");
}

}  // namespace
}  // namespace kelbo::game
