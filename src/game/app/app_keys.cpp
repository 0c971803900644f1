// Every key goes to the first owner that takes it: the intro video, the
// Options window, the Save/Load browser, the chat line, the key bindings,
// the front end, the editor, the name dialogs and the in-game hotkeys.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/dispatch/app_dispatch.hpp"
#include "game/options/options_actions.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/lang.hpp"
#include "game/settings/text_input.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/dialogs/notices/record_setter.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/mainwin/view_camera.hpp"
#include "game/state/mainwin/view_moves.hpp"
#include "game/state/menus/credits.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/mp/mp.hpp"
#include "game/state/mp/mp_game.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/reports_ui/reports_ui.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/state/video/video.hpp"
#include "game/view/key_pan.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"
#include "ui/scale.hpp"

namespace kelbo::game {
namespace {

// The text limits in this group count bytes, not characters, so a line of letters that take
// several bytes in UTF-8 holds fewer of them.
constexpr std::size_t CHAT_LINE_BYTES = 900;
constexpr std::uint8_t MENU_SETUP = 3;
constexpr std::size_t CONNECT_ADDRESS_BYTES = 40;
constexpr std::size_t PROFILE_NAME_BYTES = 30;
constexpr std::size_t PROFILE_DESCRIPTION_BYTES = 250;
constexpr std::size_t LOBBY_CHAT_BYTES = 200;
// The modulus of the portrait choice, which runs from 0 to 40.
constexpr std::uint8_t PORTRAITS = 41;

bool is_enter(KeyCode key) {
    return key == KeyCode::Enter || key == KeyCode::NumpadEnter;
}

void ui_key(App& app, ui::UiKey key) {
    app.ui_input(ui::input::Key{key});
}

// Backspace acts on repeats too, so holding it keeps deleting. Accept, delete and close need a
// fresh press, so a held key cannot run them twice. Text comes last and is ignored while Ctrl is
// held, which keeps a Ctrl combination from typing its letter.
void saves_browser_key(App& app, KeyCode key, bool repeat, const std::optional<std::string>& text) {
    if (key == KeyCode::Backspace) {
        saves_browser_backspace(app);
    } else if (is_enter(key) && !repeat) {
        saves_browser_accept(app);
    } else if (key == KeyCode::Delete && !repeat) {
        saves_browser_delete(app);
    } else if (key == KeyCode::Escape && !repeat) {
        close_saves_browser(app);
    } else if (const auto nav = navigation_key(app, key)) {
        ui_key(app, *nav);
    } else if (text && !app.ctrl_held) {
        saves_browser_type(app, *text);
    }
}

// The in-game chat line of a network game; true when the key was taken.
bool chat_key(App& app, GameSession& g, KeyCode key, const std::optional<std::string>& text) {
    // The caller has to make sure that g.mp is set; on_key tests it before the call.
    MpGame& mp = *g.mp;
    if (!mp.chat_open) {
        // A dialog on top keeps its own letters and Enter, so the chat opens
        // only over the bare map.
        if (!g.dialogs.empty() || (key != KeyCode::KeyT && !is_enter(key) && key != KeyCode::Tab))
            return false;
        // The opening key is consumed here and its text is dropped, so pressing T opens an empty
        // line rather than one that begins with "t".
        mp.chat_open = true;
        mp.chat_line.clear();
        app.rebuild_ui();
        return true;
    }
    if (key == KeyCode::Backspace) {
        remove_last_char(mp.chat_line);
    } else if (is_enter(key)) {
        // The exchange takes the text and empties the line in one step, so the next opening starts
        // clean whether or not anything is sent. A line of nothing but white space is not sent,
        // yet Enter still closes the chat.
        const std::string line = std::exchange(mp.chat_line, {});
        if (!trim_white_space(line).empty()) {
            // The player's own line is pushed locally as well, even when there is no session to
            // send it to.
            if (mp.session) mp_send_chat(*mp.session, line);
            mp_push_chat_line(mp, app.config.network.player_name, line);
        }
        mp.chat_open = false;
    } else if (key == KeyCode::Escape) {
        mp.chat_open = false;
        mp.chat_line.clear();
    } else if (text) {
        append_within_bytes(mp.chat_line, *text, CHAT_LINE_BYTES);
    } else {
        // A key without text that the chat has no use for is handed back, so on_key can still
        // offer it to the bindings and the game while the chat is open.
        return false;
    }
    app.rebuild_ui();
    return true;
}

// The text lines of the front end's multiplayer object; true when the key was
// taken. None of them looks at repeats.
bool lobby_key(App& app, MpLobby& lobby, KeyCode key, const std::optional<std::string>& text) {
    // The owners are tried from the top down: the connect prompt, the profile editor, then the
    // lobby's chat line.
    if (lobby.connect_open) {
        bool taken = true;
        if (key == KeyCode::Backspace)
            remove_last_char(lobby.connect_address);
        else if (is_enter(key)) {
            // An empty address leaves the prompt open, but Enter still counts as taken. The call
            // gets its own copy of the address because a join through join_tcp_lobby replaces
            // app.lobby, which owns this string; for the same reason nothing after the call reads
            // the lobby.
            if (!lobby.connect_address.empty()) join_game(app, std::string(lobby.connect_address));
        } else if (key == KeyCode::Escape)
            lobby.connect_open = false;
        else if (text)
            append_within_bytes(lobby.connect_address, *text, CONNECT_ADDRESS_BYTES);
        else
            taken = false;
        if (taken) {
            app.rebuild_ui();
            return true;
        }
        // A key the prompt refused may still serve an open profile editor, for example Tab.
        // Without one the function stops here, so the chat line behind the prompt gets nothing.
        if (!lobby.profile) return false;
    }
    if (lobby.profile) {
        ProfileEditor& p = *lobby.profile;
        // The reference is bound to the field that has the focus when the key arrives. Tab changes
        // the flag further down, so the new field receives text from the next key on.
        std::string& field = p.description_focused ? p.description : p.name;
        if (key == KeyCode::Backspace) {
            remove_last_char(field);
        } else if (is_enter(key)) {
            keep_character_profile(app);
        } else if (key == KeyCode::Escape) {
            drop_character_profile(app);
        } else if (key == KeyCode::Tab) {
            p.description_focused = !p.description_focused;
        } else if (key == KeyCode::ArrowLeft) {
            // Adding PORTRAITS before the subtraction keeps the remainder from going negative:
            // from 0 this gives 40 % 41 = 40. To the right, 40 + 1 = 41 wraps to 0.
            p.portrait = static_cast<std::uint8_t>((p.portrait + PORTRAITS - 1) % PORTRAITS);
        } else if (key == KeyCode::ArrowRight) {
            p.portrait = static_cast<std::uint8_t>((p.portrait + 1) % PORTRAITS);
        } else if (text) {
            append_within_bytes(
                field, *text,
                p.description_focused ? PROFILE_DESCRIPTION_BYTES : PROFILE_NAME_BYTES);
        } else {
            return false;
        }
        app.rebuild_ui();
        return true;
    }
    // Escape has no branch of its own here. When it brings no text it is handed back, and with no
    // game open it can reach front_end_back, which leaves the lobby.
    if (key == KeyCode::Backspace) {
        remove_last_char(lobby.chat_line);
    } else if (is_enter(key)) {
        send_lobby_chat(app);
    } else if (text) {
        append_within_bytes(lobby.chat_line, *text, LOBBY_CHAT_BYTES);
    } else {
        return false;
    }
    app.rebuild_ui();
    return true;
}

// The bindings that act on every screen; true when one fired.
bool global_binding(App& app, KeyCode key, bool repeat) {
    const bool ctrl = app.ctrl_held;
    const auto bound = [&](KeyAction a) { return app.key_map.matches(a, key, ctrl); };
    // The two scale bindings are tested before the repeat check, so a held key goes on changing
    // the scale.
    if (bound(KeyAction::UiScaleUp)) {
        step_ui_scale(app, 1);
        return true;
    }
    if (bound(KeyAction::UiScaleDown)) {
        step_ui_scale(app, -1);
        return true;
    }
    // The bindings below toggle something, open a window or skip a track, so a held key must not
    // fire them again. The repeat is reported as not taken and goes on to the later owners.
    if (repeat) return false;
    if (bound(KeyAction::Mute)) {
        toggle_mute(app);
    } else if (bound(KeyAction::NextTrack)) {
        app.audio_requests.push_back(AudioRequest::next_track());
    } else if (bound(KeyAction::Fullscreen)) {
        toggle_fullscreen(app);
    } else if (bound(KeyAction::Options)) {
        open_options(app);
    } else if (bound(KeyAction::QuickLoad)) {
        quick_load(app);
    } else if (bound(KeyAction::LoadDialog)) {
        open_saves_browser(app, true);
    } else {
        return false;
    }
    return true;
}

// The key is translated to one UI key, k, which is sent at the end. Enter, Space and the
// navigation keys are tried before Escape and text; when nothing matches, k stays empty and the
// key has no effect.
void front_end_key(App& app, KeyCode key, bool repeat, const std::optional<std::string>& text) {
    if (credits_key(app, key)) return;
    std::optional<ui::UiKey> k;
    if (is_enter(key))
        k = ui::NamedKey::Enter;
    else if (key == KeyCode::Space)
        k = ui::NamedKey::Space;
    else if (const auto nav = navigation_key(app, key))
        k = *nav;
    else if (key == KeyCode::Escape && !repeat) {
        app.front_end_back();
        return;
    } else {
        // A shortcut is a single character, so the first character of the text is used and the
        // rest ignored. The text has to be decoded first because one character may take several
        // bytes.
        std::optional<char32_t> first;
        if (text) {
            const std::u32string chars = utf8_decode(*text);
            if (!chars.empty()) first = chars.front();
        }
        if (const auto c = shortcut_char(first, app.ctrl_held)) k = *c;
    }
    if (k) ui_key(app, *k);
}

// The keys of the Reports dialog on top; true when taken.
bool reports_key(App& app, ReportsDialog& d, KeyCode key) {
    const auto page_of = [](KeyCode k) -> std::optional<std::uint64_t> {
        switch (k) {
            case KeyCode::Digit1:
            case KeyCode::Numpad1:
                return REPORTS_PAGE_CHARTS;
            case KeyCode::Digit2:
            case KeyCode::Numpad2:
                return REPORTS_PAGE_INCOME;
            case KeyCode::Digit3:
            case KeyCode::Numpad3:
                return REPORTS_PAGE_RANKINGS;
            default:
                return std::nullopt;
        }
    };
    if (const auto page = page_of(key)) {
        d.page = *page;
        // The status line belongs to the page being left, so it is cleared together with the
        // switch.
        d.status_line.reset();
        app.rebuild_ui();
        return true;
    }
    if (key == KeyCode::PageDown || key == KeyCode::PageUp) {
        reports_page_scroll(app, key == KeyCode::PageDown ? 1 : -1, true);
        return true;
    }
    const bool arrow_lr = key == KeyCode::ArrowRight || key == KeyCode::ArrowLeft;
    // The value is -1 for every key but the right arrow, so it means something only where arrow_lr
    // is true.
    const std::int32_t lr = key == KeyCode::ArrowRight ? 1 : -1;
    if (arrow_lr && d.page == REPORTS_PAGE_CHARTS) {
        reports_chart_step(app, lr);
        return true;
    }
    if (arrow_lr && d.page == REPORTS_PAGE_INCOME) {
        reports_chart_now(app, lr);
        return true;
    }
    // The arrows up and down and Enter work on the rows of the rankings; the pages before it hand
    // them back.
    if (d.page < REPORTS_PAGE_RANKINGS) return false;
    if (key == KeyCode::ArrowDown || key == KeyCode::ArrowUp) {
        const std::uint64_t count = reports_row_count(app, d.rankings_table);
        // An empty table takes the arrow without doing anything. This also protects the code
        // below, where count - 1 on an unsigned zero would wrap to a huge row.
        if (count == 0) return true;
        std::uint64_t row = 0;
        if (d.selected_row) {
            const std::uint64_t s = *d.selected_row;
            // The row is held within 0 and count - 1 without subtracting from zero. With 5 rows,
            // Down from row 4 stays at 4 and Up from row 0 stays at 0. A selection past the end,
            // say 9, comes back to row 4 in either direction. With no selection, both arrows
            // choose row 0.
            row = key == KeyCode::ArrowDown ? (s >= count - 1 ? count - 1 : s + 1)
                                            : (s == 0 ? 0 : std::min(s - 1, count - 1));
        }
        reports_scroll_to_row(app, row, reports_visible_rows(app));
        reports_move_selection(app, row);
        return true;
    }
    if (is_enter(key)) {
        reports_open_row(app);
        return true;
    }
    return false;
}

// Returns the position in the array as the tab number for toggle_info_tab, so the order of the
// actions must match the numbering of the tabs. When one key is bound to two tabs, the earlier one
// wins. The match is made without Ctrl.
std::optional<std::uint8_t> info_tab_bound(const App& app, KeyCode key) {
    constexpr std::array<KeyAction, 6> tabs = {KeyAction::Finance, KeyAction::Stock,
                                               KeyAction::Trains,  KeyAction::Stations,
                                               KeyAction::Cities,  KeyAction::Industries};
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (app.key_map.matches(tabs[i], key, false)) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

// The keys of an open information panel; true when taken.
bool info_panel_key(App& app, KeyCode key) {
    // The tab bindings come before the fixed keys, so a tab bound to one of the keys below takes
    // it away from scrolling or stepping.
    if (const auto tab = info_tab_bound(app, key)) {
        toggle_info_tab(app, *tab);
        return true;
    }
    const auto scroll = [&](std::int64_t delta) { scroll_info_panel(app, delta); };
    switch (key) {
        case KeyCode::Backspace:
            info_back(app);
            return true;
        case KeyCode::End:
            // End and Home use the same relative scroll as the page keys, with steps of about a
            // billion instead of ten.
            scroll(0x3FFFFFFF);
            return true;
        case KeyCode::Home:
            scroll(-0x40000000);
            return true;
        case KeyCode::PageDown:
            scroll(10);
            return true;
        case KeyCode::PageUp:
            scroll(-10);
            return true;
        case KeyCode::ArrowLeft:
        case KeyCode::ArrowRight:
            info_step(app, key == KeyCode::ArrowLeft ? -1 : 1);
            return true;
        case KeyCode::Escape:
            close_info_panel(app);
            return true;
        default:
            return false;
    }
}

// Runs the first binding that matches the key together with the Ctrl state, so a key bound to two
// actions runs the earlier one in this chain. A key without a binding does nothing.
void common_action(App& app, GameSession& g, KeyCode key, bool ctrl,
                   const render::Camera& reframe) {
    const auto bound = [&](KeyAction a) { return app.key_map.matches(a, key, ctrl); };
    if (bound(KeyAction::Undo)) {
        // A network game refuses undo outright, as does a world without a stored state to return
        // to. When undo() itself fails, no message is shown.
        if (g.mp || !g.world.undo_sim) {
            set_build_message(app, tr(app.lang, "Nothing to undo."), BUILD_REFUSAL);
        } else if (g.world.undo()) {
            refresh_after_build(app);
            set_build_message(app, tr(app.lang, "Last construction undone."), BUILD_SUCCESS);
        }
    } else if (bound(KeyAction::Pause)) {
        // Pause and speed are sent as world commands instead of being written into the world here.
        app.send_world_command({sim::cmd::TogglePause{}});
    } else if (bound(KeyAction::SpeedUp)) {
        app.send_world_command({sim::cmd::SetSpeed{sim::cmd::Delta{1}}});
    } else if (bound(KeyAction::SpeedDown)) {
        app.send_world_command({sim::cmd::SetSpeed{sim::cmd::Delta{-1}}});
    } else if (bound(KeyAction::Save)) {
        app.quick_save();
    } else if (bound(KeyAction::SaveDialog)) {
        open_saves_browser(app, false);
    } else if (bound(KeyAction::Menu)) {
        app.push_dialog(FileMenuDialog{});
    } else if (bound(KeyAction::RotateLeft) || bound(KeyAction::RotateRight)) {
        const std::int32_t turn = bound(KeyAction::RotateLeft) ? -1 : 1;
        // The camera is copied before the turn, because keep_camera_on_map is given the view from
        // before it as well as the game holding the new one.
        const render::Camera from = g.camera;
        if (g.world.sim)
            rotate_camera_in_place(g.camera, app.window_width, app.window_height, g.world.sim->map,
                                   turn);
        else
            g.camera.rotate(turn);
        keep_camera_on_map(app, g, from);
    } else if (bound(KeyAction::Reframe)) {
        g.camera = reframe;
    }
}

}  // namespace

// Without a game the map size passed on is 0 by 0.
render::Camera App::reframe_camera() const {
    // A view of level 0 is not valid: the map fitted above the bottom panel.
    const GameSession* g = game();
    return camera_for_viewport(*this, formats::MapView{},
                               g ? g->map_size : std::pair<std::uint64_t, std::uint64_t>{0, 0});
}

void App::front_end_back() {
    FrontEndState* fe = front_end();
    if (!fe) return;
    // A message on top of the screen uses up the first step back, and the screen beneath it stays
    // as it is.
    if (fe->pending_message) {
        fe->pending_message.reset();
        rebuild_ui();
        return;
    }
    const auto open = [&](MenuScreen screen) { open_front_end_screen(screen); };
    switch (fe->menu_screen) {
        case MENU_MAIN:
            shell_requests.emplace_back(std::in_place_type<QuitRequest>);
            break;
        case MENU_SETUP:
            // An open side panel closes first; the next step back leaves the setup for screen 1.
            if (fe->setup_panel != 0) {
                fe->setup_panel = 0;
                rebuild_ui();
            } else {
                open(1);
            }
            break;
        case 4:
        case 5:
        case 6:
            open(1);
            break;
        case MENU_LOBBY:
            // The others hear of the leaving at once instead of after the
            // time-out.
            if (lobby) std::visit([](auto& s) { s.leave(); }, lobby->session);
            // The lobby is destroyed only after its session has announced the leaving, and before
            // the screen changes, so screen 9 opens without a lobby.
            lobby.reset();
            open(9);
            break;
        default:
            open(MENU_MAIN);
            break;
    }
}

// Offers a key to the game's layers in order: a build tool, the overview or the panel for Escape,
// then the dialogs, the information panel and its tabs, and last the common bindings.
void App::ingame_hotkeys(KeyCode key, bool ctrl) {
    GameSession* g = game();
    if (!g) return;
    const render::Camera reframe = reframe_camera();
    // A key with Ctrl skips the dialogs, tools and panels and is looked up in the common bindings
    // alone.
    if (ctrl) {
        common_action(*this, *g, key, ctrl, reframe);
        return;
    }
    const bool dialog_open = !g->dialogs.empty();
    // With no dialog open, one press of Escape undoes one layer: first the tool, then the
    // overview, then the information panel. If none of them is active it falls through to
    // common_action, where it may be bound like another key.
    if (key == KeyCode::Escape && !dialog_open) {
        if (g->build.tool != TOOL_NONE) {
            // A first Escape ends a track drag and keeps the tool; a second
            // one puts the tool down.
            if (!g->build.drag_start) g->build.tool = TOOL_NONE;
            // The drag is cleared after the test above, which needs to know whether one was
            // running. In the other order the first Escape would already put the tool down.
            g->build.drag_start.reset();
            g->build.preview.reset();
            track_press_on_map = false;
            rebuild_ui();
            return;
        }
        if (overview.on && !g->editor) {
            overview.on = false;
            rebuild_ui();
            return;
        }
        if (g->info_panel_open()) {
            close_info_panel(*this);
            return;
        }
    } else if (key == KeyCode::F1) {
        tips_dialog(*this, 0);
        return;
    } else {
        if (ReportsDialog* reports = top_dialog<ReportsDialog>(g->dialogs);
            reports && reports_key(*this, *reports, key))
            return;
        // This comes after the Reports dialog has had its chance; reports_key does not take
        // Escape, so that dialog closes here too.
        if (key == KeyCode::Escape && dialog_open) {
            pop_dialog();
            return;
        }
        if (g->info_panel_open() && info_panel_key(*this, key)) return;
        // Reached when the panel is closed, since an open one has already tried the same bindings
        // in info_panel_key.
        if (const auto tab = info_tab_bound(*this, key)) {
            toggle_info_tab(*this, *tab);
            return;
        }
    }
    common_action(*this, *g, key, ctrl, reframe);
}

// Tells on_key whether a press is typing. Without a game an existing lobby is enough, because
// lobby_key passes text to one of its lines whichever prompt is open.
bool App::text_field_focused() const {
    if (overlay == OverlayWindow::SaveLoad) return true;
    const GameSession* g = game();
    if (!g) return lobby != nullptr;
    if (g->mp && g->mp->chat_open) return true;
    if (g->editor && g->editor->modal && g->editor->focused_field != 0) return true;
    // The empty check has to come first, since back() on an empty list is undefined. Only the top
    // dialog counts, as the ones beneath it do not receive the typing.
    if (g->dialogs.empty()) return false;
    const Dialog& top = g->dialogs.back();
    return top.is<StartCompanyDialog>() || top.is<CompanyNameLogoDialog>() ||
           is_record_setter_dialog(top);
}

void App::on_key(KeyCode key, bool pressed, bool repeat, const std::optional<std::string>& text) {
    const auto code = static_cast<std::uint8_t>(key);
    // A release is handled before any owner is asked. A key pressed over the map may be let go
    // after a window or field has opened, and it would otherwise stay in held_keys.
    if (!pressed) {
        held_keys.erase(code);
        pan_key_released(pan_presses, code);
        return;
    }
    // A letter typed into a field is no pan key press.
    if (!text_field_focused()) {
        held_keys.insert(code);
        if (is_pan_key(key_map, key)) pan_key_pressed(pan_presses, code);
    }
    // Any press ends the video and is used up by it, so it does not also act on the screen behind.
    if (intro_video->player) {
        intro_video->player.reset();
        rebuild_ui();
        return;
    }
    if (overlay == OverlayWindow::Options) {
        options_key_input(*this, key, repeat);
        return;
    }
    if (overlay == OverlayWindow::SaveLoad) {
        saves_browser_key(*this, key, repeat, text);
        return;
    }
    GameSession* g = game();
    // The chat and lobby lines come before the bindings, so a typed letter that is also bound, for
    // instance to mute, goes into the text.
    if (g && g->mp && chat_key(*this, *g, key, text)) return;
    if (lobby && lobby_key(*this, *lobby, key, text)) return;
    if (global_binding(*this, key, repeat)) return;
    if (!g) {
        front_end_key(*this, key, repeat, text);
        return;
    }
    if (g->editor) {
        // Repeats reach the editor only while a modal is open.
        if (repeat && !g->editor->modal) return;
        editor_key(*this, key, text);
        return;
    }
    // The two name dialogs get repeats as well, so they are asked before the hotkeys, which act on
    // a first press alone.
    if (company_name_dialog_key(*this, key, text)) return;
    if (record_setter_key(*this, key, text)) return;
    if (!repeat) ingame_hotkeys(key, ctrl_held);
    // The game is fetched again instead of trusting the earlier pointer, so the check below
    // notices a game that ended during the hotkeys.
    g = game();
    if (!g) return;
    // Enter and Tab go on to the UI even after ingame_hotkeys has seen them, and on repeats too.
    if (is_enter(key))
        ui_key(*this, ui::NamedKey::Enter);
    else if (key == KeyCode::Tab)
        ui_key(*this, shift_held ? ui::NamedKey::BackTab : ui::NamedKey::Tab);
}

}  // namespace kelbo::game
