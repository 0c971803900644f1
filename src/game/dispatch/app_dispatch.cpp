// Widget events reach the screen that owns their id in the table of screen
// ranges (screen_table.hpp); the ranges without a handler of their own are
// routed here by the order of the screens.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/dispatch/app_dispatch.hpp"
#include "game/dispatch/screen_table.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/options/options_actions.hpp"
#include "game/options/options_fixes.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/settings/lang.hpp"
#include "game/state/build_dialogs/fleet_actions.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/dialog_content.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "game/state/dialogs/notices/record_setter.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/toolbar_actions.hpp"
#include "game/state/menus/game_start.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/menus/new_game_settings.hpp"
#include "game/state/menus/saved_game_start.hpp"
#include "game/state/mp/mp_game.hpp"
#include "game/state/reports_ui/reports_ui.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {
namespace {

// The cue number that widget_activated queues for each click, before the id is looked up.
constexpr std::uint8_t CUE_CLICK = 0;

void play_cue(App& app, std::uint8_t cue) {
    app.audio_requests.push_back(AudioRequest::play_cue(cue));
}

// Builds a Yes/No box. Yes carries the action number that the switch in message_box_button carries
// out once the box is closed; No carries action 0, which lands in that switch's default, so it
// does nothing but close the box.
Dialog confirmation(std::string title, std::string text, std::uint8_t yes_action,
                    const Lang& lang) {
    MessageBoxDialog d;
    d.title = std::move(title);
    d.text = std::move(text);
    d.buttons.push_back({lng_text(lang, 452, "Yes"), yes_action, 0, 0, 0});
    d.buttons.push_back({lng_text(lang, 453, "No"), 0, 0, 0, 0});
    return d;
}

}  // namespace

// The id encodes both the command and its operand: each range's base is subtracted to get the tab,
// row, language or fix it names. False means no branch knew the id, and nothing has been changed.
bool options_command(App& app, std::uint32_t id) {
    if (id == 8000) {
        close_options(app);
    } else if (id == 8001) {
        reset_options_tab_of(app, app.options.tab);
    } else if (id == 8002) {
        app.shell_requests.push_back(OpenGameFolderScreenRequest{app.config});
    } else if (ui::id_in(id, 8010, 8017)) {
        select_options_tab(app, static_cast<OptionsTab>(id - 8010));
    } else if (ui::id_in(id, 8100, 8125)) {
        // Three bands of 26 ids address the same option rows, and the band decides the kind of
        // change. Row 3 is activated by 8103, stepped back by 8153 and stepped forward by 8203, so
        // a new row has to fit in all three bands.
        set_option_row(app, static_cast<OptionRow>(id - 8100), OptionChange::activate());
    } else if (ui::id_in(id, 8150, 8175)) {
        set_option_row(app, static_cast<OptionRow>(id - 8150), OptionChange::step(-1));
    } else if (ui::id_in(id, 8200, 8225)) {
        set_option_row(app, static_cast<OptionRow>(id - 8200), OptionChange::step(1));
    } else if (ui::id_in(id, 8300, 8715)) {
        // Each row owns 16 consecutive ids, one for each choice. Id 8345 is offset 45, so row 45 /
        // 16 = 2 and choice 45 % 16 = 13. The range's 416 ids cover the same 26 rows as the bands
        // above, and a row can't offer more than 16 choices this way.
        set_option_row(app, static_cast<OptionRow>((id - 8300) / 16),
                       OptionChange::choose((id - 8300) % 16));
    } else if (ui::id_in(id, 8820, 8851)) {
        choose_language(app, id - 8820);
    } else if (id == 8900 || id == 8901) {
        start_key_capture(app, false);
    } else if (id == 8902) {
        start_key_capture(app, true);
    } else if (id == 8903) {
        reset_selected_key(app);
    } else if (id == 8904 || id == 8905) {
        scroll_options(app, id == 8904 ? -1 : 1);
    } else if (ui::id_in(id, 8920, 8934)) {
        toggle_fix(app, id - 8920);
    } else if (id == 8940) {
        // 8940 clears the whole fix mask and 8941 sets the known bits, while the range above flips
        // a single fix by its index, 0 to 14.
        set_fix_bits(app, 0);
    } else if (id == 8941) {
        set_fix_bits(app, sim::KNOWN_FIX_MASK);
    } else {
        return false;
    }
    return true;
}

namespace {

// Ids 3 to 24 on the front end and the front-end screens' own ids; true
// when the id is one of them.
void front_end_command(App& app, FrontEndState& fe, std::uint32_t id) {
    // A reference into the front-end state, so the cases below edit the live settings directly;
    // the backup taken by 421 is what makes them reversible.
    NewGameSettings& s = fe.settings;
    switch (id) {
        case 3:
            app.shell_requests.emplace_back(std::in_place_type<QuitRequest>);
            return;
        case 10:
        case 11:
            start_selected_save(app);
            return;
        case 12:
            app.front_end_back();
            return;
        case 24:
            app.return_to_main_menu();
            return;
        case 420:
            // The picker's cursor starts on the map already chosen. It's kept apart from
            // selected_map so that the panel can be closed without taking the new row; 452 is the
            // case that passes the cursor on.
            fe.map_cursor = fe.selected_map;
            fe.setup_panel = 1;
            break;
        case 421:
            // The copy must be taken before the panel opens, because 475 restores it to undo the
            // edits made there. 474 closes the panel and keeps them.
            fe.settings_backup = s;
            fe.setup_panel = 2;
            break;
        case 440:
            // The count is held between 0 and MAX_ADDED_COMPUTER_PLAYERS by this case and the
            // next, so further presses at either end change nothing.
            s.computer_players = std::min(s.computer_players + 1, MAX_ADDED_COMPUTER_PLAYERS);
            break;
        case 441:
            s.computer_players = s.computer_players > 0 ? s.computer_players - 1 : 0;
            break;
        case 450:
        case 451:
        case 474:
            fe.setup_panel = 0;
            break;
        case 460:
            s.sandbox = !s.sandbox;
            break;
        case 475:
            s = fe.settings_backup;
            fe.setup_panel = 0;
            break;
        case 480:
        case 481:
            // Id 480 picks campaign 0 and 481 campaign 1. The row and the bonus are reset first,
            // since they were chosen for the campaign shown before, and then screen 4 opens.
            fe.campaign = id - 480;
            fe.campaign_row = 0;
            fe.starting_bonus = 0;
            app.open_front_end_screen(4);
            return;
        case 413:
            open_saves_browser(app, true);
            return;
        case 414:
        case 415:
            editor_start(app, id == 415);
            return;
        case 497:
            open_options(app);
            return;
        case 442:
            start_setup_game(app);
            return;
        case 452:
            select_setup_map(app, fe.map_cursor);
            // The front end is fetched again instead of using fe, because selecting the map may
            // have replaced or ended that state. Nothing after this call should touch fe or s.
            if (FrontEndState* still = app.front_end()) still->setup_panel = 0;
            break;
        case 490:
        case 495:
            start_campaign_scenario(app);
            return;
        case 470:
        case 471:
            step_human_revenue(app, id == 471);
            return;
        case 472:
        case 473:
            step_computer_revenue(app, id == 473);
            return;
        case 484:
        case 485:
        case 486:
            fe.campaign_level = id - 484;
            break;
        case 491:
        case 492:
        case 493:
            fe.starting_bonus = id - 491;
            break;
        case 496:
            fe.pending_message.reset();
            break;
        default:
            // The buttons that open a page are tried first, then the three preset ranges. An id
            // that fits none of them is dropped. The range handlers get the full id, not an
            // offset, and work out the choice themselves.
            if (const auto screen = front_end_screen_for(id)) {
                app.open_front_end_screen(*screen);
            } else if (ui::id_in(id, 430, 434)) {
                set_difficulty_preset(app, id);
            } else if (ui::id_in(id, 461, 463)) {
                set_financial_model(app, id);
            } else if (ui::id_in(id, 464, 466)) {
                set_industrial_model(app, id);
            }
            return;
    }
    // Reached only by the cases that break. A new case that edits fe or its settings in place must
    // break, not return, or the screen keeps showing the old values.
    app.rebuild_ui();
}

// Answers button i of the top dialog, where i is the id's offset from 710. The placeholder and
// finance cases come first because those dialogs aren't MessageBoxDialog values and would find no
// box further down.
void message_box_button(App& app, GameSession& g, std::size_t i) {
    // The tool placeholder is drawn as a message box with one OK button that
    // closes it.
    if (top_dialog<ToolPlaceholderDialog>(g.dialogs)) {
        if (i == 0) app.pop_dialog();
        return;
    }
    // So is a finance dialog whose subject is gone; its own buttons have
    // the finance screens' ids.
    if (const FinanceDialog* finance = top_dialog<FinanceDialog>(g.dialogs)) {
        // The OK button counts only when draw_finance_dialog yields nothing for this dialog, which
        // is when the box stands in for it. Otherwise the press is swallowed and the dialog stays
        // open.
        if (i == 0 && !draw_finance_dialog(app, *finance)) app.pop_dialog();
        return;
    }
    const MessageBoxDialog* box = top_dialog<MessageBoxDialog>(g.dialogs);
    if (!box || box->buttons.size() <= i) return;
    // The button and the typed name are copied before the pop, since box points into the dialog
    // stack and may dangle afterwards. Popping first also means that a dialog opened by the action
    // lands on top and isn't the one removed.
    const MessageButton b = box->buttons[i];
    const std::string typed = box->name;
    app.pop_dialog();
    switch (b.action) {
        case 1:
            // What value, argument and page mean depends on the action: here both numbers are
            // passed through, action 2 reads argument as a flag, and action 5 uses only page.
            app.answer_choice(b.value, b.argument);
            break;
        case 2:
            buy_industry(app, static_cast<std::int32_t>(b.value), b.argument != 0);
            break;
        case 3:
            app.return_to_main_menu();
            break;
        case 4:
            app.shell_requests.emplace_back(std::in_place_type<QuitRequest>);
            break;
        case 5:
            tips_dialog(app, b.page);
            break;
        case 6:
            name_record_setter(app, b.value, typed);
            break;
        default:
            break;
    }
}

// The in-game commands of the dialogs and the file menu; true when taken.
bool in_game_command(App& app, GameSession& g, std::uint32_t id) {
    if (id == 700) {
        app.pop_dialog();
        return true;
    }
    if (ui::id_in(id, 710, 713)) {
        message_box_button(app, g, id - 710);
        return true;
    }
    if (ui::id_in(id, 720, 723)) {
        if (StartCompanyDialog* founding = top_dialog<StartCompanyDialog>(g.dialogs)) {
            CapitalForm& form = founding->capital;
            // Even ids step down and odd ids up, and the pair picks the capital: 720 and 721 move
            // the player's share by -1 and +1, 722 and 723 the outside share. Renumbering these
            // ids would break both rules.
            const std::int32_t step = id % 2 == 0 ? -1 : 1;
            if (id < 722)
                capital_step(form, step);
            else
                capital_outside_step(form, step);
        }
        // The id counts as taken even if no founding dialog is on top, so a late press can't fall
        // through to the later steps.
        app.rebuild_ui();
        return true;
    }
    if (id == 726) {
        found_company(app);
        return true;
    }
    if (ui::id_in(id, 730, 733)) {
        if (AnnualReportDialog* report = top_dialog<AnnualReportDialog>(g.dialogs))
            report->page = id - 730;
        app.rebuild_ui();
        return true;
    }
    if (!ui::id_in(id, 740, 746)) return false;
    // The open dialog goes away before the command runs, so the confirmations and tips pushed
    // below take its place instead of stacking on it. The range check must stay above this line,
    // or unrelated ids would close dialogs.
    app.pop_dialog();
    switch (id) {
        case 740:
        case 741:
            open_saves_browser(app, id == 740);
            break;
        case 742:
            app.open_front_end_screen(3);
            break;
        case 743:
            // Leaving waits for the answer: action 3 on the Yes button comes back through
            // message_box_button, which then returns to the main menu. Quitting works the same way
            // with action 4.
            app.push_dialog(confirmation(
                tr(app.lang, "Main Menu"),
                lng_text(app.lang, 357,
                         "Are you sure you want to return to the main menu?\n\n(Unsaved games "
                         "will be lost.)"),
                3, app.lang));
            break;
        case 744:
            app.push_dialog(confirmation(lng_text(app.lang, 1684, "Quit"),
                                         lng_text(app.lang, 358,
                                                  "Are you sure you want to quit?\n\n(Unsaved "
                                                  "games will be lost.)"),
                                         4, app.lang));
            break;
        case 745:
            open_options(app);
            break;
        case 746:
            tips_dialog(app, 0);
            break;
        default:
            break;
    }
    return true;
}

// Gets ids 3 to 24 from in_game_steps, after the dialogs, tool bar and info panel have declined
// them. Numbers in that span without a case are ignored.
void shell_button(App& app, std::uint32_t id) {
    switch (id) {
        case 3:
            app.shell_requests.emplace_back(std::in_place_type<QuitRequest>);
            break;
        case 12:
            app.front_end_back();
            break;
        case 20:
            // Pause and speed are sent as world commands instead of being written to the session
            // here. The speed is sent as a change of +1 or -1, so this code doesn't need to know
            // the current value.
            app.send_world_command({sim::cmd::TogglePause{}});
            break;
        case 21:
            app.send_world_command({sim::cmd::SetSpeed{sim::cmd::Delta{1}}});
            break;
        case 22:
            app.send_world_command({sim::cmd::SetSpeed{sim::cmd::Delta{-1}}});
            break;
        case 23:
            app.quick_save();
            break;
        case 24:
            app.return_to_main_menu();
            break;
        default:
            break;
    }
}

// The in-game steps from the dialogs' commands on.
void in_game_steps(App& app, std::uint32_t id) {
    // Handlers are asked in a fixed order and the first to take the id ends the search. Reordering
    // them matters only for an id that two of them would accept.
    GameSession* g = app.game();
    if (!g) return;
    if (in_game_command(app, *g, id)) return;
    if (fleet_dialog_event(app, id) || build_option_event(app, id) || toolbar_action(app, id) ||
        info_panel_keys(app, id))
        return;
    if (ui::id_in(id, 3, 24)) shell_button(app, id);
}

// The ids of the ranges without a handler of their own, and those their
// screen's handler left, by the order of the screens.
void shared_steps(App& app, std::uint32_t id) {
    if (FrontEndState* fe = app.front_end()) {
        // While a front end exists it gets every id that arrives here, known or not, so none of
        // them reaches the game's steps.
        front_end_command(app, *fe, id);
        return;
    }
    GameSession* g = app.game();
    if (!g) return;
    // Behind an open editor dialog only the ids of the dialogs' own range
    // that the dialog left go on to the game's steps.
    if (g->editor && g->editor->modal && !ui::id_in(id, 7300, 7999)) return;
    in_game_steps(app, id);
}

}  // namespace

void widget_activated(App& app, std::uint32_t id) {
    play_cue(app, CUE_CLICK);
    const ScreenRange* owner = screen_range_of(id);
    // An owner can lack a handler, and a handler can decline by returning false; in both cases the
    // id goes on to the shared steps. A handler that acts must therefore return true, or the id
    // may be acted on twice.
    if (owner && owner->handle && owner->handle(app, id)) return;
    shared_steps(app, id);
}

// The page numbers follow no formula from the ids, so each pair is listed. The empty result is
// also a signal: front_end_command goes on to its other ranges when it gets one.
std::optional<MenuScreen> front_end_screen_for(std::uint32_t id) {
    switch (id) {
        case 400:
            return 1;
        case 401:
            return 9;
        case 402:
            return 2;
        case 403:
            return 7;
        case 404:
            return 8;
        case 410:
            return 4;
        case 411:
            return 6;
        case 412:
            return 3;
        default:
            return std::nullopt;
    }
}

std::optional<std::pair<std::int32_t, float>> nearest_station(const std::vector<std::int32_t>& ids,
                                                              const formats::Map& map, float px,
                                                              float py) {
    // Any station is nearer than infinity; none found leaves the id 0.
    const auto best =
        station_ids_closure(ids, {0, std::numeric_limits<float>::infinity()}, {px, py}, map);
    // Id 0 doubles as the mark for no station, so a real station with that id could never be
    // returned.
    if (best.first == 0) return std::nullopt;
    return best;
}

std::int32_t saturating_round(double v) {
    // NaN must be caught first: both limit checks below are false for it, and casting it to an
    // integer is undefined.
    if (std::isnan(v)) return 0;
    const double r = std::round(v);  // halves away from zero
    // The limits are tested on the rounded double, before the cast, because casting a value
    // outside the 32-bit range is undefined. So 3e9 gives 2147483647.
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(r);
}

std::int32_t investment_slider_target(std::int64_t limit, float fx) {
    // The step size and offset for limits of 100,000,000 and up; the branches below replace them
    // for smaller limits, so the slider has coarser steps as the limit grows.
    std::int64_t d = 10'000'000, c = -10'000'000;
    if (limit < 1'000'000) {
        d = 10'000;
        c = -100'000;
    } else if (limit < 10'000'000) {
        d = 100'000;
        c = -100'000;
    } else if (limit < 100'000'000) {
        d = 1'000'000;
        c = -1'000'000;
    }
    // The number of whole steps, with the remainder of the limit cut off. A limit of 550,000 uses
    // steps of 10,000 and an offset of -100,000, giving 450,000 / 10,000 = 45; a limit of 50,000
    // would give -5 and is raised to 0.
    const std::int64_t n = std::max<std::int64_t>((limit + c - limit % d) / d, 0);
    // With 45 steps, a pointer halfway along gives 22.5, which rounds away from zero to 23. A NaN
    // fraction ends up as step 0.
    return saturating_round(static_cast<double>(fx) * static_cast<double>(n));
}

// Shift matters only for Tab, which turns into BackTab; the other keys map the same way with or
// without it. An empty result means that the key isn't one for moving through widgets.
std::optional<ui::NamedKey> navigation_key(const App& app, KeyCode key) {
    switch (key) {
        case KeyCode::Tab:
            return app.shift_held ? ui::NamedKey::BackTab : ui::NamedKey::Tab;
        case KeyCode::End:
            return ui::NamedKey::End;
        case KeyCode::Home:
            return ui::NamedKey::Home;
        case KeyCode::PageDown:
            return ui::NamedKey::PageDown;
        case KeyCode::PageUp:
            return ui::NamedKey::PageUp;
        case KeyCode::ArrowDown:
            return ui::NamedKey::Down;
        case KeyCode::ArrowUp:
            return ui::NamedKey::Up;
        default:
            return std::nullopt;
    }
}

}  // namespace kelbo::game
