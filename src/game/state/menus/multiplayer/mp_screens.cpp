// The multiplayer menu (front-end screen 9) with its panel beside the main
// menu, and the lobby (screen 10): the host's settings column, the players
// with their approvals and delays, the approval toggle, the chat and the
// bottom bar. Everything is rebuilt from the App's lobby record.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/app/app.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/state/menus/front_end_draw.hpp"
#include "game/state/menus/menu_columns.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/menus/multiplayer/mp_screens.hpp"
#include "game/state/menus/new_game_settings.hpp"
#include "game/state/mp/mp.hpp"
#include "game/state/mp/mp_game.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t MP_CHAT = 0x80000000;
constexpr std::uint32_t MP_OWN_ROW = 0x60306030;
constexpr std::uint32_t MP_APPROVED = 0xff40e040;
constexpr std::uint32_t MP_NOT_APPROVED = 0xff4040e0;
// draw_chat shows at most this many lines, counted back from the newest; older lines stay in
// lobby.chat and are just not drawn.
constexpr std::size_t MP_CHAT_SHOWN = 6;

ui::Label mp_label(std::string text, std::uint8_t size_class, std::uint32_t color,
                   ui::TextAlign align = ui::TextAlign::Left) {
    return ui::Label{std::move(text), ui::text_style(size_class), color, false, align};
}

// Adds an unfilled panel and turns it into a stack by setting the layout fields on the node after
// insertion. The node reference is finished with before the index is returned, so no caller adds a
// child while it is held.
ui::NodeIndex mp_stack(ui::UiTree& tree, ui::NodeIndex parent, const ui::Placement& placement,
                       ui::ChildLayout layout, ui::StackAxis axis, float spacing, float padding) {
    const ui::NodeIndex stack =
        tree.add_child(parent, ui::Panel{{ui::PanelFillKind::None, 0}}, placement);
    ui::UiNode& node = tree.node(stack);
    node.layout = layout;
    node.axis = axis;
    node.spacing = spacing;
    node.padding = padding;
    return stack;
}

// What the screens read of the session.
struct LobbySeats {
    std::uint32_t local = 0;
    std::uint32_t host = 0;
    std::vector<net::PeerInfo> players;
};

// Flattens whichever session the lobby holds into one plain record. The generic lambda is compiled
// for every alternative of the variant, so each session type must offer local_id, host_id and
// peers. The peer list is copied, so the drawing works from one snapshot throughout.
LobbySeats lobby_seats(const MpLobby& lobby) {
    return std::visit(
        [](const auto& s) {
            return LobbySeats{s.local_id, s.host_id, s.peers};
        },
        lobby.session);
}

// A seat with no entry counts as not approved. The lookup uses find because the lobby is const and
// drawing must not add entries to the map.
bool approved(const MpLobby& lobby, std::uint32_t seat) {
    const auto found = lobby.approvals.find(seat);
    return found != lobby.approvals.end() && found->second;
}

void draw_mp_panel(FrontEndCanvas& c) {
    const Lang& lang = c.app.lang;
    const float s = c.scale.s;
    // The panel moves right with the window's width but stays between 160 and 280 units. At s = 1
    // a width of 1280 gives 204.8 + 32 = 236.8, while 1920 gives 339.2 and is held at 280.
    const float x = std::clamp(0.16f * c.scale.w + 32 * s, 160 * s, 280 * s);
    const ui::NodeIndex panel =
        c.tree.add_child(c.root, ui::Panel{{ui::PanelFillKind::Frame, 0}},
                         mp_place(x, std::min(0.46f * c.scale.h, c.scale.t), 272 * s, 300 * s));
    c.tree.add_child(
        panel,
        mp_label(lng_text(lang, 1676, "Multi Player"), 3, FRONT_END_HEADING, ui::TextAlign::Centre),
        mp_place(0, 14 * s, 272 * s, 26 * s));
    // Four buttons of 42 with three gaps of 10 take 198 of the 208 units, so a fifth entry needs a
    // taller column and panel.
    const ui::NodeIndex column =
        mp_stack(c.tree, panel, mp_place(16 * s, 50 * s, 240 * s, 208 * s),
                 ui::ChildLayout::StackStart, ui::StackAxis::Column, 10 * s, 0);
    struct Entry {
        const char* text;
        std::uint32_t shortcut;
        std::uint32_t id;
        std::uint32_t hint;
        const char* fallback;
    };
    static constexpr Entry entries[] = {
        {"Host Game", 'h', 15001, 1714, "Host a game that other players can join."},
        {"Connect (IP:port)", 'c', 15002, 1708,
         "Join a multi-player game hosted on another computer."},
        {"Change Character", ui::kNoShortcut, 15005, 2912,
         "Change your name, description, and/or portrait"},
        {"Back", 'b', 12, 454, "Cancel"},
    };
    for (const Entry& e : entries) {
        const ui::NodeIndex button = c.tree.add_child(
            column, ui::Button{tr(lang, e.text), e.shortcut, ui::text_style(2), e.id, true},
            mp_place(0, 0, 240 * s, 42 * s));
        // A hint is tied to its button by node index, so it can only be recorded once add_child
        // has returned that index.
        c.nodes.hints.emplace_back(button, lng_text(lang, e.hint, e.fallback));
    }
}

struct Column {
    ui::NodeIndex panel;
    float cw, ch, s;
};

// Host and guest see the same values in the same places. A guest gets no map button, disabled
// difficulty toggles and no - and + buttons, so each control that changes the setup depends on the
// host flag.
void draw_settings_column(FrontEndCanvas& c, const MpLobby& lobby, const Column& col, bool host) {
    ui::UiTree& tree = c.tree;
    const float s = col.s, cw = col.cw;
    const float w = cw - 24 * s;
    const NewGameSettings& setup = lobby.setup;
    // An empty region is shown as "USA"; the lobby record itself stays empty.
    tree.add_child(
        col.panel,
        mp_label("Scenario: " + (lobby.region.empty() ? std::string("USA") : lobby.region), 3,
                 FRONT_END_HEADING),
        mp_place(12 * s, 10 * s, w, 22 * s));
    if (host) {
        const ui::NodeIndex choose = tree.add_child(
            col.panel,
            ui::Button{"Choose Map / Save...", ui::kNoShortcut, ui::text_style(2), 15016, true},
            mp_place(12 * s, 34 * s, w, 26 * s));
        c.nodes.hints.emplace_back(choose, "Select a scenario map or saved game");
    }
    tree.add_child(col.panel, mp_label("Difficulty Level:", 2, FRONT_END_TEXT),
                   mp_place(12 * s, 68 * s, w, 18 * s));
    const ui::NodeIndex row = mp_stack(tree, col.panel, mp_place(12 * s, 88 * s, w, 26 * s),
                                       ui::ChildLayout::StackStart, ui::StackAxis::Row, 4 * s, 0);
    static constexpr const char* levels[] = {"Easy", "Med", "Hard", "Exp"};
    // The index does double duty: it is added to 15020 to make the widget ids 15020 to 15023, and
    // it is compared with the numeric value of the difficulty. The labels must therefore stay in
    // the enum's order. A difficulty outside 0 to 3 lights none of the four.
    for (std::uint8_t i = 0; i < 4; ++i)
        tree.add_child(row,
                       ui::ToggleButton{levels[i], ui::text_style(2), 15020u + i,
                                        static_cast<std::uint8_t>(setup.difficulty) == i, host},
                       mp_place(0, 0, 48 * s, 24 * s));
    tree.add_child(col.panel,
                   mp_label("Financial: " + std::string(model_level_name(setup.financial_model)), 2,
                            FRONT_END_TEXT),
                   mp_place(12 * s, 124 * s, w, 18 * s));
    tree.add_child(col.panel,
                   mp_label("Industrial: " + std::string(model_level_name(setup.industrial_model)),
                            2, FRONT_END_TEXT),
                   mp_place(12 * s, 146 * s, w, 18 * s));
    tree.add_child(
        col.panel,
        mp_label("Extra Computers: " + std::to_string(setup.computer_players), 2, FRONT_END_TEXT),
        mp_place(12 * s, 172 * s, 160 * s, 22 * s));
    // Only the host's two count buttons follow, so anything a guest should also see has to be
    // added above this return.
    if (!host) return;
    const ui::NodeIndex counts =
        mp_stack(tree, col.panel, mp_place(cw - 70 * s, 168 * s, 60 * s, 24 * s),
                 ui::ChildLayout::StackStart, ui::StackAxis::Row, 4 * s, 0);
    // The - button is disabled at 0 and the + button at 8, which keeps the count in that range
    // from this screen. The 8 is the same limit as MAX_ADDED_COMPUTER_PLAYERS and has to change
    // with it.
    tree.add_child(
        counts,
        ui::Button{"-", ui::kNoShortcut, ui::text_style(2), 15051, setup.computer_players > 0},
        mp_place(0, 0, 24 * s, 22 * s));
    tree.add_child(
        counts,
        ui::Button{"+", ui::kNoShortcut, ui::text_style(2), 15050, setup.computer_players < 8},
        mp_place(0, 0, 24 * s, 22 * s));
}

// Draws one player. The index is the position in the whole of seats.players, not the row on
// screen, because the Kick id is built from it; with a scrolled roster the two differ.
void draw_player_row(ui::UiTree& tree, ui::NodeIndex rows, const MpLobby& lobby,
                     const LobbySeats& seats, std::size_t index, float cw, float s) {
    const net::PeerInfo& player = seats.players[index];
    // The host removes any other player with the row's own button.
    const bool kick = seats.local == seats.host && player.id != seats.local && index < MP_KICK_ROWS;
    // The width is zero without a Kick button, so the name and the delay take up the space. With
    // cw = 400 and s = 1 the delay starts at 310 without the button and at 256 with it, ending at
    // 316 just before the button at 318.
    const float kick_w = kick ? 54 * s : 0;
    const bool local = player.id == seats.local;
    const ui::NodeIndex row = tree.add_child(
        rows,
        ui::Panel{local ? ui::PanelFill{ui::PanelFillKind::Overlay, MP_OWN_ROW} : ui::PanelFill{}},
        mp_place(0, 0, cw - 24 * s, 22 * s));
    // The approval shows twice, as a filled or hollow circle and as a colour, so the two states
    // differ even where the colours are hard to tell apart.
    const bool yes = approved(lobby, player.id);
    tree.add_child(row, mp_label(yes ? "\u25cf" : "\u25cb", 2, yes ? MP_APPROVED : MP_NOT_APPROVED),
                   mp_place(4 * s, s, 16 * s, 20 * s));
    std::string name = player.name + " " + (player.id == seats.host ? "(Host)" : "(Guest)") + " ";
    if (local) name += " [You]";
    tree.add_child(row, mp_label(std::move(name), 2, local ? FRONT_END_HEADING : FRONT_END_TEXT),
                   mp_place(24 * s, s, cw - 110 * s - kick_w, 20 * s));
    // The local player's delay is a fixed 0; the session is asked only about the others.
    const std::uint32_t delay = local ? 0 : mp_peer_rtt(lobby.session, player.id);
    tree.add_child(
        row, mp_label(std::to_string(delay) + " ms", 2, FRONT_END_SECONDARY, ui::TextAlign::Right),
        mp_place(cw - 90 * s - kick_w, s, 60 * s, 20 * s));
    // The id carries the player's index rather than the player's own id, so whatever handles the
    // click has to resolve it against the same order of peers.
    if (kick)
        tree.add_child(row,
                       ui::Button{"Kick", ui::kNoShortcut, ui::text_style(2),
                                  MP_KICK_FIRST + static_cast<std::uint32_t>(index), true},
                       mp_place(cw - 24 * s - kick_w - 4 * s, s, kick_w, 20 * s));
}

void draw_chat(FrontEndCanvas& c, const MpLobby& lobby, const Column& col) {
    ui::UiTree& tree = c.tree;
    const float s = col.s, cw = col.cw, ch = col.ch;
    // The chat area begins under the approval toggle and stops 6 units above the input line. With
    // ch = 500 and s = 1 it is 264 tall and runs from 196 to 460, and the input line runs from 466
    // to 492.
    const ui::NodeIndex area =
        tree.add_child(col.panel, ui::Panel{{ui::PanelFillKind::Solid, MP_CHAT}},
                       mp_place(12 * s, 196 * s, cw - 24 * s, ch - 236 * s));
    const ui::NodeIndex lines = tree.add_child(area, ui::Panel{{ui::PanelFillKind::None, 0}},
                                               {0, 0, 0, 0, ui::Anchor::Fill});
    ui::UiNode& stack = tree.node(lines);
    stack.layout = ui::ChildLayout::StackStart;
    stack.axis = ui::StackAxis::Column;
    stack.spacing = 2 * s;
    stack.padding = 4 * s;
    const std::size_t first = lobby.chat.size() - std::min(lobby.chat.size(), MP_CHAT_SHOWN);
    for (std::size_t i = first; i < lobby.chat.size(); ++i) {
        const LobbyChatLine& line = lobby.chat[i];
        tree.add_child(lines,
                       mp_label(line.sender + ":  " + line.text, 2,
                                line.sender == "***" ? FRONT_END_HEADING : FRONT_END_TEXT),
                       mp_place(0, 0, cw - 32 * s, 16 * s));
    }
    // The input line is a panel with a label, not an editing widget. It shows lobby.chat_line as
    // it stands at this draw, and the trailing underscore is added for display only and is not
    // part of the text.
    const ui::NodeIndex input =
        tree.add_child(col.panel, ui::Panel{{ui::PanelFillKind::Solid, MP_FIELD_FILL}},
                       mp_place(12 * s, ch - 34 * s, cw - 84 * s, 26 * s));
    tree.add_child(input, mp_label(lobby.chat_line + "_", 2, FRONT_END_TEXT),
                   mp_place(6 * s, 3 * s, cw - 96 * s, 20 * s));
    // Send is enabled only if something is left after trimming, so a line of spaces cannot be sent
    // with the button.
    tree.add_child(
        col.panel,
        ui::Button{lng_text(c.app.lang, 1724, "Send"), ui::kNoShortcut, ui::text_style(2),
                   MP_LOBBY_SEND_ID, !trim_white_space(lobby.chat_line).empty()},
        mp_place(cw - 66 * s, ch - 34 * s, 54 * s, 26 * s));
}

void draw_players_column(FrontEndCanvas& c, const MpLobby& lobby, const Column& col,
                         const LobbySeats& seats) {
    const Lang& lang = c.app.lang;
    ui::UiTree& tree = c.tree;
    const float s = col.s, cw = col.cw;
    tree.add_child(col.panel, mp_label(lng_text(lang, 1726, "Players"), 3, FRONT_END_HEADING),
                   mp_place(12 * s, 10 * s, cw - 24 * s, 22 * s));
    // The box holds LOBBY_ROSTER_ROWS rows of 22 units 4 apart; a longer
    // roster scrolls inside it.
    const ui::NodeIndex rows =
        mp_stack(tree, col.panel, mp_place(12 * s, 34 * s, cw - 24 * s, 120 * s),
                 ui::ChildLayout::StackStart, ui::StackAxis::Column, 4 * s, 0);
    // The lobby parameter is const, so the write goes through the App's own pointer. The index
    // belongs to the tree being built now and has to be stored again on each draw.
    if (c.app.lobby) c.app.lobby->roster_node = rows;
    const std::size_t first = lobby_roster_first(lobby);
    const std::size_t end = std::min(seats.players.size(), first + LOBBY_ROSTER_ROWS);
    for (std::size_t index = first; index < end; ++index)
        draw_player_row(tree, rows, lobby, seats, index, cw, s);
    // The counter shares the title's line, right-aligned against the left-aligned title. first is
    // zero-based and end is exclusive, so first + 1 and end are the positions of the first and
    // last players shown; first = 2 starts the text with "3-".
    if (seats.players.size() > LOBBY_ROSTER_ROWS)
        tree.add_child(col.panel,
                       mp_label(std::to_string(first + 1) + "-" + std::to_string(end) + " / " +
                                    std::to_string(seats.players.size()),
                                2, FRONT_END_SECONDARY, ui::TextAlign::Right),
                       mp_place(12 * s, 10 * s, cw - 24 * s, 22 * s));
    // One flag picks both the toggle's label and its pressed state, so they cannot disagree. The
    // toggle is enabled for every seat, the host's included.
    const bool mine = approved(lobby, seats.local);
    const ui::NodeIndex toggle =
        tree.add_child(col.panel,
                       ui::ToggleButton{tr(lang, mine ? "Approved" : "Approve"), ui::text_style(2),
                                        15012, mine, true},
                       mp_place(12 * s, 160 * s, cw - 24 * s, 28 * s));
    c.nodes.hints.emplace_back(
        toggle, lng_text(lang, 2221, "Click to toggle your approval of the game settings."));
    draw_chat(c, lobby, col);
}

// The children are stacked in the order they are added. At s = 1 the guest's row is the wider one,
// 220 + 160 + 140 and two gaps of 24, or 568 units, and it fits the 608 left by the narrowest
// panel of 640.
void draw_bottom_bar(FrontEndCanvas& c, const MpLobby& lobby, ui::NodeIndex panel, float w, float h,
                     bool host) {
    const Lang& lang = c.app.lang;
    const float s = c.scale.s;
    const ui::NodeIndex bar =
        mp_stack(c.tree, panel, mp_place(16 * s, h - 54 * s, w - 32 * s, 40 * s),
                 ui::ChildLayout::StackCentred, ui::StackAxis::Row, 24 * s, 0);
    if (host) {
        const bool seated = mp_lobby_seats_all(lobby);
        const bool ready = mp_all_approved(lobby);
        const ui::NodeIndex start = c.tree.add_child(
            bar, ui::Button{tr(lang, "Start Game"), 's', ui::text_style(3), 15013, ready && seated},
            mp_place(0, 0, 160 * s, 36 * s));
        // Only one reason is given, and a lack of seats comes before missing approvals. The room
        // is dereferenced here, which relies on mp_lobby_seats_all returning false only when the
        // lobby holds a room.
        if (!seated)
            c.nodes.hints.emplace_back(start, mp_room_text(*lobby.room));
        else if (!ready)
            c.nodes.hints.emplace_back(
                start, lng_text(lang, 2216,
                                "You can't start the game until all human players have approved "
                                "of the game settings..."));
    } else {
        c.tree.add_child(bar,
                         mp_label(tr(lang, "Waiting for host to start..."), 2, FRONT_END_SECONDARY,
                                  ui::TextAlign::Centre),
                         mp_place(0, 0, 220 * s, 36 * s));
    }
    c.tree.add_child(
        bar,
        ui::Button{tr(lang, "Change Character"), ui::kNoShortcut, ui::text_style(2), 15005, true},
        mp_place(0, 0, 160 * s, 36 * s));
    c.tree.add_child(bar, ui::Button{tr(lang, "Leave Lobby"), 'l', ui::text_style(2), 15014, true},
                     mp_place(0, 0, 140 * s, 36 * s));
}

}  // namespace

// Picks one of three views. An open connect prompt comes first, with the profile editor added
// after it so that it lies on top; then the profile editor alone; otherwise the main panel, also
// when there is no lobby. The panel is not drawn beneath either dialog.
void draw_multiplayer_menu(FrontEndCanvas& c) {
    const float s = c.scale.s;
    MpLobby* lobby = c.app.lobby.get();
    if (lobby && lobby->connect_open) {
        draw_connect_prompt(c, *lobby);
        if (lobby->profile)
            draw_character_profile(c.app, c.tree, c.scale.w, c.scale.h, s, *lobby->profile);
        return;
    }
    if (lobby && lobby->profile) {
        draw_character_profile(c.app, c.tree, c.scale.w, c.scale.h, s, *lobby->profile);
        return;
    }
    draw_mp_panel(c);
}

// Takes the seats once, works out the panel's size, then fills it from the top down: title,
// status, the two columns and the bottom bar. Without a lobby nothing is drawn.
void draw_multiplayer_lobby(FrontEndCanvas& c) {
    const MpLobby* lobby = c.app.lobby.get();
    if (!lobby) return;
    const Lang& lang = c.app.lang;
    const float s = c.scale.s;
    const LobbySeats seats = lobby_seats(*lobby);
    // Ids that are both still 0, as LobbySeats starts them, would compare equal; the first test
    // keeps that from passing as hosting.
    const bool host = seats.local != 0 && seats.local == seats.host;
    const float w = std::clamp(c.scale.w - 40 * s, 640 * s, 980 * s);
    // Centred, the panel covered the frame's Options button in every common
    // window; it starts below the button and gives up height to do so.
    const float wanted_h = std::clamp(c.scale.h - 40 * s, 480 * s, 700 * s);
    // The larger of the centred position and the line under the Options button wins, and the
    // height then shrinks to leave 8 units below. At s = 1 in a window 720 high, a button ending
    // at 52 moves y from 20 to 60 and limits the height to 652 instead of 680.
    const float y = std::max((c.scale.h - wanted_h) / 2, front_end_options_bottom(s) + 8 * s);
    const float h = front_end_extent(std::min(wanted_h, c.scale.h - y - 8 * s));
    const ui::NodeIndex panel = c.tree.add_child(c.root, ui::Panel{{ui::PanelFillKind::Frame, 0}},
                                                 mp_place((c.scale.w - w) / 2, y, w, h));
    c.tree.add_child(
        panel,
        mp_label(tr(lang, "Multiplayer Lobby") + " (" + tr(lang, host ? "Host" : "Guest") + ")", 3,
                 FRONT_END_HEADING, ui::TextAlign::Centre),
        mp_place(0, 12 * s, w, 26 * s));
    // The host reads why Start Game stays disabled when the map is too small
    // for the lobby.
    std::optional<std::string> status = lobby->status;
    // A status already set by the lobby takes precedence; the room text only fills an empty one.
    // The variable is a copy, so the lobby's own status is unchanged.
    if (!status && host && !mp_lobby_seats_all(*lobby)) status = mp_room_text(*lobby->room);
    if (status)
        c.tree.add_child(panel, mp_label(*status, 2, FRONT_END_HEADING, ui::TextAlign::Centre),
                         mp_place(0, 36 * s, w, 18 * s));
    // Two columns and three gaps of 16 make up the width: w = 980 at s = 1 gives 466 each, at 16
    // and at 498. The height leaves 56 above for the title and status and 70 below for the bottom
    // bar.
    const float cw = (w - 48 * s) / 2;
    const float ch = h - 56 * s - 70 * s;
    const ui::NodeIndex settings =
        c.tree.add_child(panel, ui::Panel{{ui::PanelFillKind::Solid, MP_FIELD_FILL}},
                         mp_place(16 * s, 56 * s, cw, ch));
    draw_settings_column(c, *lobby, {settings, cw, ch, s}, host);
    const ui::NodeIndex players =
        c.tree.add_child(panel, ui::Panel{{ui::PanelFillKind::Solid, MP_FIELD_FILL}},
                         mp_place(16 * s + cw + 16 * s, 56 * s, cw, ch));
    draw_players_column(c, *lobby, {players, cw, ch, s}, seats);
    draw_bottom_bar(c, *lobby, panel, w, h, host);
    // Added last so that the editor lies over the finished lobby, which unlike the menu's panel is
    // still drawn beneath it.
    if (lobby->profile)
        draw_character_profile(c.app, c.tree, c.scale.w, c.scale.h, s, *lobby->profile);
}

}  // namespace kelbo::game
