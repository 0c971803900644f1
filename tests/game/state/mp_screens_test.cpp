// The trees of the multiplayer menu and of the lobby over the in-memory hub:
// what each screen shows with no lobby, with the prompt or the profile open,
// to a host and to a guest, the players' rows, the chat, the host's limits
// and the start.

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "build_dialogs_fixture.hpp"
#include "game/state/menus/front_end_draw.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "state/mp_fixture.hpp"

namespace kelbo::game {
namespace {

namespace fx = mp_fixtures;

// Checks the screens by building an App's widget tree and looking up nodes by button id or exact
// label text. A test sets fields of app.lobby, calls rebuild_ui and looks again, because the tree
// does not follow the fields by itself; commands sent through multiplayer_menu_command and wheel
// turns need no such call. Pointers to widgets belong to the current tree and have to be fetched
// again after a rebuild. The roster test also needs a layout, since it compares rectangles and
// moves the cursor over them.
bool has_widget(const App& app, std::uint32_t id) {
    return node_with_id<ui::Button>(app.ui, id) || node_with_id<ui::ToggleButton>(app.ui, id);
}

// Compares the whole text and returns the first match in node order, so marks and trailing blanks
// count. The pointer leads into app.ui.nodes and must not be kept over a rebuild.
const ui::Label* label_with(const App& app, const std::string& text) {
    for (const ui::UiNode& n : app.ui.nodes)
        if (const auto* l = std::get_if<ui::Label>(&n.widget); l && l->text == text) return l;
    return nullptr;
}

// Hints are stored by node index, so the button's node is matched by address. The result is empty
// both for a button without a hint and for an id that no Button has, a ToggleButton's included.
std::optional<std::string> hint_of(const App& app, std::uint32_t id) {
    const ui::UiNode* node = node_with_id<ui::Button>(app.ui, id);
    for (const auto& [at, text] : app.drawn.front_end.hints)
        if (node && &app.ui.nodes[at] == node) return text;
    return std::nullopt;
}

TEST(MpScreens, WithoutALobbyTheLobbyIsTheFrameAndTheMenuThePanel) {
    Fixture f;
    App app = f.app();
    app.open_front_end_screen(MENU_LOBBY);
    // Opening the screen does not create a lobby; it has to draw without one.
    ASSERT_FALSE(app.lobby);
    // The backdrop, the root, the hint line and the Options button.
    EXPECT_EQ(app.ui.nodes.size(), 4u);
    EXPECT_TRUE(has_widget(app, 497));

    app.open_front_end_screen(9);
    for (std::uint32_t id : {401u, 15001u, 15002u, 15005u, 12u})
        EXPECT_TRUE(has_widget(app, id)) << id;
    EXPECT_TRUE(label_with(app, "Multi Player"));
    EXPECT_EQ(hint_of(app, 15001), "Host a game that other players can join.");
}

TEST(MpScreens, ThePromptAndTheProfileHideThePanel) {
    Fixture f;
    App app = f.app();
    app.open_front_end_screen(9);
    // The prompt's state lives in app.lobby, so opening it creates that object although no session
    // is hosted or joined.
    open_connect_prompt(app);
    EXPECT_FALSE(has_widget(app, 15001));
    EXPECT_TRUE(has_widget(app, 15003));
    // The trailing underscore is the cursor mark, not part of the address.
    EXPECT_TRUE(label_with(app, "127.0.0.1:7777_"));
    app.lobby->connect_address.clear();
    app.rebuild_ui();
    // With no address to join, the button stays in the tree but is disabled.
    EXPECT_FALSE(widget_of<ui::Button>(app.ui, 15003)->enabled);

    open_character_profile(app);  // over the prompt
    EXPECT_TRUE(has_widget(app, 15003));
    EXPECT_TRUE(has_widget(app, 15006));

    multiplayer_menu_command(app, 15004);  // the prompt closes, the profile stays
    EXPECT_FALSE(has_widget(app, 15001));
    EXPECT_FALSE(has_widget(app, 15003));
    for (std::uint32_t id : {15006u, 15007u, 15008u, 15009u})
        EXPECT_TRUE(has_widget(app, id)) << id;
    // The cursor mark follows the focus; a blank name cannot be kept.
    app.lobby->profile->name = "Ann";
    app.lobby->profile->description = "Rails";
    app.rebuild_ui();
    // The name has the focus when the profile opens, so only its label carries the mark.
    EXPECT_TRUE(label_with(app, "Ann_"));
    EXPECT_TRUE(label_with(app, "Rails"));
    app.lobby->profile->description_focused = true;
    app.lobby->profile->name = "  ";
    app.rebuild_ui();
    EXPECT_TRUE(label_with(app, "  "));
    EXPECT_TRUE(label_with(app, "Rails_"));
    EXPECT_FALSE(widget_of<ui::Button>(app.ui, 15006)->enabled);
    // Emptied first so that the check below sees only what this command asks for. The command
    // itself refuses a blank name: the profile stays open and no save is requested, whatever the
    // button's state.
    app.shell_requests.clear();
    multiplayer_menu_command(app, 15006);
    EXPECT_TRUE(app.lobby->profile);
    EXPECT_TRUE(app.shell_requests.empty());

    multiplayer_menu_command(app, 15007);
    // The panel returns only now, with both the prompt and the profile closed.
    EXPECT_TRUE(has_widget(app, 15001));
}

TEST(MpScreens, AGuestHasNoHostControlsAndTheRowsReadAsTheyShould) {
    fx::HubLobbyApps l;
    EXPECT_TRUE(label_with(l.host, "Multiplayer Lobby (Host)"));
    EXPECT_TRUE(label_with(l.guest, "Multiplayer Lobby (Guest)"));
    for (std::uint32_t id : {15016u, 15050u, 15051u, 15013u}) {
        EXPECT_TRUE(has_widget(l.host, id)) << id;
        EXPECT_FALSE(has_widget(l.guest, id)) << id;
    }
    // Unlike the buttons above, which a guest does not get at all, the difficulty presets are
    // shown to it disabled, so it can still read the host's choice.
    for (std::uint32_t id = 15020; id <= 15023; ++id) {
        EXPECT_TRUE(widget_of<ui::ToggleButton>(l.host.ui, id)->enabled);
        EXPECT_FALSE(widget_of<ui::ToggleButton>(l.guest.ui, id)->enabled);
    }
    EXPECT_TRUE(label_with(l.guest, "Waiting for host to start..."));
    EXPECT_FALSE(label_with(l.host, "Waiting for host to start..."));

    // Two blanks before the bracket of the local row; a guest's row ends in
    // one blank; a delay the session does not know reads "0 ms".
    EXPECT_TRUE(label_with(l.host, "host (Host)  [You]"));
    EXPECT_TRUE(label_with(l.host, "two (Guest) "));
    EXPECT_TRUE(label_with(l.guest, "two (Guest)  [You]"));
    EXPECT_TRUE(label_with(l.guest, "host (Host) "));
    // Counted because two rows read the same: the local one and the guest's, whose delay is not
    // known yet.
    std::size_t zero = 0;
    for (const std::string& text : label_texts(l.host.ui))
        zero += text == "0 ms";
    EXPECT_EQ(zero, 2u);
    // Links are keyed by the other end's seat: the host finds the guest under 2, the guest finds
    // the host under 1. The lambda is generic because the session is a variant.
    std::visit([](auto& s) { s.links[2].rtt_ms = 37; }, l.host.lobby->session);
    std::visit([](auto& s) { s.links[1].rtt_ms = 37; }, l.guest.lobby->session);
    for (App* app : {&l.host, &l.guest}) {
        app->rebuild_ui();
        EXPECT_TRUE(label_with(*app, "37 ms"));
        EXPECT_TRUE(label_with(*app, "0 ms"));  // the local row
    }
}

TEST(MpScreens, TheChatShowsTheNewestSixAndTheSystemInTheAccent) {
    fx::HubLobbyApps l;
    App& app = l.host;
    // Drops the line announcing the guest, so the log holds exactly the nine lines added here.
    app.lobby->chat.clear();
    for (int i = 1; i <= 9; ++i)
        app.lobby->chat.push_back({i == 9 ? "***" : "ann", "line " + std::to_string(i)});
    app.lobby->chat_line = "hi";
    app.rebuild_ui();
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(label_with(app, "ann:  line " + std::to_string(i)) != nullptr, i >= 4) << i;
    const ui::Label* system = label_with(app, "***:  line 9");
    ASSERT_TRUE(system);
    EXPECT_EQ(system->color, FRONT_END_HEADING);
    EXPECT_EQ(label_with(app, "ann:  line 8")->color, FRONT_END_TEXT);
    EXPECT_TRUE(label_with(app, "hi_"));
    EXPECT_TRUE(widget_of<ui::Button>(app.ui, 15015)->enabled);
    // Blanks and tabs alone count as an empty line, so there is nothing to send.
    app.lobby->chat_line = " \t ";
    app.rebuild_ui();
    EXPECT_FALSE(widget_of<ui::Button>(app.ui, 15015)->enabled);
}

TEST(MpScreens, TheHostsSettingsColumn) {
    fx::HubLobbyApps l;
    App& app = l.host;
    struct Case {
        std::uint64_t computers;
        DifficultyPreset difficulty;
        bool minus, plus;
        std::optional<std::uint32_t> selected;
    };
    // The first two rows sit on the limits 0 and 8, where one of the two buttons must be disabled.
    // Custom has no toggle among 15020 to 15023, hence no selected id.
    const Case cases[] = {
        {0, DifficultyPreset::Easy, false, true, 15020},
        {8, DifficultyPreset::Expert, true, false, 15023},
        {3, DifficultyPreset::Custom, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.computers);
        app.lobby->setup.computer_players = c.computers;
        app.lobby->setup.difficulty = c.difficulty;
        app.rebuild_ui();
        EXPECT_EQ(widget_of<ui::Button>(app.ui, 15051)->enabled, c.minus);
        EXPECT_EQ(widget_of<ui::Button>(app.ui, 15050)->enabled, c.plus);
        EXPECT_TRUE(label_with(app, "Extra Computers: " + std::to_string(c.computers)));
        // An empty optional equals no id, so in the Custom case each toggle must be unselected.
        for (std::uint32_t id = 15020; id <= 15023; ++id)
            EXPECT_EQ(widget_of<ui::ToggleButton>(app.ui, id)->selected, c.selected == id) << id;
    }
    app.lobby->setup.financial_model = ModelLevel::Expert;
    // An empty region is shown as USA.
    app.lobby->region.clear();
    app.rebuild_ui();
    EXPECT_TRUE(label_with(app, "Scenario: USA"));
    EXPECT_TRUE(label_with(app, "Financial: Expert"));
    EXPECT_TRUE(label_with(app, "Industrial: Basic"));
    app.lobby->region = "Europe";
    app.rebuild_ui();
    EXPECT_TRUE(label_with(app, "Scenario: Europe"));
}

TEST(MpScreens, StartWaitsForEverySeatsApproval) {
    fx::HubLobbyApps l;
    App& app = l.host;
    // Rebuilds before it reads, so the hints and labels checked after a call belong to the
    // approvals just set.
    const auto start = [&] {
        app.rebuild_ui();
        return widget_of<ui::Button>(app.ui, 15013)->enabled;
    };
    app.lobby->approvals.clear();
    EXPECT_FALSE(start());
    EXPECT_EQ(hint_of(app, 15013),
              "You can't start the game until all human players have approved of the game "
              "settings...");
    // Seat 2 has no entry here. It must block the start and draw the open mark, just as an entry
    // of false would.
    app.lobby->approvals = {{1, true}};
    EXPECT_FALSE(start());
    EXPECT_TRUE(label_with(app, "\u25cf"));
    EXPECT_TRUE(label_with(app, "\u25cb"));
    EXPECT_EQ(widget_of<ui::ToggleButton>(app.ui, 15012)->text, "Approved");
    app.lobby->approvals = {{1, true}, {2, false}};
    EXPECT_FALSE(start());
    app.lobby->approvals = {{1, true}, {2, true}};
    EXPECT_TRUE(start());
    // The hint explains the disabled button and goes away once the start is possible.
    EXPECT_FALSE(hint_of(app, 15013));
    app.lobby->approvals = {{1, false}, {2, true}};
    // Called only for its rebuild. The toggle then follows the host's own seat 1, not the approval
    // of seat 2.
    start();
    const auto* toggle = widget_of<ui::ToggleButton>(app.ui, 15012);
    EXPECT_EQ(toggle->text, "Approve");
    EXPECT_FALSE(toggle->selected);
    EXPECT_TRUE(toggle->enabled);
}

// Whether the node lies inside the box node.
bool inside(const ui::UiTree& tree, std::size_t node, std::size_t box) {
    // Climbs from the node to the root, whose parent is empty and ends the loop. A node counts as
    // inside itself.
    for (std::optional<std::size_t> at = node; at; at = tree.parents.at(*at))
        if (*at == box) return true;
    return false;
}

// The names of the players the laid-out roster shows, top to bottom, every
// player label of the screen checked to lie inside the roster's box.
std::vector<std::string> roster_rows(App& app) {
    // The rectangles read below are filled by the layout, so it has to run first on each new tree.
    app.ui.layout(app.window_width, app.window_height);
    std::vector<std::string> names;
    if (!app.lobby || !app.lobby->roster_node) return names;
    const ui::UiRect box = app.ui.rects.at(*app.lobby->roster_node);
    for (std::size_t i = 0; i < app.ui.nodes.size(); ++i) {
        const auto* l = std::get_if<ui::Label>(&app.ui.nodes[i].widget);
        // Keeps only the players' rows: a label must start with "Player" and also name a role,
        // which drops other texts beginning the same way.
        if (!l || !l->text.starts_with("Player")) continue;
        if (!l->text.contains("(Guest)") && !l->text.contains("(Host)")) continue;
        EXPECT_TRUE(inside(app.ui, i, *app.lobby->roster_node)) << l->text;
        const ui::UiRect r = app.ui.rects.at(i);
        // Half a unit of slack on the top, bottom and right edges allows for rounding in the
        // layout.
        EXPECT_TRUE(r.y >= box.y - 0.5f && r.y + r.h <= box.y + box.h + 0.5f && r.x >= box.x &&
                    r.x + r.w <= box.x + box.w + 0.5f)
            << l->text << " lies outside the roster's box";
        // Cuts the role off: "Player 2 (Guest) " becomes "Player 2".
        names.push_back(l->text.substr(0, l->text.find(" (")));
    }
    return names;
}

TEST(MpScreens, AFullRosterScrollsInsideItsBoxUnderTheWheel) {
    const Fixture f;
    App app = f.app();
    ASSERT_TRUE(app.open_menu_page("lobby-full"));
    app.rebuild_ui();
    EXPECT_EQ(roster_rows(app),
              (std::vector<std::string>{"Player", "Player 2", "Player 3", "Player 4"}));
    EXPECT_TRUE(label_with(app, "1-4 / 32"));
    // The wheel over the box moves the rows; past either end they stop.
    ASSERT_TRUE(app.lobby->roster_node);
    // Copied, because later layouts rewrite the rectangles. It is valid only since roster_rows has
    // laid the tree out.
    const ui::UiRect box = app.ui.rects.at(*app.lobby->roster_node);
    // Rectangles are in unscaled units and the cursor in window pixels: at a scale of 150, a
    // centre at 200 is pointed to at 300.
    const float k = static_cast<float>(app.ui.scale) / 100.0f;
    app.on_cursor_moved((box.x + box.w / 2) * k, (box.y + box.h / 2) * k);
    app.on_wheel(-1.0f);
    EXPECT_EQ(roster_rows(app),
              (std::vector<std::string>{"Player 2", "Player 3", "Player 4", "Player 5"}));
    EXPECT_TRUE(label_with(app, "2-5 / 32"));
    // Far more than the list holds: with 32 players and four rows the first row stops at 29.
    app.on_wheel(-100.0f);
    EXPECT_EQ(roster_rows(app),
              (std::vector<std::string>{"Player 29", "Player 30", "Player 31", "Player 32"}));
    EXPECT_TRUE(label_with(app, "29-32 / 32"));
    // The overshoot must not be stored. If it were, 101 steps down and 100 up would leave the list
    // one row down, at "Player 2".
    app.on_wheel(100.0f);
    EXPECT_EQ(roster_rows(app).front(), "Player");
    // The host's Kick on a row scrolled into view removes that row's player.
    app.on_wheel(-1.0f);
    // Kick ids count from zero over the whole list, not over the visible rows. With players 2 to 5
    // in view the last id is MP_KICK_FIRST + 4, for "Player 5", and the next player's button does
    // not exist.
    EXPECT_TRUE(has_widget(app, MP_KICK_FIRST + 4));
    EXPECT_FALSE(has_widget(app, MP_KICK_FIRST + 5));
}

}  // namespace
}  // namespace kelbo::game
