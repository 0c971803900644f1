// The window's pointer, buttons, wheel and size as the application takes
// them in: the interface first, then the map.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/buildtools/station_queries.hpp"
#include "game/dispatch/app_dispatch.hpp"
#include "game/dispatch/pointer_rules.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/places/pick.hpp"
#include "game/options/options_actions.hpp"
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
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "game/state/info_ui/building_info.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/mainwin/status_bar.hpp"
#include "game/state/mainwin/view_moves.hpp"
#include "game/state/menus/credits.hpp"
#include "game/state/menus/front_end_draw.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/mp/mp.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/reports_ui/reports_ui.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/state/video/video.hpp"
#include "game/view/overview.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"
#include "ui/scale.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint8_t CUE_MOUSE_CLICK = 1;
// These kinds fill the low bits of the number inspect_tile hands to open_info_panel, below the
// picked id.
constexpr std::uint8_t INFO_PANEL_STATION = 5;
constexpr std::uint8_t INFO_PANEL_CITY = 7;
constexpr std::uint8_t INFO_PANEL_TERRITORY = 10;

// The event handlers pass their input to the widget tree first and ask this afterwards, so the
// answer fits the event in hand.
bool over_widget(const App& app) {
    return app.ui.hovered.has_value();
}

// Whether the pointer is over the node's box; its rows and labels take no
// hover of their own.
bool pointer_over(const App& app, std::optional<ui::NodeIndex> node) {
    // A node index beyond the current boxes counts as not under the pointer, so it never reads
    // past the end of rects.
    if (!app.pointer || !node || *node >= app.ui.rects.size()) return false;
    // The scale is a percentage and the boxes are in unscaled units: at 150 a pointer at x = 300
    // is compared as 200. The right and bottom edges lie outside the box.
    const float k = static_cast<float>(app.ui.scale) / 100.0f;
    const ui::UiRect& r = app.ui.rects[*node];
    const float x = app.pointer->first / k, y = app.pointer->second / k;
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

bool over_list(const App& app) {
    return app.ui.hovered && std::holds_alternative<ui::List>(app.ui.node(*app.ui.hovered).widget);
}

// Null until the world has a simulation; code that dereferences the result relies on this having
// been tested first.
const formats::Map* loaded_map(const GameSession& g) {
    return g.world.sim ? &g.world.sim->map : nullptr;
}

// The map tile under a window point, through the game's camera.
std::optional<Tile> tile_under(const App& app, float x, float y) {
    const GameSession* g = app.game();
    const formats::Map* map = g ? loaded_map(*g) : nullptr;
    if (!map) return std::nullopt;
    const auto t = pick_tile(g->camera, app.window_width, app.window_height, x, y, *map);
    if (!t) return std::nullopt;
    return Tile{static_cast<std::int32_t>(t->x), static_cast<std::int32_t>(t->y)};
}

// The track tool snaps a tile on or next to a station to the station's tile.
std::optional<Tile> track_tile_under(const App& app, float x, float y) {
    const auto t = tile_under(app, x, y);
    if (!t) return t;
    // The game and its simulation need no test here: tile_under gives a tile only when both exist.
    return station_tile_at(*app.game()->world.sim, t->first, t->second);
}

// The flag is up only while these events are handled, which sets those of a mouse button apart
// from those that pointer moves send through ui_input.
void dispatch_from_click(App& app, std::vector<ui::UiEvent> events) {
    app.click_dispatch = true;
    app.dispatch_ui_events(std::move(events));
    app.click_dispatch = false;
}

void stop_video(App& app) {
    app.intro_video->player.reset();
    app.rebuild_ui();
}

// Only mode 0 of the Height tool works by dragging; its other modes go through editor_apply_tool
// like the other tools.
bool height_dragging(const EditorState& e) {
    return e.tool == EditorTool::Height && e.tool_mode == 0;
}

// The editor's map action at a primary press off the widgets.
void editor_press(App& app, GameSession& g) {
    EditorState& e = *g.editor;
    if (!app.pointer || e.modal || !loaded_map(g)) return;
    const auto tile = tile_under(app, app.pointer->first, app.pointer->second);
    if (!tile) return;
    // Read before the undo copy or the tool can touch the state, because primary_release puts this
    // value back after a Height press that never moved.
    const bool was_dirty = e.dirty;
    const bool height = height_dragging(e);
    // A Height press only takes the undo copy; the ground changes later, in editor_pointer. Other
    // tools act at once, with true for the press itself and false for the tiles a held pointer
    // reaches afterwards.
    if (height)
        editor_push_undo(app);
    else
        editor_apply_tool(app, tile->first, tile->second, true);
    // The tool may have ended the editor session.
    if (GameSession* now = app.game(); now && now->editor)
        now->editor->held = EditorState::Held{.anchor = *tile,
                                              .last_y = app.pointer->second,
                                              .height = height,
                                              .was_dirty = was_dirty};
}

// Gives the press to the first taker: the editor, then a chosen construction tool, then the map
// drag. The first two clear mouse_button_held, so that primary_release does not also take the
// press for a click that inspects a tile.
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
        if (off) editor_press(app, *g);
        return;
    }
    // With a dialog open the tool is passed over, and a press off the widgets starts an ordinary
    // map drag instead.
    if (g->build.tool != TOOL_NONE && off && g->dialogs.empty()) {
        app.drag_active = false;
        app.mouse_button_held = false;
        const auto at = app.pointer;
        if (g->build.tool == TOOL_TRACK) {
            const auto tile = at ? track_tile_under(app, at->first, at->second) : std::nullopt;
            // The drag starts as a single tile: hover and drag_start are equal until the pointer
            // moves, and both are empty when no tile lies under it.
            g->build.hover = tile;
            g->build.drag_start = tile;
            g->build.preview.reset();
            // Set even when no tile was found: it records that the press was off the widgets, and
            // primary_release lays track only with it set.
            app.track_press_on_map = true;
            app.rebuild_ui();
        } else if (g->build.tool == TOOL_STATION || g->build.tool == TOOL_BULLDOZE) {
            // These tools act at the press.
            g->build.hover = at ? tile_under(app, at->first, at->second) : std::nullopt;
            // apply_build_tool is given no tile, so the hover has to be set and updated for this
            // press before the tool acts.
            update_build_hover(app);
            apply_build_tool(app);
        }
        // Tools that do nothing at the press end here too, so with a tool chosen a press on the
        // map neither drags the view nor inspects a tile.
        return;
    }
    app.drag_active = off;
    if (app.drag_active && app.pointer) {
        // The press can become a click only when its position is known; primary_release needs both
        // of these values.
        app.mouse_button_held = true;
        app.press_position = app.pointer;
    }
}

// A release within the click threshold of its press, or any release when the
// pointer's position is unknown.
bool within_click(const App& app, std::pair<float, float> press) {
    return is_click(press, app.pointer);
}

// What a click on the map opens about the tile: on a full-layout save of a
// player with a company the dialogs of the player's own game, else the panels.
void inspect_tile(App& app, const GameSession& g, Tile tile) {
    // The caller must have checked that a map is loaded.
    const formats::Map& map = *loaded_map(g);
    const std::optional<PickContext> ctx = pick_context(app);
    if (!ctx) return;
    const PickedEntity what = pick_entity_at(*ctx, tile.first, tile.second);
    const bool own_game = map.version >= formats::MAP_VERSION_2348 && player_company_id(app);
    const auto panel = [&](std::uint8_t kind) {
        // The shift binds before the |, so the id fills the upper 32 bits and the kind the low
        // ones: station 7 gives 0x0000000700000005.
        open_info_panel(app, kind | static_cast<std::uint64_t>(static_cast<std::uint32_t>(what.id))
                                        << 32);
    };
    switch (what.kind) {
        case PickedEntity::Kind::Industry:
            building_info_dialog(app, what.id, true);
            break;
        case PickedEntity::Kind::Station:
            if (own_game)
                open_station(app, what.id);
            else
                panel(INFO_PANEL_STATION);
            break;
        case PickedEntity::Kind::City:
            panel(INFO_PANEL_CITY);
            break;
        case PickedEntity::Kind::Territory:
            if (own_game) {
                app.push_dialog(territory_rights_dialog(static_cast<std::uint32_t>(what.id)));
            } else {
                panel(INFO_PANEL_TERRITORY);
            }
            break;
        case PickedEntity::Kind::Nothing:
            break;
    }
}

// Finishes what the press began, in order: a track drag, a held editor tool, then a click on the
// map. The game is looked up again after the track tool has acted, since the pointer taken at the
// top may no longer hold.
void primary_release(App& app) {
    GameSession* g = app.game();
    if (g && g->build.tool == TOOL_TRACK && app.pointer) {
        // Track is laid only after a press on the map with the tool chosen,
        // never after a click that began on a button or a dialog.
        if (app.track_press_on_map) {
            // The far end of the track is taken at the release, while drag_start still holds the
            // tile of the press. It is cleared only after the tool has been applied.
            g->build.hover = track_tile_under(app, app.pointer->first, app.pointer->second);
            update_build_hover(app);
            apply_build_tool(app);
        }
        if (GameSession* now = app.game()) now->build.drag_start.reset();
        app.rebuild_ui();
    }
    // Cleared at every primary release, whatever the tool, so a press on the map cannot count for
    // a later release.
    app.track_press_on_map = false;
    g = app.game();
    if (g && g->editor && g->editor->held) {
        // A Height press that never moved changed nothing: its copy goes
        // and the map is as changed as it was before.
        const EditorState::Held held = *g->editor->held;
        if (held.height && !held.moved) {
            editor_drop_undo(app);
            g->editor->dirty = held.was_dirty;
        }
        g->editor->held.reset();
        g->editor->scene_redraw = true;
        g->editor->minimap_redraw = true;
        app.rebuild_ui();
    }
    // Taking the flag and clearing it together lets one press inspect at most one tile. Presses
    // used by the editor or a construction tool left it false and stop at the next line.
    const bool held = std::exchange(app.mouse_button_held, false);
    if (!held || !g || g->info_panel_open() || !app.press_position) return;
    if (!loaded_map(*g) || !app.data_tables || !within_click(app, *app.press_position)) return;
    // The tile is that of the press, not of the release, so the small movement a click allows
    // cannot pick a neighbour.
    if (const auto tile = tile_under(app, app.press_position->first, app.press_position->second))
        inspect_tile(app, *g, *tile);
}

// A click of the other button shows the terrain of the tile. The stored press is taken out before
// the tests, so a refused click is forgotten rather than kept for the next release.
void other_release(App& app) {
    const auto press = std::exchange(app.pending_right_click, std::nullopt);
    const GameSession* g = app.game();
    if (!press || !g || g->info_panel_open() || !g->dialogs.empty() ||
        app.overlay != OverlayWindow::None || g->build.tool != TOOL_NONE || g->editor ||
        !loaded_map(*g) || !within_click(app, *press))
        return;
    if (const auto tile = tile_under(app, press->first, press->second))
        terrain_info_dialog(app, tile->first, tile->second);
}

// The construction hover tile as the pointer sets it.
void update_construction_hover(App& app, GameSession& g, float x, float y) {
    if (g.build.tool == TOOL_NONE && !g.editor) return;
    // Stays empty over a widget, which clears the hover there.
    std::optional<Tile> tile;
    if (!over_widget(app))
        tile = g.build.tool == TOOL_TRACK ? track_tile_under(app, x, y) : tile_under(app, x, y);
    // Moves within one tile stop here, so the preview and the interface are worked out again only
    // when the tile changes.
    if (tile == g.build.hover) return;
    g.build.hover = tile;
    update_build_hover(app);
    app.rebuild_ui();
}

// Follows the pointer in the editor: it keeps the hover tile and, while a press is held, carries
// the tool on. Without a held press only a change of hover has an effect.
void editor_pointer(App& app, GameSession& g, float y) {
    EditorState& e = *g.editor;
    std::optional<Tile> hover;
    if (!over_widget(app) && !e.modal && loaded_map(g) && app.pointer)
        hover = tile_under(app, app.pointer->first, app.pointer->second);
    const bool changed = hover != e.hover;
    e.hover = hover;
    if (!e.held || app.mouse_button_held) {
        if (changed) app.rebuild_ui();
        return;
    }
    if (height_dragging(e)) {
        // Moving the pointer up raises the ground under the anchor.
        const float d = e.held->last_y - y;
        // A move under two pixels leaves last_y alone, so slow movement adds up: from 100, a
        // pointer at 99 does nothing, and at 98 the difference is 2 and counts.
        if (std::fabs(d) < 2.0f) return;
        // The change is applied around the tile of the press however far the pointer has gone.
        // Moving from 100 up to 96 gives 0.75 * 4 = 3.
        g.world.editor_height(0, e.held->anchor.first, e.held->anchor.second,
                              editor_brush_radius(EDITOR_BRUSH_RADII.height, e.brush),
                              saturating_round(0.75 * static_cast<double>(d)));
        e.held->last_y = y;
        // Tells primary_release that the ground changed, so it keeps the undo copy and the dirty
        // mark.
        e.held->moved = true;
        e.scene_redraw = true;
        e.minimap_redraw = true;
        app.rebuild_ui();
    } else if (changed && hover) {
        // Other tools act once for each tile newly entered, not for every movement.
        editor_apply_tool(app, hover->first, hover->second, false);
    }
}

// Finds the cargo whose legend node is hovered; any other node, or none, clears the choice. The
// interface is rebuilt only when the cargo changes.
void overview_legend_hover(App& app) {
    std::optional<std::uint32_t> cargo;
    if (app.ui.hovered)
        for (const auto& [node, c] : app.drawn.main_window.overview_legend)
            if (node == *app.ui.hovered) {
                cargo = c;
                break;
            }
    if (cargo == app.overview.hover_cargo) return;
    app.overview.hover_cargo = cargo;
    app.rebuild_ui();
}

}  // namespace

void App::on_resize(std::uint32_t width, std::uint32_t height) {
    // A zero size is ignored, so the last usable size stays in force.
    if (width == 0 || height == 0 || (width == window_width && height == window_height)) return;
    window_width = width;
    window_height = height;
    rebuild_ui();
}

void App::on_cursor_moved(float x, float y) {
    GameSession* g = game();
    // The pan needs the previous pointer position, so it comes before the pointer is updated.
    if (drag_active && pointer && g) {
        const float gain = config.gameplay.invert_drag ? -1.0f : 1.0f;
        const render::Camera from = g->camera;
        // The two axes have opposite signs: a move from (100, 100) to (110, 105) pans by (-10, 5),
        // or by (10, -5) with the drag inverted.
        g->camera.pan_pixels(-(x - pointer->first) * gain, (y - pointer->second) * gain);
        keep_camera_on_map(*this, *g, from);
        // The construction preview and the overview are redrawn for the moved camera, with the new
        // pointer position already stored for the rebuild.
        if (g->build.tool != TOOL_NONE || overview.on) {
            pointer = std::pair{x, y};
            rebuild_ui();
        }
    }
    pointer = std::pair{x, y};
    ui_input(ui::input::PointerMoved{x, y});
    // The events just sent may have ended or replaced the game, so it is fetched again here and
    // before each later step that uses it.
    g = game();
    if (g) update_construction_hover(*this, *g, x, y);
    g = game();
    if (g && g->editor) editor_pointer(*this, *g, y);
    g = game();
    if (g && overview.on && !g->editor) overview_legend_hover(*this);
    hover_info(*this);
    show_front_end_hint(*this);
}

// A drag ends when the pointer leaves the window and does not resume on its return; it takes a new
// press.
void App::on_cursor_left() {
    pointer.reset();
    drag_active = false;
    ui.handle_input(ui::input::PointerLeft{});
}

// The widget tree takes the button first, but its events are held back until the map side has
// dealt with the press or release, and are sent last.
void App::on_mouse_button(bool primary, bool pressed) {
    const std::uint8_t button = primary ? 0 : 1;
    if (pressed) {
        // A press during the video only stops it and reaches neither the widgets nor the map.
        if (intro_video->player) {
            stop_video(*this);
            return;
        }
        auto events = ui.handle_input(ui::input::ButtonPressed{button});
        GameSession* g = game();
        if (primary) {
            primary_press(*this);
            // A primary press calls off a click of the other button still waiting for its release.
            pending_right_click.reset();
            if (over_widget(*this))
                audio_requests.push_back(AudioRequest::play_cue(CUE_MOUSE_CLICK));
        } else {
            drag_active = g && !over_widget(*this);
            // Pressing the other button while the primary one is down keeps the primary release
            // from inspecting a tile.
            mouse_button_held = false;
            // Another button cancels a track drag.
            if (g && (g->build.tool != TOOL_NONE || g->editor)) {
                const bool was_dragging = g->build.drag_start.has_value();
                g->build.drag_start.reset();
                track_press_on_map = false;
                if (was_dragging) {
                    g->build.preview.reset();
                    rebuild_ui();
                }
            }
            // Kept only for a press off the widgets in a running game; other_release measures its
            // click from this position.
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
    // Sent after the release is handled, so a dialog these events open is not among those
    // other_release tests for.
    dispatch_from_click(*this, std::move(events));
}

// The wheel goes to the first taker, from the credits down through the options, lobby roster,
// dialogs, info panel and list box, and zooms the map only when none of them claims it.
void App::on_wheel(float notches) {
    (void)ui.handle_input(ui::input::Wheel{notches});
    FrontEndState* fe = front_end();
    if (fe && fe->menu_screen == MENU_CREDITS) {
        scroll_credits(*this, notches * -60.0f);
        return;
    }
    if (overlay == OverlayWindow::Options) {
        // Lists, and the Language and Keys tabs, scroll by themselves.
        if (!over_list(*this)) scroll_options(*this, -wheel_rows(notches, 1.0f));
        return;
    }
    if (fe && fe->menu_screen == MENU_LOBBY && lobby && pointer_over(*this, lobby->roster_node)) {
        scroll_lobby_roster(*lobby, -wheel_rows(notches, 1.0f));
        rebuild_ui();
        return;
    }
    GameSession* g = game();
    if (!g) return;
    if (!g->dialogs.empty()) {
        const Dialog& top = g->dialogs.back();
        // At least one step is taken however small the turn. The size comes from the absolute
        // value, and the direction is chosen below from the sign.
        const std::int32_t n = std::max(wheel_rows(std::fabs(notches), 1.0f), 1);
        if (const ReportsDialog* reports = top.as<ReportsDialog>();
            reports && reports->page >= REPORTS_PAGE_RANKINGS) {
            reports_page_scroll(*this, notches > 0 ? -3 * n : 3 * n, false);
        } else if (top.is<EnginePurchaseDialog>()) {
            for (std::int32_t i = 0; i < n; ++i)
                engine_list_navigate(*this, notches > 0 ? 5292 : 5293);
        }
        // An open dialog uses up the wheel even if it has nothing to scroll, so the map behind it
        // does not zoom.
        return;
    }
    if (g->info_panel_open()) {
        scroll_info_panel(*this, -wheel_rows(notches, 3.0f));
        return;
    }
    if (ui.hovered && ui.hovered == drawn.main_window.list_box) {
        // The subtraction is signed so that scrolling above the top stops at 0: row 1 less 3 gives
        // -2, which would wrap to a huge row if unsigned.
        g->list_box.first = static_cast<std::uint64_t>(std::max<std::int64_t>(
            static_cast<std::int64_t>(g->list_box.first) - wheel_rows(notches, 3.0f), 0));
        rebuild_ui();
        return;
    }
    if (over_widget(*this)) return;
    // The camera before the zoom is handed to keep_camera_on_map together with the changed one, as
    // in a drag.
    const render::Camera from = g->camera;
    g->camera.zoom_by(
        zoom_factor(notches, config.gameplay.zoom_speed, config.gameplay.invert_zoom));
    keep_camera_on_map(*this, *g, from);
    if (g->build.tool != TOOL_NONE || overview.on) rebuild_ui();
}

void App::on_scale_factor(double factor) {
    // The factor is stored even when the interface scale is fixed and does not follow it.
    scale_factor = factor;
    if (ui_scale_fixed) return;
    const std::uint32_t scale = ui::ui_scale_from_scale_factor(factor);
    if (scale == ui_scale) return;
    ui_scale = scale;
    rebuild_ui();
}

// Drops keys, modifiers and buttons taken as held. The press position can stay, since
// primary_release uses it only while mouse_button_held is set.
void App::release_input() {
    held_keys.clear();
    drag_active = false;
    mouse_button_held = false;
    ctrl_held = false;
    shift_held = false;
}

}  // namespace kelbo::game
