// The pointer, the buttons, the wheel and the keys: who takes each of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/dispatch/pointer_rules.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/mp/mp.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/state/video/video.hpp"
#include "input_fixture.hpp"
#include "net/mem/mem_hub.hpp"
#include "state/mp_fixture.hpp"
#include "support/busy_world.hpp"

namespace kelbo::game {
namespace {

using Tile = std::pair<std::int32_t, std::int32_t>;

// A lobby on one computer, as the keys see it: no line open.
std::unique_ptr<MpLobby> keys_bare_lobby() {
    // The hub is a temporary, gone once this statement ends, so no guest can be added through it.
    // The test that needs two players uses HubLobbyApps instead.
    return std::make_unique<MpLobby>(
        mp_host_local(net::MemHub().endpoint("host"),
                      net::SessionSettings::create("Player", 1, BUILTIN_SPEED_FACTORS),
                      sim::World{}, nullptr, "USA", NewGameSettings{}));
}

using Calls = std::vector<std::string>;

// Takes a pair so that the result of tile_point can be passed straight in.
void move_to(App& app, std::pair<float, float> p) {
    app.on_cursor_moved(p.first, p.second);
}

TEST(Pointer, TrackLaidFromThePressToTheReleaseUnlessAnotherButtonCancels) {
    Fixture f;
    // Both rounds make the same drag from 2, 3 to 5, 3; they differ only in the other button going
    // down halfway.
    for (const bool cancel : {false, true}) {
        App app = running(f);
        ASSERT_TRUE(app.load_data_tables());
        GameSession& g = *app.game();
        // A player's company, so that the release lays track (or says why not).
        g.world = support::busy_world(
            {.side = 8, .companies = 1, .towns = 0, .industries = 0, .stations = 0, .trains = 0});
        // Tool 0 is a chosen tool, the one that lays track here, and not the absence of one.
        g.build.tool = 0;
        // The button calls carry no position: they act at the last cursor position, so each press
        // or release needs its move first.
        move_to(app, tile_point(app, 2, 3));
        // The first argument tells the primary button from the others, the second a press from a
        // release.
        app.on_mouse_button(true, true);
        EXPECT_EQ(g.build.drag_start, (Tile{2, 3}));
        // This button is not released before the next move, so that move pans the camera as well
        // as following the cancelled drag.
        if (cancel) app.on_mouse_button(false, true);
        move_to(app, tile_point(app, 5, 3));
        (void)calls(app);
        app.on_mouse_button(true, false);
        // The release leaves a message whether the track was laid or refused, so having none shows
        // that nothing was tried.
        EXPECT_EQ(g.build.message.has_value(), !cancel);
        EXPECT_FALSE(g.build.drag_start);
        // The primary button never pans with a tool; another button does.
        EXPECT_EQ(g.camera.x == 4.0f, !cancel);
    }
    // A press that began on a button lays nothing at its release.
    App app = running(f);
    ASSERT_TRUE(app.load_data_tables());
    app.game()->world = support::busy_world(
        {.side = 8, .companies = 1, .towns = 0, .industries = 0, .stations = 0, .trains = 0});
    app.game()->build.tool = 0;
    // A drag start planted by hand: if the release trusted it, track would be tried from 5, 3 to
    // 2, 3 and leave a message.
    app.game()->build.drag_start = Tile{5, 3};
    move_to(app, tile_point(app, 2, 3));
    app.ui.add_root(ui::Widget{}, {});
    // Hovering a widget gives the press to the interface. The hover is cleared before the release,
    // so the place of the press alone must decide.
    app.ui.hovered = 0;
    app.on_mouse_button(true, true);
    app.ui.hovered.reset();
    app.on_mouse_button(true, false);
    EXPECT_FALSE(app.game()->build.message);
}

TEST(Pointer, AClickIsAtMostFivePixelsFromItsPress) {
    // Offsets of 3 and 4 make a distance of exactly 5, which still counts. With no press position
    // to compare, the last check, the answer is also yes.
    EXPECT_TRUE(is_click({10, 10}, std::pair{13.0f, 14.0f}));
    EXPECT_FALSE(is_click({10, 10}, std::pair{15.01f, 10.0f}));
    EXPECT_TRUE(is_click({10, 10}, std::nullopt));
    Fixture f;
    const struct {
        float dx, dy;
        bool dialog;
        Calls want;
        std::string box;  // the title of the box the click pushed
    } cases[] = {
        {3.0f, 4.0f, false, {}, "Terrain"},
        {5.01f, 0.0f, false, {}, ""},
        {0.0f, 0.0f, true, {}, ""},  // a dialog open: nothing
    };
    for (const auto& c : cases) {
        App app = running(f);
        // An empty dialog is enough to block the click. It stays on the stack, which is why the
        // expected size below is 1 for this case too.
        if (c.dialog) app.game()->dialogs.push_back(Dialog{});
        const auto p = tile_point(app, 2, 3);
        move_to(app, p);
        // The click is made with the other button, with no tool chosen; it is the one that asks
        // about a tile.
        app.on_mouse_button(false, true);
        move_to(app, {p.first + c.dx, p.second + c.dy});
        app.on_mouse_button(false, false);
        EXPECT_EQ(calls(app), c.want) << c.dx;
        const auto& dialogs = app.game()->dialogs;
        EXPECT_EQ(dialogs.size(), (c.dialog || !c.box.empty()) ? 1u : 0u) << c.dx;
        // The second test keeps back() off an empty stack, since a failed EXPECT above does not
        // end the test.
        if (!c.box.empty() && !dialogs.empty()) {
            EXPECT_EQ(dialogs.back().get<MessageBoxDialog>().title, c.box);
            EXPECT_TRUE(dialogs.back().get<MessageBoxDialog>().text.ends_with("X,Y: 2, 3"))
                << dialogs.back().get<MessageBoxDialog>().text;
        }
    }
}

TEST(Pointer, EditorHeightDragRaisesTheAnchorTile) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    g.editor = std::make_unique<EditorState>();
    g.editor->tool = EditorTool::Height;  // dragging
    const auto p = tile_point(app, 4, 4);
    move_to(app, p);
    // Moving the cursor alone updates the hovered tile, which the press then takes as its anchor.
    EXPECT_EQ(g.editor->hover, (Tile{4, 4}));
    (void)calls(app);
    app.on_mouse_button(true, true);
    // The press keeps an undo copy of the map before the drag changes it.
    EXPECT_TRUE(calls(app).empty());
    ASSERT_EQ(g.editor->undo.size(), 1u);
    // Nothing has been raised yet, so the copy and the live map must still agree. The map already
    // counts as changed from the press on.
    EXPECT_EQ(g.editor->undo[0].elevation, g.world.sim->map.elevation);
    EXPECT_TRUE(g.editor->dirty);
    const auto before = g.world.sim->map.elevation;
    // Screen y grows downwards, so a smaller y is an upward drag. This 1.5 is below the step that
    // changes a height, and the 20 below is above it.
    move_to(app, {p.first, p.second - 1.5f});  // under 2 pixels: nothing
    EXPECT_EQ(g.world.sim->map.elevation, before);
    move_to(app, {p.first, p.second - 20.0f});  // up raises
    EXPECT_NE(g.world.sim->map.elevation, before);
    EXPECT_TRUE(g.editor->scene_redraw);
    app.on_mouse_button(true, false);
    // Once the hold is cleared, moving to the next starting tile edits nothing.
    EXPECT_FALSE(g.editor->held);
    // Another tool paints along the way.
    g.editor->tool = EditorTool::Paint;
    move_to(app, tile_point(app, 1, 1));
    (void)calls(app);
    // Counted after the move, so that only the painting below adds to it.
    const std::size_t copies = g.editor->undo.size();
    app.on_mouse_button(true, true);
    EXPECT_EQ(g.editor->undo.size(), copies + 1);  // the press paints its tile
    // The button is still down, so entering 2, 1 paints it and stores its own undo copy, the
    // second since the count.
    move_to(app, tile_point(app, 2, 1));
    EXPECT_EQ(g.editor->undo.size(), copies + 2);  // and so does the tile the drag enters
    EXPECT_TRUE(calls(app).empty());
}

TEST(Wheel, FirstOwnerTakesTheTurn) {
    Fixture f;
    // Each case puts at most one possible owner in the way and then turns the wheel. Zoom and
    // scroll are both checked, so a turn that reaches two owners, or the wrong one, shows up.
    const struct {
        std::uint8_t dialog;  // 255 none
        std::uint64_t dialog_page;
        bool panel;
        bool over_list_box;
        float notches;
        std::uint32_t zoom_speed;
        Calls want;
        float zoom;  // from 32
        // Rows start at 10 and one notch up moves three, hence 7. The value is read from the list
        // box when the cursor is over it, and from the information panel otherwise.
        std::uint64_t scroll;
    } cases[] = {
        {DIALOG_REPORTS, 2, false, false, 0.5f, 100, {}, 32, 10},
        {DIALOG_REPORTS, 0, false, false, 1, 100, {}, 32, 10},
        {DIALOG_ENGINE_PURCHASE,
         0,
         false,
         false,
         -2,
         100,
         {},  // the engine list takes both notches: no zoom
         32,
         10},
        {255, 0, true, false, 1, 100, {}, 32, 7},  // the panel scrolls, no zoom
        {255, 0, false, true, 1, 100, {}, 32, 7},  // the list box scrolls
        {255, 0, false, false, 1, 300, {}, 32 * 1.45f, 10},
        {255, 0, false, false, -1, 25, {}, 32 / 1.0375f, 10},
    };
    for (const auto& c : cases) {
        // The speed is a setting in percent: 300 turns a notch into a factor of 1.45, so 32
        // becomes 46.4. At 25, a notch the other way divides by 1.0375, giving about 30.84.
        Config config;
        config.gameplay.zoom_speed = c.zoom_speed;
        App app = running(f, config);
        GameSession& g = *app.game();
        if (c.dialog == DIALOG_REPORTS) {
            ReportsDialog d;
            // The page varies because the turn must be taken on each report page tried, with half
            // a notch as well as a whole one.
            d.page = c.dialog_page;
            g.dialogs.push_back(d);
        } else if (c.dialog == DIALOG_ENGINE_PURCHASE) {
            g.dialogs.push_back(EnginePurchaseDialog{});
        }
        // Both lists start at the same row, away from 0, so that scrolling up has room to show.
        g.info_first_row = 10;
        g.list_box.first = 10;
        if (c.panel) g.info_panel = 3;
        if (c.over_list_box) {
            // The running fixture emptied the tree, so the new widget is node 0. The turn goes to
            // the list box when the hovered node is the one recorded for it in the drawn main
            // window.
            app.ui.add_root(ui::Widget{}, {});
            app.ui.hovered = 0;
            app.drawn.main_window.list_box = 0;
        }
        app.on_wheel(c.notches);
        EXPECT_EQ(calls(app), c.want) << c.notches;
        EXPECT_NEAR(g.camera.zoom, c.zoom, 1e-3) << c.notches;
        EXPECT_EQ(c.over_list_box ? g.list_box.first : g.info_first_row, c.scroll) << c.notches;
    }
}

struct KeyPress {
    KeyCode key;
    // What the key types, apart from which key it is. Keys such as Escape type nothing and leave
    // it unset.
    std::optional<std::string> text = std::nullopt;
    bool repeat = false;
};

// A full stroke: the press carries the text and the repeat flag, the release neither.
void press(App& app, const KeyPress& k) {
    app.on_key(k.key, true, k.repeat, k.text);
    app.on_key(k.key, false, false, std::nullopt);
}

TEST(Keys, OwnerOrder) {
    Fixture f;
    enum class Setup {
        Video,
        Options,
        LoadBrowser,
        SaveBrowser,
        Chat,
        ChatUnderDialog,
        Lobby,
        FrontEnd,
        Editor,
        Game
    };
    // Each case sets up one owner, strokes one key and checks that this owner alone acted. The
    // dialog count catches a key that falls through to the game and opens something there.
    const struct {
        Setup setup;
        KeyPress key;
        Calls want;
        std::size_t dialogs;
    } cases[] = {
        {Setup::Video, {KeyCode::Escape}, {}, 0},  // only stops the video
        {Setup::Options, {KeyCode::F5}, {}, 0},    // the window takes it: no quick save
        // The browser takes these (its own tests follow their effects).
        {Setup::LoadBrowser, {KeyCode::NumpadEnter}, {}, 0},
        {Setup::LoadBrowser, {KeyCode::Enter, std::nullopt, true}, {}, 0},
        {Setup::SaveBrowser, {KeyCode::KeyA, "a"}, {}, 0},
        {Setup::SaveBrowser, {KeyCode::Enter}, {}, 0},
        {Setup::SaveBrowser, {KeyCode::Delete}, {}, 0},
        {Setup::Chat, {KeyCode::KeyT, "t"}, {}, 0},  // opens the chat, not the trains panel
        {Setup::ChatUnderDialog, {KeyCode::KeyT, "t"}, {}, 1},  // the trains tab
        {Setup::Lobby, {KeyCode::Enter}, {}, 0},                // Send of an empty line: nothing
        {Setup::FrontEnd, {KeyCode::F10}, {}, 0},  // the Options binding on every screen
        // The editor takes Escape: with nothing unsaved it leaves at once.
        {Setup::Editor, {KeyCode::Escape}, {}, 0},
        {Setup::Editor, {KeyCode::KeyA, "a", true}, {}, 0},  // repeats dropped without a modal
        {Setup::Game, {KeyCode::F1}, {}, 1},                 // the tips at page 0
        {Setup::Game, {KeyCode::Escape}, {}, 1},             // the File menu
        {Setup::Game, {KeyCode::KeyF}, {}, 0},               // the finances tab
    };
    for (const auto& c : cases) {
        // The front end and lobby cases need an App with no game; the others, the video included,
        // sit on top of a running one.
        App app = c.setup == Setup::FrontEnd || c.setup == Setup::Lobby ? f.app() : running(f);
        // Null in the front end and lobby cases. Escape in the editor also leaves the game, so the
        // checks after the stroke ask for app.game() again before using it.
        GameSession* g = app.game();
        switch (c.setup) {
            case Setup::Video:
                app.intro_video->player.emplace();
                break;
            case Setup::Options:
                app.overlay = OverlayWindow::Options;
                break;
            case Setup::LoadBrowser:
            case Setup::SaveBrowser:
                app.overlay = OverlayWindow::SaveLoad;
                // Only the save browser takes a typed name, so the two setups differ in this flag.
                app.saves_browser.load_mode = c.setup != Setup::SaveBrowser;
                break;
            case Setup::ChatUnderDialog:
                g->dialogs.push_back(Dialog{});
                // A multiplayer game with a dialog on top: the same T that opens the chat in the
                // next setup must reach the trains tab here.
                [[fallthrough]];
            case Setup::Chat:
                g->mp = std::make_unique<MpGame>();
                break;
            case Setup::Lobby:
                app.lobby = keys_bare_lobby();
                break;
            case Setup::Editor:
                g->editor = std::make_unique<EditorState>();
                break;
            default:
                break;
        }
        press(app, c.key);
        EXPECT_EQ(calls(app), c.want) << int(c.key.key) << " " << int(c.setup);
        if (app.game()) {
            EXPECT_EQ(app.game()->dialogs.size(), c.dialogs) << int(c.key.key);
        }
        // The release is recorded whoever took the press; a key left in here would go on counting
        // as held.
        EXPECT_TRUE(app.held_keys.empty());
        if (c.setup == Setup::Video) {
            EXPECT_TRUE(app.shell_requests.empty());
        }
        if (c.setup == Setup::Editor) {
            // Escape ends in the front end, while the repeated letter leaves the editor where it
            // is.
            EXPECT_EQ(app.front_end() != nullptr, c.key.key == KeyCode::Escape);
        }
        if (c.setup == Setup::Chat) {
            EXPECT_TRUE(g->mp->chat_open);
        }
        if (c.setup == Setup::ChatUnderDialog && c.key.key == KeyCode::KeyT) {
            EXPECT_EQ(g->info_panel, info_key(INFO_TRAINS, 0));
        }
        if (c.setup == Setup::Game && c.key.key == KeyCode::KeyF) {
            EXPECT_EQ(g->info_panel, info_key(INFO_FINANCE, 0));
        }
        if (c.setup == Setup::FrontEnd) {
            EXPECT_EQ(app.overlay, OverlayWindow::Options);
        }
        if (c.setup == Setup::Options) {
            EXPECT_EQ(app.overlay, OverlayWindow::Options);
            // F5 is the quick save key in a game, so a file here would mean that it got past the
            // window.
            EXPECT_FALSE(fs::exists(*app.saves_dir / "quicksave.GAM"));
        }
        // Of the three save browser cases only the letter carries text, so it alone can fill the
        // name.
        if (c.setup == Setup::SaveBrowser && c.key.text) {
            EXPECT_EQ(app.saves_browser.name, "a");
        }
    }
}

TEST(Keys, EscapeInAGameOpensTheFileMenuUnderWhichTheWheelDoesNotZoom) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    const float before = g.camera.zoom;
    press(app, {KeyCode::Escape});
    ASSERT_EQ(g.dialogs.size(), 1u);
    EXPECT_EQ(g.dialogs.back().kind(), DIALOG_FILE_MENU);
    app.on_wheel(1.0f);
    // Compared exactly, because the zoom must not be touched at all. The same notch zooms again
    // once a second Escape has closed the menu.
    EXPECT_EQ(g.camera.zoom, before);
    press(app, {KeyCode::Escape});
    EXPECT_TRUE(g.dialogs.empty());
    app.on_wheel(1.0f);
    EXPECT_GT(g.camera.zoom, before);
}

TEST(Keys, ChatLinesAndTheirNetworkSend) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    g.mp = std::make_unique<MpGame>();
    // Enter opens the chat when it is closed and sends the line when it is open. Tab, further
    // down, opens it too.
    press(app, {KeyCode::Enter});
    ASSERT_TRUE(g.mp->chat_open);
    press(app, {KeyCode::Space, "  "});
    press(app, {KeyCode::NumpadEnter});  // only white space: not sent
    // A blank line still closes the chat, though no line is added.
    EXPECT_FALSE(g.mp->chat_open);
    EXPECT_TRUE(g.mp->chat_lines.empty());
    press(app, {KeyCode::Tab});
    // The delete character in the text is dropped, then Backspace takes the "i" back, so "h" and
    // "o" remain.
    press(app, {KeyCode::KeyH, "h\x7f"});
    press(app, {KeyCode::KeyI, "i"});
    press(app, {KeyCode::Backspace});
    press(app, {KeyCode::KeyO, "o"});
    press(app, {KeyCode::NumpadEnter});
    ASSERT_EQ(g.mp->chat_lines.size(), 1u);
    EXPECT_EQ(g.mp->chat_lines[0].sender, app.config.network.player_name);
    EXPECT_EQ(g.mp->chat_lines[0].text, "ho");
}

// Covers the four lines typed in the lobby. Each begins one short of its limit and is offered two
// characters: only the first may go in, and a further key adds nothing.
TEST(Keys, TextLinesStopAtTheirLimits) {
    Fixture f;
    const struct {
        const char* line;
        std::size_t limit;
    } cases[] = {{"connect", 40}, {"name", 30}, {"description", 250}, {"chat", 200}};
    for (const auto& c : cases) {
        App app = f.app();
        app.lobby = keys_bare_lobby();
        MpLobby& l = *app.lobby;
        const std::string line = c.line;
        // The chat line has the keys when neither the connect box nor the profile editor is open;
        // the branches below open one of those and point at its field instead.
        std::string* field = &l.chat_line;
        if (line == "connect") {
            l.connect_open = true;
            field = &l.connect_address;
        } else if (line != "chat") {
            l.profile.emplace();
            l.profile->description_focused = line == "description";
            field = l.profile->description_focused ? &l.profile->description : &l.profile->name;
        }
        *field = std::string(c.limit - 1, 'x');
        press(app, {KeyCode::KeyA, "ab"});
        EXPECT_EQ(field->size(), c.limit) << line;
        press(app, {KeyCode::KeyC, "c"});
        EXPECT_EQ(field->size(), c.limit) << line;
    }
    // The profile editor's portrait wraps, Tab moves the focus.
    App app = f.app();
    app.lobby = keys_bare_lobby();
    app.lobby->profile.emplace();
    press(app, {KeyCode::ArrowLeft});
    // One step left from the portrait of a new profile goes round to 40, the last one.
    EXPECT_EQ(app.lobby->profile->portrait, 40u);
    // A new profile has its focus on the name, so the "d" lands in the description only if Tab
    // moved it.
    press(app, {KeyCode::Tab});
    press(app, {KeyCode::KeyD, "d"});
    EXPECT_EQ(app.lobby->profile->description, "d");
    press(app, {KeyCode::Escape});  // Cancel
    EXPECT_FALSE(app.lobby->profile);
    EXPECT_TRUE(calls(app).empty());
}

TEST(Keys, TheLobbysLinesTakeWholeCharactersAndNoControls) {
    Fixture f;
    App app = f.app();
    app.lobby = keys_bare_lobby();
    app.lobby->profile.emplace();
    std::string& name = app.lobby->profile->name;
    name = std::string(29, 'x');
    press(app, {KeyCode::KeyE, "\xc3\xa9"});  // a character of two bytes
    // 29 letters and one two-byte letter are 30 characters in 31 bytes: the limit of 30 counts
    // characters, not bytes.
    EXPECT_EQ(name.size(), 31u);
    name = "An";
    // Tab, delete and the two-byte control U+0085 all go, leaving just the "n".
    press(app, {KeyCode::KeyN, "\tn\x7f\xc2\x85"});
    EXPECT_EQ(name, "Ann");
    // A blank name is not kept, by Enter either.
    name = "   ";
    press(app, {KeyCode::Enter});
    // The editor stays open on a name of spaces, so the player can correct it.
    EXPECT_TRUE(app.lobby->profile);
    EXPECT_TRUE(calls(app).empty());
    // The profile editor has to be gone before Enter can reach the connect box.
    app.lobby->profile.reset();
    // Enter with no address tries no join.
    app.lobby->connect_open = true;
    app.lobby->connect_address.clear();
    press(app, {KeyCode::Enter});
    ASSERT_TRUE(app.lobby);
    // The box stays open and the front end gets no message, so an empty address is not treated as
    // a failed join.
    EXPECT_TRUE(app.lobby->connect_open);
    EXPECT_FALSE(app.front_end()->pending_message);
}

TEST(Keys, EscapeInTheLobbyLeavesTheSession) {
    // Two Apps, a host and a guest already in its lobby, so that the host's view of the departure
    // can be checked as well.
    mp_fixtures::HubLobbyApps l;
    press(l.guest, {KeyCode::Escape});
    EXPECT_FALSE(l.guest.lobby);
    EXPECT_EQ(l.guest.front_end()->menu_screen, 9);
    bool left = false;
    // The host learns of it only by pumping its lobby, and several rounds give the message time to
    // arrive.
    for (int round = 0; round < 4; ++round)
        for (const net::SessionEvent& e : mp_lobby_pump(*l.host.lobby, 0))
            if (const auto* gone = std::get_if<net::ev::PlayerLeft>(&e.value))
                left = gone->id == 2 && gone->reason == net::LeaveReason::Left;
    EXPECT_TRUE(left);
}

TEST(Keys, ARepeatedSaveKeySavesOnce) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    press(app, {KeyCode::F5});
    ASSERT_TRUE(g.status_text);
    // Cleared so that a second save would show by setting it again.
    g.status_text.reset();
    // The key was released in between, so it is the repeat flag that stops this save and not a key
    // still held.
    press(app, {KeyCode::F5, std::nullopt, true});
    EXPECT_FALSE(g.status_text);
    // Ctrl with a panel key opens no panel.
    app.ctrl_held = true;
    press(app, {KeyCode::KeyF, "f"});
    EXPECT_EQ(calls(app), Calls{});
}

TEST(Keys, InformationPanelKeys) {
    Fixture f;
    // Each case opens a panel scrolled to row 20 and strokes one key. Moving to another panel
    // starts its list at row 0, while closing the panel or a key without effect keeps the row.
    const struct {
        std::uint64_t panel;
        KeyCode key;
        std::uint64_t want;    // the key afterwards
        std::uint64_t scroll;  // from 20
    } cases[] = {
        {5, KeyCode::Backspace, info_key(INFO_STATIONS, 0), 0},
        {0, KeyCode::Backspace, 0, 20},  // no list to go back to
        {3, KeyCode::Home, 3, 0},        // scrolls to the top instead of reframing
        {3, KeyCode::PageUp, 3, 10},
        {3, KeyCode::PageDown, 3, 30},
        {3, KeyCode::KeyT, info_key(INFO_TRAINS, 0), 0},
        {3, KeyCode::Escape, 3 | INFO_PANEL_NONE, 20},
    };
    for (const auto& c : cases) {
        App app = running(f);
        GameSession& g = *app.game();
        g.info_panel = c.panel;
        g.info_first_row = 20;
        // A copy taken before the stroke: with a panel open, Home must scroll the list and leave
        // the map where it is.
        const render::Camera camera = g.camera;
        press(app, {c.key});
        EXPECT_EQ(g.info_panel, c.want) << int(c.key);
        EXPECT_EQ(g.info_first_row, c.scroll) << int(c.key);
        EXPECT_EQ(g.camera.x, camera.x) << int(c.key);
    }
}

}  // namespace
}  // namespace kelbo::game
