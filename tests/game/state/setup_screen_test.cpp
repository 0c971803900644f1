// The scenario setup screen as a widget tree (its panels, ids, rectangles,
// players and ratings) and the front end's starts: a map that does not
// start, and the first steps of play in their order.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app_fixture.hpp"
#include "build_dialogs_fixture.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/gamedir/listing.hpp"
#include "game/gamedir/map_preview.hpp"
#include "game/state/menus/game_start.hpp"
#include "game/state/menus/new_game_settings.hpp"
#include "notice_fixture.hpp"
#include "sim/scenario/rules/rule_effects.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/roster_maps.hpp"

namespace kelbo::game {
namespace {

// The setup screen at 1280 x 720 (scale 1.2) over maps "A Plain" (one
// person), "B Roster" (three persons) and "C00" ... "C17".
App setup_app(const Fixture& f, std::uint32_t width = 1280) {
    f.file("kb3/maps/A Plain.MP2", support::roster_map(1));
    f.file("kb3/maps/B Roster.MP2", support::roster_map(3));
    for (int i = 0; i < 18; ++i)
        f.file(fmt::format("kb3/maps/C{:02}.MP2", i), test::game_image());
    App app = f.app();
    app.on_resize(width, 720);
    app.open_front_end_screen(3);
    return app;
}

// The panel a widget lies on.
const ui::UiNode& panel_of(const App& app, const ui::UiNode& widget) {
    const auto index = static_cast<ui::NodeIndex>(&widget - app.ui.nodes.data());
    return app.ui.nodes[*app.ui.parents[index]];
}

template <typename W>
const W& at_id(const App& app, std::uint32_t id) {
    const W* w = widget_of<W>(app.ui, id);
    EXPECT_NE(w, nullptr) << id;
    static const W none{};
    return w ? *w : none;
}

TEST(SetupScreen, PanelsIdsRectanglesPlayersAndRatings) {
    Fixture f;
    App app = setup_app(f);
    FrontEndState& fe = *app.front_end();
    ASSERT_EQ(fe.rows.size(), 20u);

    // Main panel: 420 x 390 at the right, under the menu top.
    const ui::UiNode* map = node_with_id<ui::Button>(app.ui, 420);
    ASSERT_NE(map, nullptr);
    const ui::Placement main = panel_of(app, *map).placement;
    EXPECT_FLOAT_EQ(main.w, 504);
    EXPECT_FLOAT_EQ(main.h, 468);
    EXPECT_FLOAT_EQ(main.x, 1280 - 19.2f - 504);
    EXPECT_FLOAT_EQ(main.y, 720 - 468 - 8);
    EXPECT_FLOAT_EQ(map->placement.x, 18 * 1.2f);
    EXPECT_EQ(at_id<ui::Button>(app, 420).shortcut, std::uint32_t{'m'});
    EXPECT_EQ(at_id<ui::Button>(app, 421).shortcut, std::uint32_t{'o'});
    EXPECT_EQ(at_id<ui::Button>(app, 12).shortcut, std::uint32_t{'c'});
    for (std::uint32_t id = 430; id <= 434; ++id)
        EXPECT_EQ(at_id<ui::ToggleButton>(app, id).selected, id == 430) << id;
    EXPECT_EQ(at_id<ui::Button>(app, 442).text, "OK");
    EXPECT_EQ(node_with_id<ui::Button>(app.ui, 460), nullptr);  // no sub-panel

    struct Case {
        std::uint64_t row;
        NewGameSettings settings;
        std::string count;
        std::size_t listed;  // the human and the computer players
        std::string main_rating;
        std::string options_rating;
    };
    const NewGameSettings easy;
    NewGameSettings added = easy;
    added.computer_players = 2;
    NewGameSettings sandbox = with_difficulty_preset({}, DifficultyPreset::Expert);
    sandbox.computer_players = 8;
    sandbox.sandbox = true;
    const Case cases[] = {
        {0, easy, "0", 1, "Difficulty Rating: 6", "Difficulty Rating: 6%"},
        {0, with_difficulty_preset({}, DifficultyPreset::Medium), "0", 1, "Difficulty Rating: 68",
         "Difficulty Rating: 68%"},
        // Three persons: two computer players of the map's own, and two added.
        {1, added, "4", 5, "Difficulty Rating: 13", "Difficulty Rating: 9%"},
        {1, sandbox, "10", 11, "Difficulty Rating: 0", "Difficulty Rating: 0%"},
        // No such row: no map name, no preview, no players of the map.
        {40, added, "2", 3, "Difficulty Rating: 9", "Difficulty Rating: 9%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        app.dispatch_ui_events({click(474)});
        fe.settings = c.settings;
        select_setup_map(app, c.row);
        EXPECT_EQ(fe.preview.has_value(), c.row < fe.rows.size());
        EXPECT_TRUE(has_label_text(app.ui, c.count));
        EXPECT_TRUE(has_label_text(app.ui, c.row < fe.rows.size() ? fe.rows[c.row].name : ""));
        EXPECT_TRUE(has_label_text(app.ui, c.main_rating));
        const auto& players = at_id<ui::List>(app, 0);
        ASSERT_EQ(players.items.size(), c.listed);
        EXPECT_EQ(players.items.front(), "You (human player)");
        if (c.listed > 1) {
            EXPECT_EQ(players.items.back(), fmt::format("Computer player {}", c.listed - 1));
        }
        app.dispatch_ui_events({click(421)});
        EXPECT_TRUE(has_label_text(app.ui, c.options_rating));
    }
    // The options: revenues with their sign, "+0%" for zero, the models'
    // names, and the sub-panel's Cancel with "c" while the main one has none.
    app.dispatch_ui_events({click(431)});
    EXPECT_TRUE(has_label_text(app.ui, "+0%"));
    EXPECT_EQ(at_id<ui::ToggleButton>(app, 462).text, "(*) Advanced");
    EXPECT_EQ(at_id<ui::ToggleButton>(app, 463).text, "( ) Expert");
    EXPECT_EQ(at_id<ui::ToggleButton>(app, 460).text, "[ ] Sandbox mode");
    EXPECT_EQ(at_id<ui::Button>(app, 475).shortcut, std::uint32_t{'c'});
    EXPECT_EQ(at_id<ui::Button>(app, 12).shortcut, ui::kNoShortcut);
    EXPECT_EQ(ui::find_shortcut(app.ui, 'c'), 475u);
    const ui::Placement side =
        panel_of(app, *node_with_id<ui::ToggleButton>(app.ui, 460)).placement;
    EXPECT_FLOAT_EQ(side.x, main.x - 14 * 1.2f - 504);
    EXPECT_FLOAT_EQ(side.y, main.y);
    // The sub-panels give no hints; the main panel's are all there, "+" too.
    std::vector<std::string> hints;
    for (const auto& [node, text] : app.drawn.front_end.hints)
        hints.push_back(text);
    EXPECT_EQ(
        std::ranges::count(hints, "You cannot add any more computer players for this scenario."),
        1);
    EXPECT_EQ(std::ranges::count(hints, "Launch the game as currently set up."), 1);
    EXPECT_EQ(std::ranges::count(hints, "Select a difficulty."), 5);
}

TEST(SetupScreen, NarrowWindowsChooserCancelAndAScrolledList) {
    Fixture f;
    App app = setup_app(f, 1000);  // below 888 x 1.2
    FrontEndState& fe = *app.front_end();
    EXPECT_NE(node_with_id<ui::Button>(app.ui, 420), nullptr);
    app.dispatch_ui_events({click(420)});
    EXPECT_EQ(node_with_id<ui::Button>(app.ui, 420), nullptr);
    const ui::UiNode* list = node_with_id<ui::List>(app.ui, 450);
    ASSERT_NE(list, nullptr);
    const ui::Placement alone = panel_of(app, *list).placement;
    EXPECT_FLOAT_EQ(alone.x, 1000 - 19.2f - 504);
    EXPECT_EQ(app.ui.focused, static_cast<ui::NodeIndex>(list - app.ui.nodes.data()));
    EXPECT_EQ(std::get<ui::List>(list->widget).selection, 0u);
    EXPECT_EQ(std::get<ui::List>(list->widget).first_row, 0u);
    // The preview: description box, minimap, date and size.
    EXPECT_NE(widget_of<ui::Picture>(app.ui, 0), nullptr);
    EXPECT_TRUE(has_label_text(app.ui, "16 x 16"));

    // Moving the selection reads each map's preview; Cancel goes back.
    const std::optional<MapPreview> first = fe.preview;
    app.dispatch_ui_events({{ui::UiEventKind::Changed, 450, 15}});
    EXPECT_EQ(fe.selected_map, 15u);
    EXPECT_EQ(fe.preview, read_map_preview_file(fe.rows[15]));
    EXPECT_NE(fe.preview, first);
    // 0.34 x 390 x 1.2 high, rows of 26.4: six rows show, the 16th last.
    EXPECT_EQ(at_id<ui::List>(app, 450).first_row, 10u);
    EXPECT_TRUE(has_label_text(app.ui, "8 x 8"));
    app.dispatch_ui_events({click(452)});
    EXPECT_EQ(fe.selected_map, 0u);
    EXPECT_EQ(fe.preview, first);
    EXPECT_EQ(fe.setup_panel, 0);
    // OK and activating the list keep the new map.
    for (const ui::UiEvent close : {click(451), click(450)}) {
        app.dispatch_ui_events({click(420), {ui::UiEventKind::Changed, 450, 3}, close});
        EXPECT_EQ(fe.selected_map, 3u);
        EXPECT_EQ(fe.setup_panel, 0);
        EXPECT_NE(node_with_id<ui::Button>(app.ui, 420), nullptr);
    }
}

// One line on standard error from the front end's start of the row.
std::string start_error(App& app, const ui::UiEvent& event) {
    testing::internal::CaptureStderr();
    app.dispatch_ui_events({event});
    return testing::internal::GetCapturedStderr();
}

TEST(FrontEndStart, AMapThatDoesNotStartReportsOnceAndResetsTheFrontEnd) {
    Fixture f;
    const fs::path broken = f.file("kb3/maps/Broken.MP2", formats::Bytes(64, 0xEE));
    f.file("kb3/maps/Fine.MP2", test::game_image());
    App app = f.app();
    app.open_front_end_screen(3);
    FrontEndState& fe = *app.front_end();
    ASSERT_EQ(fe.rows.size(), 2u);
    fe.settings = with_difficulty_preset({}, DifficultyPreset::Hard);
    app.dispatch_ui_events({click(421), click(471)});
    // Beyond the list: nothing happens.
    fe.selected_map = 2;
    EXPECT_EQ(start_error(app, click(442)), "");
    ASSERT_TRUE(app.front_end());
    EXPECT_EQ(app.front_end()->setup_panel, 2);

    app.front_end()->selected_map = 0;
    const std::string line = start_error(app, click(442));
    EXPECT_TRUE(line.starts_with("cannot start " + broken.string() + ": ")) << line;
    EXPECT_EQ(std::ranges::count(line, '\n'), 1);
    EXPECT_TRUE(line.ends_with("\n"));
    EXPECT_FALSE(app.game());
    ASSERT_TRUE(app.front_end());
    EXPECT_EQ(app.front_end()->menu_screen, MENU_MAIN);
    EXPECT_EQ(app.front_end()->settings, NewGameSettings{});
    EXPECT_EQ(app.front_end()->settings_backup, NewGameSettings{});
    EXPECT_EQ(app.front_end()->setup_panel, 0);
    EXPECT_TRUE(app.front_end()->rows.empty());
    EXPECT_FALSE(app.front_end()->pending_message);
    app.open_front_end_screen(3);
    EXPECT_EQ(app.front_end()->selected_map, 0u);
    EXPECT_EQ(app.front_end()->preview, std::nullopt);  // the first map is the broken one

    // The saved-game lists go the same road.
    f.file("saves/Gone.GAM", test::game_image());
    app.open_front_end_screen(5);
    fs::remove(f.dir.path() / "saves" / "Gone.GAM");
    std::get<ui::List>(app.ui.node(*app.drawn.front_end.save_list).widget).selection = 0;
    EXPECT_TRUE(start_error(app, click(11)).starts_with("cannot start "));
    EXPECT_EQ(app.front_end()->menu_screen, MENU_MAIN);
    EXPECT_FALSE(app.front_end()->pending_message);
}

TEST(FrontEndStart, PlayBeginsWithTheBriefingOverTheNoticesOverTheCompanyPrompt) {
    struct Case {
        const char* what;
        bool own_company;
        bool briefing_notice;
        std::vector<std::uint8_t> dialogs;  // bottom first
    };
    const Case cases[] = {
        {"a new company to found and goals",
         false,
         false,
         {DIALOG_START_COMPANY, DIALOG_VICTORY_CONDITIONS}},
        {"the player's own company", true, false, {DIALOG_VICTORY_CONDITIONS}},
        {"a briefing notice takes the briefing's place",
         false,
         true,
         {DIALOG_START_COMPANY, DIALOG_MESSAGE_BOX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        App app = f.app();
        const fs::path file =
            f.file(c.own_company ? "own.GAM" : "found.GAM",
                   c.own_company ? support::synthetic_save() : support::synthetic_founding_save());
        ASSERT_TRUE(app.start_game(file));
        GameSession& g = *app.game();
        g.dialogs.clear();
        ASSERT_TRUE(g.briefing && !g.briefing->goals.empty());
        if (c.briefing_notice) {
            sim::Notice n = notice_record(0);
            put(n, sim::RuleMessageNotice::trigger, 6);
            put(n, sim::RuleMessageNotice::entry, sim::NOTICE_MESSAGE_INLINE);
            put_text(n, sim::RuleMessageNotice::texts, "Welcome\n\nThe line awaits.");
            g.world.sim->notices = {n};
        }
        begin_play(app);
        std::vector<std::uint8_t> kinds;
        for (const Dialog& d : app.game()->dialogs)
            kinds.push_back(d.kind());
        EXPECT_EQ(kinds, c.dialogs);
    }
    // Outside a game nothing happens.
    Fixture f;
    App menu = f.app();
    const std::uint64_t rebuilds = menu.rebuilds;
    begin_play(menu);
    EXPECT_EQ(menu.rebuilds, rebuilds);
}

TEST(FrontEndStart, TheSetupStartsItsMapWithTheSettingsAsTheyStand) {
    Fixture f;
    f.file("kb3/maps/Plain.MP2", test::game_image());
    App app = f.app();
    app.open_front_end_screen(3);
    app.dispatch_ui_events({click(432), click(440), click(421), click(460), click(474)});
    NewGameSettings want = with_difficulty_preset({}, DifficultyPreset::Hard);
    want.computer_players = 1;
    want.sandbox = true;
    app.dispatch_ui_events({click(442)});
    ASSERT_TRUE(app.game());
    EXPECT_EQ(app.game()->settings, want);
    EXPECT_EQ(app.game()->scenario_name, "Plain");
    EXPECT_FALSE(app.game()->campaign);
}

TEST(FrontEndStart, MapsSavedFromTheEditorAreListedAfterTheGameFoldersAndPlayed) {
    Fixture f;
    f.file("kb3/maps/Plain.MP2", test::game_image());
    f.file("kb3/maps/#01 First Line.MP2", test::game_image());  // a campaign's
    // Copies of one scenario under names of the player's own: each still
    // calls itself "Local Industry" inside, as a copy of the editor's
    // template does.
    f.file("saves/maps/My Valley.MP2", test::scenario_image("Local Industry"));
    f.file("saves/maps/Another Line.mp2", test::scenario_image("Local Industry"));
    f.file("saves/maps/Notes.MAP", test::game_image());  // not what Save Map As writes
    App app = f.app();
    ASSERT_TRUE(app.saves_dir.has_value());
    app.open_front_end_screen(3);
    const FrontEndState& fe = *app.front_end();
    const std::vector<FrontEndListEntry> game_maps = list_setup_maps(app.game_dir);
    ASSERT_EQ(game_maps.size(), 1u);
    std::vector<std::string> names;
    for (const FrontEndListEntry& row : fe.rows)
        names.push_back(row.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{game_maps[0].name, "* Another Line", "* My Valley"}));
    ASSERT_EQ(fe.rows.size(), 3u);
    EXPECT_EQ(fe.rows[2].path, f.dir.path() / "saves" / "maps" / "My Valley.MP2");
    // Without a saves folder the game folder's maps alone.
    EXPECT_EQ(setup_map_rows(app.game_dir, std::nullopt), game_maps);

    // Chosen and started like any map: the player is asked to found a company.
    select_setup_map(app, 2);
    EXPECT_TRUE(app.front_end()->preview.has_value());
    app.dispatch_ui_events({click(442)});
    ASSERT_TRUE(app.game());
    EXPECT_EQ(app.game()->scenario_name, "My Valley");
    ASSERT_FALSE(app.game()->dialogs.empty());
    EXPECT_EQ(app.game()->dialogs.front().kind(), DIALOG_START_COMPANY);
}

}  // namespace
}  // namespace kelbo::game
