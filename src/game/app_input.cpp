// The window's pointer, buttons, wheel and size as the application takes
// them in: the interface first, then the map.
#include <algorithm>
#include <cmath>

#include "game/app.hpp"
#include "game/app_dispatch.hpp"
#include "game/app_input.hpp"
#include "ui/scale.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint8_t CUE_MOUSE_CLICK = 1;
constexpr std::uint8_t TOOL_TRACK = 0;
constexpr std::uint8_t DIALOG_REPORTS_RANKINGS = 2;

bool over_widget(const App& app) {
    return app.ui.hovered.has_value();
}

// TODO: the renderer's `pick_tile` (camera, window size, point, map); until it
// exists no point lies on a tile, so the map actions that need one do nothing.
std::optional<std::pair<std::int32_t, std::int32_t>> tile_under(const App&, float, float) {
    return std::nullopt;
}

void dispatch_from_click(App& app, std::vector<ui::UiEvent> events) {
    app.click_dispatch = true;
    app.dispatch_ui_events(std::move(events));
    app.click_dispatch = false;
}

void stop_video(App& app) {
    app.intro_video.player.reset();
    app.rebuild_ui();
}

void primary_press(App& app) {
    GameSession* g = app.game();
    if (!g) {
        app.drag_active = false;
        app.mouse_button_held = false;
        return;
    }
    const bool off = !over_widget(app);
    if (g->editor) {
        app.drag_active = false;
        app.mouse_button_held = false;
        // TODO: the editor's map action at the press (`App::editor_apply_tool`,
        // `App::editor_push_undo`) and its button-held record (map editor screens).
        return;
    }
    if (g->tool != TOOL_NONE && off && g->dialogs.empty()) {
        app.drag_active = false;
        app.mouse_button_held = false;
        if (g->tool == TOOL_TRACK) {
            const auto tile = app.pointer ? tile_under(app, app.pointer->first, app.pointer->second)
                                          : std::nullopt;
            // TODO: `station_tile_at` turns a tile beside a station into the station's.
            g->build_hover = tile;
            g->drag_start = tile;
            app.track_press_on_map = true;
            app.rebuild_ui();
        } else {
            // TODO: `update_build_hover` and `apply_build_tool` at the press for
            // the station and bulldozer tools (construction screens).
        }
        return;
    }
    app.drag_active = off;
    if (app.drag_active && app.pointer) {
        app.mouse_button_held = true;
        app.press_position = app.pointer;
    }
}

// A release within the click threshold of its press, or any release when the
// pointer's position is unknown.
bool within_click(const App& app, std::pair<float, float> press) {
    if (!app.pointer) return true;
    const double dx = static_cast<double>(app.pointer->first) - press.first;
    const double dy = static_cast<double>(app.pointer->second) - press.second;
    return std::hypot(dx, dy) <= CLICK_THRESHOLD_PX;
}

void primary_release(App& app) {
    GameSession* g = app.game();
    if (g && g->tool == TOOL_TRACK && app.pointer) {
        // Track is laid only after a press on the map with the tool chosen,
        // never after a click that began on a button or a dialog.
        if (app.track_press_on_map) {
            g->build_hover = tile_under(app, app.pointer->first, app.pointer->second);
            // TODO: `update_build_hover` and `apply_build_tool` lay track from
            // the drag start to the hover tile (construction screens).
        }
        g->drag_start.reset();
        app.rebuild_ui();
    }
    app.track_press_on_map = false;
    if (g && g->editor) {
        // TODO: the editor's button-held record is cleared here (map editor screens).
        g->editor->scene_redraw = true;
        g->editor->minimap_redraw = true;
    }
    const bool held = app.mouse_button_held;
    app.mouse_button_held = false;
    if (!held || !g || g->info_panel != INFO_PANEL_NONE || !app.press_position) return;
    if (!within_click(app, *app.press_position)) return;
    if (!g->world.sim || !app.data_tables) return;
    if (const auto tile = tile_under(app, app.press_position->first, app.press_position->second)) {
        // TODO: `pick_entity_at` and the panels and dialogs it opens
        // (information panels, in-game window).
        (void)tile;
    }
}

void other_release(App& app) {
    const auto press = app.pending_right_click;
    app.pending_right_click.reset();
    const GameSession* g = app.game();
    if (!press || !g || g->info_panel != INFO_PANEL_NONE || !g->dialogs.empty() ||
        app.overlay != OverlayWindow::None || g->tool != TOOL_NONE || g->editor || !g->world.sim ||
        !within_click(app, *press))
        return;
    if (const auto tile = tile_under(app, press->first, press->second)) {
        // TODO: `terrain_info_dialog` (in-game window).
        (void)tile;
    }
}

}  // namespace

std::int32_t wheel_rows(float notches, float rows_per_notch) {
    return saturating_round(static_cast<double>(notches) * rows_per_notch);
}

float zoom_factor(float notches, std::uint32_t zoom_speed, bool invert) {
    const double base = 1.0 + 0.0015 * zoom_speed;
    return static_cast<float>(std::pow(base, invert ? -notches : notches));
}

void App::on_resize(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || (width == window_width && height == window_height)) return;
    window_width = width;
    window_height = height;
    rebuild_ui();
}

void App::on_cursor_moved(float x, float y) {
    GameSession* g = game();
    if (drag_active && pointer && g) {
        const float gain = config.gameplay.invert_drag ? -1.0f : 1.0f;
        g->camera.pan_pixels(-(x - pointer->first) * gain, (y - pointer->second) * gain);
        if (g->tool != TOOL_NONE || overview_on) {
            pointer = std::pair{x, y};
            rebuild_ui();
        }
    }
    pointer = std::pair{x, y};
    ui_input(ui::input::PointerMoved{x, y});
    if (g && g->tool != TOOL_NONE) {
        std::optional<std::pair<std::int32_t, std::int32_t>> tile;
        if (!over_widget(*this)) tile = tile_under(*this, x, y);
        if (tile != g->build_hover) {
            g->build_hover = tile;
            // TODO: `update_build_hover` recomputes the preview (construction screens).
            rebuild_ui();
        }
    }
    // TODO: the editor's hover tile and drags, the overview legend's hover
    // cargo and `hover_info` need their screens' state.
}

void App::on_cursor_left() {
    pointer.reset();
    drag_active = false;
    ui.handle_input(ui::input::PointerLeft{});
}

void App::on_mouse_button(bool primary, bool pressed) {
    const std::uint8_t button = primary ? 0 : 1;
    if (pressed) {
        if (intro_video.player) {
            stop_video(*this);
            return;
        }
        auto events = ui.handle_input(ui::input::ButtonPressed{button});
        GameSession* g = game();
        if (primary) {
            primary_press(*this);
            pending_right_click.reset();
            if (over_widget(*this))
                audio_requests.push_back(AudioRequest::play_cue(CUE_MOUSE_CLICK));
        } else {
            drag_active = g && !over_widget(*this);
            mouse_button_held = false;
            // Another button cancels a track drag.
            if (g && (g->tool != TOOL_NONE || g->editor)) {
                const bool was_dragging = g->drag_start.has_value();
                g->drag_start.reset();
                track_press_on_map = false;
                if (was_dragging) rebuild_ui();
            }
            pending_right_click = drag_active ? pointer : std::nullopt;
        }
        dispatch_from_click(*this, std::move(events));
        return;
    }
    auto events = ui.handle_input(ui::input::ButtonReleased{button});
    drag_active = false;
    if (primary)
        primary_release(*this);
    else
        other_release(*this);
    dispatch_from_click(*this, std::move(events));
}

void App::on_wheel(float notches) {
    (void)ui.handle_input(ui::input::Wheel{notches});
    FrontEndState* fe = front_end();
    if (fe && fe->menu_screen == MENU_CREDITS) {
        // TODO: `App::scroll_credits` keeps the offset within the credits' height.
        credits_scroll = std::max(credits_scroll + notches * -60.0f, 0.0f);
        return;
    }
    if (overlay == OverlayWindow::Options) {
        // TODO: the Options window tells its list widgets apart; the Language
        // and Keys tabs scroll their own lists.
        if (options_tab == 2 || options_tab == 3) return;
        const std::int64_t offset =
            static_cast<std::int64_t>(options_scroll) - wheel_rows(notches, 1.0f);
        options_scroll = static_cast<std::uint64_t>(std::max<std::int64_t>(offset, 0));
        rebuild_ui();
        return;
    }
    GameSession* g = game();
    if (!g) return;
    if (!g->dialogs.empty()) {
        const std::uint8_t top = g->dialogs.back().kind;
        const std::int32_t n = std::max(wheel_rows(std::fabs(notches), 1.0f), 1);
        if (top == DIALOG_REPORTS && g->dialogs.back().page == DIALOG_REPORTS_RANKINGS) {
            // TODO: `reports_page_scroll` by -3n / +3n rows (finance reports).
        } else if (top == DIALOG_ENGINE_PURCHASE) {
            // TODO: n times `engine_list_navigate` 5292 / 5293 (construction screens).
        }
        (void)n;
        return;
    }
    if (g->info_panel != INFO_PANEL_NONE) {
        const std::int64_t next = std::max<std::int64_t>(
            static_cast<std::int64_t>(g->info_scroll) - wheel_rows(notches, 3.0f), 0);
        if (static_cast<std::uint64_t>(next) != g->info_scroll) {
            g->info_scroll = static_cast<std::uint64_t>(next);
            rebuild_ui();
        }
        return;
    }
    // TODO: the main window's list box node (in-game window) scrolls
    // `list_box_first` when the pointer is over it.
    if (over_widget(*this)) return;
    g->camera.zoom_by(
        zoom_factor(notches, config.gameplay.zoom_speed, config.gameplay.invert_zoom));
    if (g->tool != TOOL_NONE || overview_on) rebuild_ui();
}

void App::on_scale_factor(double factor) {
    scale_factor = factor;
    if (ui_scale_fixed) return;
    const std::uint32_t scale = ui::ui_scale_from_scale_factor(factor);
    if (scale == ui_scale) return;
    ui_scale = scale;
    rebuild_ui();
}

void App::release_input() {
    held_keys.clear();
    drag_active = false;
    mouse_button_held = false;
    ctrl_held = false;
    shift_held = false;
}

}  // namespace kelbo::game
