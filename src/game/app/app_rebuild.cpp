/*
 * Turns the state of a running game into interface nodes laid over the map view. World positions
 * go through project_tile, which answers in physical pixels, and are divided by ui_units before
 * they become placements in interface units. draw_world_overlays adds the place names first, then
 * the build tool's markers, then the selected overview layer, each under a full-window root of its
 * own. The overview's tile markers share one MarkerContext, whose running count limits how many a
 * rebuild may add. The multiplayer panels and the video layer have entry points of their own and
 * need no map.
 */
#include "game/app/app_rebuild.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/mp/mp_game.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/video/video.hpp"
#include "game/view/overview.hpp"
#include "game/view/place_labels.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/newgame/newgame.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t kGoldText = rgba(230, 194, 106, 255);
constexpr std::uint32_t kWhite = rgba(255, 255, 255, 255);

// The frame of the whole window that a layer's own placements refer to.
ui::NodeIndex full_window_layer(ui::UiTree& tree) {
    return tree.add_root(ui::Panel{{ui::PanelFillKind::None, 0}},
                         ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
}

// The scale is a percentage, so 150 gives 1.5 pixels to one interface unit. Zero is raised to 1
// because callers divide by the result.
float ui_units(const App& app) {
    return static_cast<float>(std::max(app.ui_scale, 1u)) / 100.0f;
}

// At least 1 by 1, so that a window without any area never hands the projection a zero size.
std::pair<std::uint32_t, std::uint32_t> window_pixels(const App& app) {
    return {std::max(app.window_width, 1u), std::max(app.window_height, 1u)};
}

// A build marker: a diamond centred on the tile's projected centre.
void diamond(MarkerContext& c, ui::UiTree& tree, std::pair<std::int32_t, std::int32_t> tile,
             float mw, float mh, std::uint32_t colour) {
    // Tiles off the map are dropped before the projection, so a path or catchment that runs past
    // the map's edge just loses those markers.
    if (!sim::on_map(*c.map, tile.first, tile.second)) return;
    const float s = ui_units(*c.app);
    const auto [wpx, hpx] = window_pixels(*c.app);
    const ScreenPoint p =
        project_tile(c.session->camera, wpx, hpx, *c.map, static_cast<float>(tile.first) + 0.5f,
                     static_cast<float>(tile.second) + 0.5f);
    // The projected point is in pixels while mw and mh are already interface units, so only the
    // point is divided by s.
    const float x = p.sx / s - mw / 2, y = p.sy / s - mh / 2;
    tree.add_child(c.parent, ui::Panel{{ui::PanelFillKind::Diamond, colour}},
                   ui::Placement{x, y, std::max(mw, 2.0f), std::max(mh, 1.0f)});
}

}  // namespace

void draw_place_labels(App& app, GameSession& session, const formats::Map& map, ui::UiTree& tree,
                       std::span<const ClearRect> covered) {
    const float scale = session.camera.zoom / render::ZOOM_UNIT;
    // Written as a negated >=, the test also turns away a scale that is not a number.
    if (!app.data_tables || !(scale >= PLACE_LABEL_MIN_SCALE)) return;
    const float s = ui_units(app);
    const auto [wpx, hpx] = window_pixels(app);
    // The covered rectangles arrive in interface units but the label layout works in pixels: at
    // 150 percent a rectangle 100 wide becomes 150.
    std::vector<ClearRect> occluders;
    for (ClearRect r : covered)
        occluders.push_back({r[0] * s, r[1] * s, r[2] * s, r[3] * s});
    const auto placed = map_overlay_labels(place_label_candidates(app, session, map), scale, s,
                                           static_cast<float>(wpx), static_cast<float>(hpx),
                                           occluders, session.camera.zoom * 0.5f);
    // Leaving before the layer is made keeps an empty root out of the tree.
    if (placed.empty()) return;
    const auto layer = full_window_layer(tree);
    for (const PlacedLabel& label : placed) {
        const float f = label.size / s;
        // The shadow offset is a sixteenth of the text size but at least 1, so text of size 32
        // gets 2.
        const float o = std::max(f / 16.0f, 1.0f);
        const bool script = label.style != 0;
        const std::uint32_t text_colour = script         ? rgba(200, 228, 255, 255)
                                          : !label.minor ? rgba(232, 220, 156, 255)
                                                         : rgba(244, 232, 158, 255);
        ui::TextStyle style;
        style.size = f;
        style.weight = 700;
        style.family = script ? 3 : 0;
        // The same text is added three times: a faint dark copy furthest out, a stronger one
        // nearer, and last the coloured text without an offset, so that the dark copies act as its
        // shadow.
        const std::pair<float, std::uint32_t> passes[] = {
            {1.8f * o, rgba(8, 10, 6, 80)}, {o, rgba(8, 10, 6, 216)}, {0.0f, text_colour}};
        for (const auto& [offset, colour] : passes)
            tree.add_child(layer,
                           ui::Label{label.text, style, colour, false, ui::TextAlign::Centre},
                           ui::Placement{label.left / s + offset, label.top / s + offset,
                                         label.width / s, label.height / s});
    }
}

namespace {

// Marks what the active tool would build, then the hovered tile. The context's count, width and
// height stay 0 because diamond reads none of them, so the path caps are the only limits here.
void build_markers(App& app, GameSession& session, const formats::Map& map, ui::UiTree& tree) {
    MarkerContext c{0, &map, &app, &session, 0, 0, full_window_layer(tree)};
    // The camera zoom in interface units: a marker for a full tile is z wide and z / 2 high.
    const float z = session.camera.zoom / ui_units(app);
    const std::uint32_t refused = rgba(240, 80, 64, 144);
    const auto& preview = session.build.preview;
    const bool valid = preview && !preview->refusal;
    // This reads the preview without a test, so it may be called only when there is one. Tiles
    // past the cap go unmarked, and a refusal colours the whole path red, not just the tile at
    // fault.
    auto path = [&](std::size_t cap, std::uint32_t good) {
        const std::size_t n = std::min(preview->tiles.size(), cap);
        for (std::size_t i = 0; i < n; ++i)
            diamond(c, tree, preview->tiles[i], 0.9f * z, 0.45f * z, valid ? good : refused);
    };
    if (session.build.tool == TOOL_TRACK) {
        if (preview) path(TRACK_PATH_MARKER_CAP, rgba(96, 224, 96, 144));
        // The start of the drag is marked even while there is no preview.
        if (session.build.drag_start)
            diamond(c, tree, *session.build.drag_start, z, z / 2, rgba(255, 255, 255, 160));
    } else if (session.build.tool == TOOL_STATION) {
        if (preview && preview->placement) {
            const auto& tiles = preview->footprint;
            std::int64_t sx = 0, sy = 0;
            for (const auto& [x, y] : tiles) {
                sx += x;
                sy += y;
            }
            const BuildTile centre =
                footprint_centre(sx, sy, static_cast<std::int64_t>(tiles.size()),
                                 {preview->placement->x, preview->placement->y});
            // The faint catchment goes in before the footprint, so that the station's own tiles
            // are added over it.
            for (const auto& tile :
                 coverage_tiles(centre.first, centre.second, preview->catchment_radius))
                diamond(c, tree, tile, 0.85f * z, 0.425f * z, rgba(240, 200, 64, 56));
            // A refusal outranks nearby track: red when refused, green when allowed with track
            // near, yellow when allowed without it.
            const std::uint32_t colour = !valid                ? refused
                                         : preview->near_track ? rgba(96, 224, 96, 144)
                                                               : rgba(240, 224, 80, 144);
            for (const auto& tile : tiles)
                diamond(c, tree, tile, z, z / 2, colour);
        }
    } else if (session.build.tool != TOOL_NONE && preview) {
        path(TOOL_PATH_MARKER_CAP, rgba(240, 144, 48, 112));
    }
    if (session.build.hover)
        diamond(c, tree, *session.build.hover, z, z / 2, rgba(255, 255, 255, 112));
}

// Marks every tile of the industries that handle a chosen cargo. With supply_demand set, a tile
// gets one marker coloured by the industry's role; without it, a producing and an accepting marker
// can share the tile.
void industry_layer(App& app, const OverviewData& data, MarkerContext& c, ui::UiTree& tree,
                    bool supply_demand) {
    // A copy, so that the hovered cargo joins in for this drawing alone and the stored selection
    // stays as it is.
    std::set<std::uint32_t> chosen = app.overview.cargos;
    if (app.overview.hover_cargo) chosen.insert(*app.overview.hover_cargo);
    // With nothing chosen, the plain layer stays empty, while the supply and demand layer takes in
    // every cargo that the industries list.
    if (chosen.empty()) {
        if (!supply_demand) return;
        for (const auto& industry : data.industries) {
            chosen.insert(industry.supplied.begin(), industry.supplied.end());
            chosen.insert(industry.demanded.begin(), industry.demanded.end());
        }
    }
    auto any_chosen = [&](const std::vector<std::uint8_t>& cargos) {
        return std::any_of(cargos.begin(), cargos.end(),
                           [&](std::uint8_t cargo) { return chosen.contains(cargo); });
    };
    for (const auto& industry : data.industries) {
        const bool produces = any_chosen(industry.supplied);
        const bool accepts = any_chosen(industry.demanded);
        if (!produces && !accepts) continue;
        // The bounds are inclusive, so x0 equal to x1 is still one column; only an inverted
        // rectangle is skipped.
        if (industry.x0 > industry.x1 || industry.y0 > industry.y1) continue;
        for (std::int32_t y = industry.y0; y <= industry.y1; ++y) {
            for (std::int32_t x = industry.x0; x <= industry.x1; ++x) {
                if (supply_demand) {
                    // Industries without a match were skipped above, so the last case means demand
                    // alone: yellow for both roles, green for supply, red for demand.
                    const std::uint32_t colour = produces && accepts ? rgba(250, 204, 21, 216)
                                                 : produces          ? rgba(16, 185, 129, 216)
                                                                     : rgba(239, 68, 68, 216);
                    add_tile_marker(c, tree, x, y, colour, 0.0f);
                    continue;
                }
                // A shrink of -0.1 makes the marker a tenth larger than the tile. Where the
                // industry also accepts, the second marker shrinks by 0.4 so that the white one
                // still shows around it.
                if (produces) add_tile_marker(c, tree, x, y, rgba(255, 255, 255, 200), -0.1f);
                if (accepts)
                    add_tile_marker(c, tree, x, y, rgba(255, 216, 32, 216),
                                    produces ? 0.4f : -0.1f);
            }
        }
    }
}

void station_layer(App& app, GameSession& session, const formats::Map& map, ui::UiTree& tree,
                   ui::NodeIndex layer) {
    // Missing or empty cargo tables count as one kind, so station_cargo_markers is never given 0.
    const std::uint64_t kinds =
        app.data_tables ? std::max<std::uint64_t>(app.data_tables->cargo_types.size(), 1) : 1;
    const float s = ui_units(app);
    const auto [wpx, hpx] = window_pixels(app);
    const float W = static_cast<float>(wpx) / s, H = static_cast<float>(hpx) / s;
    // The boxes grow with the window's height within limits: a height of 1050 gives 1.5, 350 is
    // held at 0.8, and from 1120 on it stays at 1.6.
    const float G = std::min(std::max(H / 700.0f, 0.8f), 1.6f);
    for (const StationMarker& m : station_cargo_markers(map, kinds)) {
        const ScreenPoint p =
            project_tile(session.camera, wpx, hpx, map, static_cast<float>(m.x) + 0.5f,
                         static_cast<float>(m.y) + 0.5f);
        // The box is centred sideways on the projected tile, and its lower edge sits 6 units above
        // that point.
        const float x = p.sx / s - 15 * G, y = p.sy / s - 16 * G - 6, w = 30 * G, h = 16 * G;
        // Station boxes do not pass through add_tile_marker, so they are tested against the window
        // here and the marker cap does not apply to them.
        if (x + w < 0 || y + h < 0 || x > W || y > H) continue;
        // Each bound belongs to the lower step: 5 is still green, 15 still olive, 16 already red,
        // and grey is kept for 0.
        const std::uint32_t colour = m.count == 0    ? rgba(80, 88, 80, 224)
                                     : m.count <= 5  ? rgba(42, 122, 52, 232)
                                     : m.count <= 15 ? rgba(160, 140, 28, 232)
                                                     : rgba(168, 48, 40, 232);
        const auto box = tree.add_child(layer, ui::Panel{{ui::PanelFillKind::Solid, colour}},
                                        ui::Placement{x, y, w, h});
        auto style = ui::text_style(1);
        style.size = std::max(std::round(0.8f * G * style.size), 9.0f);
        style.shadow = true;
        tree.add_child(
            box, ui::Label{std::to_string(m.count), style, kWhite, false, ui::TextAlign::Centre},
            ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
    }
}

void overview_layers(App& app, GameSession& session, const formats::Map& map, ui::UiTree& tree) {
    const float s = ui_units(app);
    const auto [wpx, hpx] = window_pixels(app);
    MarkerContext c{0,
                    &map,
                    &app,
                    &session,
                    static_cast<float>(wpx) / s,
                    static_cast<float>(hpx) / s,
                    full_window_layer(tree)};
    switch (app.overview.mode) {
        case 0:
        case 5:
            industry_layer(app, session.caches.overview, c, tree, app.overview.mode == 5);
            break;
        case 1:
            station_layer(app, session, map, tree, c.parent);
            break;
        case 4: {
            // An id of 256 or more counts as no choice; every tile then gets the muted colour and
            // the smaller size.
            const bool chosen = app.overview.company && *app.overview.company < 256;
            for (const auto& tile : session.caches.overview.tiles) {
                const bool mine = chosen && tile.owner == *app.overview.company;
                add_tile_marker(
                    c, tree, static_cast<std::int32_t>(tile.x), static_cast<std::int32_t>(tile.y),
                    mine ? rgba(255, 240, 64, 224) : rgba(96, 128, 192, 96), mine ? 0.0f : 0.2f);
            }
            break;
        }
        case 2:
        case 3:
        case 6:
        case 7: {
            const auto palette =
                overview_palette(app.overview.mode, app.config.accessibility.colorblind);
            // The palette's colours come with alpha 255. The mask below clears that top byte, so
            // that the layer's own alpha can take its place.
            const std::uint32_t alpha = app.overview.mode == 2 ? 208 : 216;
            for (const auto& tile : session.caches.overview.tiles) {
                const auto index =
                    overview_index(app.overview.mode, tile, session.caches.overview.max);
                if (!index) continue;
                add_tile_marker(c, tree, static_cast<std::int32_t>(tile.x),
                                static_cast<std::int32_t>(tile.y),
                                (palette[*index] & 0x00ffffffu) | (alpha << 24), 0.0f);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

// The cheap tests and the cap come before the projection. The count rises only once the marker is
// known to touch the window, so tiles out of view do not use up the cap.
void add_tile_marker(MarkerContext& context, ui::UiTree& tree, std::int32_t x, std::int32_t y,
                     std::uint32_t colour, float shrink) {
    if (x < 0 || y < 0 || context.count >= OVERVIEW_MARKER_CAP) return;
    if (!sim::on_map(*context.map, x, y)) return;
    const App& app = *context.app;
    const float s = ui_units(app);
    const auto [wpx, hpx] = window_pixels(app);
    const ScreenPoint p = project_tile(context.session->camera, wpx, hpx, *context.map,
                                       static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    const float z = context.session->camera.zoom / s;
    // With z at 20 and a shrink of 0.2 the marker is 16 by 8; a negative shrink enlarges it.
    const float w = z * (1.0f - shrink), h = z / 2 * (1.0f - shrink);
    const float px = p.sx / s - w / 2, py = p.sy / s - h / 2;
    // A floor of 2 by 1 units keeps the marker visible when the camera is zoomed far out.
    const float rw = std::max(w, 2.0f), rh = std::max(h, 1.0f);
    if (px + rw < 0 || py + rh < 0 || px > context.width || py > context.height) return;
    ++context.count;
    tree.add_child(context.parent, ui::Panel{{ui::PanelFillKind::Overlay, colour}},
                   ui::Placement{px, py, rw, rh});
}

std::vector<std::pair<std::int32_t, std::int32_t>> coverage_tiles(std::int32_t cx, std::int32_t cy,
                                                                  std::int32_t radius) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    // A negative radius is taken as 0, which leaves just the centre tile.
    const std::int32_t r = std::max(radius, 0);
    // The added r / 2 fills the circle out a little. For r = 2 the limit is 5, so the offset (2,
    // 1) is in and (2, 2), at 8, is out: 21 tiles in all. Tiles off the map are not removed here;
    // the drawing does that.
    for (std::int32_t dy = -r; dy <= r; ++dy)
        for (std::int32_t dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy <= r * r + r / 2) out.emplace_back(cx + dx, cy + dy);
    return out;
}

std::array<std::uint32_t, 5> overview_palette(std::uint8_t mode, ColorblindMode colorblind) {
    using P = std::array<std::array<std::uint8_t, 3>, 5>;
    // Off; protanopia and deuteranopia; tritanopia.
    static constexpr P grade[3] = {
        P{{{80, 208, 80}, {180, 224, 64}, {240, 224, 64}, {240, 144, 48}, {224, 64, 64}}},
        P{{{43, 131, 186}, {171, 221, 164}, {255, 255, 191}, {253, 174, 97}, {215, 25, 28}}},
        P{{{27, 120, 55}, {127, 191, 123}, {231, 212, 232}, {175, 141, 193}, {118, 42, 131}}}};
    static constexpr P traffic[3] = {
        P{{{64, 128, 240}, {64, 200, 200}, {96, 216, 80}, {240, 216, 64}, {232, 64, 48}}},
        P{{{43, 131, 186}, {100, 181, 246}, {255, 213, 79}, {251, 140, 0}, {183, 28, 28}}},
        P{{{0, 105, 92}, {38, 166, 154}, {244, 143, 177}, {216, 27, 96}, {136, 14, 79}}}};
    static constexpr P profit[3] = {
        P{{{40, 208, 80}, {132, 204, 22}, {240, 216, 64}, {240, 128, 32}, {224, 48, 48}}},
        P{{{43, 131, 186}, {100, 181, 246}, {255, 213, 79}, {251, 140, 0}, {183, 28, 28}}},
        P{{{0, 121, 107}, {77, 182, 172}, {244, 143, 177}, {216, 27, 96}, {136, 14, 79}}}};
    static constexpr P congestion[3] = {
        P{{{6, 182, 212}, {16, 185, 129}, {250, 204, 21}, {251, 146, 60}, {220, 38, 38}}},
        P{{{2, 136, 209}, {79, 195, 247}, {255, 213, 79}, {251, 140, 0}, {183, 28, 28}}},
        P{{{0, 137, 123}, {128, 203, 196}, {248, 187, 208}, {216, 27, 96}, {136, 14, 79}}}};
    // Every setting other than Off and Tritanopia lands on variant 1, and so would a newly added
    // one.
    const std::size_t variant = colorblind == ColorblindMode::Tritanopia ? 2
                                : colorblind == ColorblindMode::Off      ? 0
                                                                         : 1;
    // A mode other than 2, 3 or 6 falls through to the congestion colours, so the caller has to
    // decide beforehand whether the layer is a coloured one.
    const P& p = mode == 2   ? grade[variant]
                 : mode == 3 ? traffic[variant]
                 : mode == 6 ? profit[variant]
                             : congestion[variant];
    std::array<std::uint32_t, 5> out{};
    for (std::size_t i = 0; i < 5; ++i)
        out[i] = rgba(p[i][0], p[i][1], p[i][2], 255);
    return out;
}

// Every index returned lies in 0 to 4, which lets the caller read the five-colour palette without
// a range check. Keep that when changing the steps.
std::optional<std::size_t> overview_index(std::uint8_t mode, const OverviewTrackTile& tile,
                                          float maximum) {
    const float value = tile.traffic;
    switch (mode) {
        case 2: {
            const std::uint8_t g = tile.grade;
            // Each bound belongs to the higher step: grade 10 gives 1, 30 gives 3, and 50 or more
            // gives 4.
            return g < 10 ? 0 : g < 20 ? 1 : g < 30 ? 2 : g < 50 ? 3 : 4;
        }
        case 3: {
            // A tile without traffic gets no marker, and testing the maximum keeps the division
            // from meeting zero. Traffic of 30 against a maximum of 100 is a share of 0.3 and
            // gives 2.
            if (!(value > 0) || !(maximum > 0)) return std::nullopt;
            const float r = value / maximum;
            return r < 0.05f ? 0 : r < 0.2f ? 1 : r < 0.45f ? 2 : r < 0.75f ? 3 : 4;
        }
        case 6: {
            // The steps run the other way here: the busiest tiles get 0, and a tile without
            // traffic gets 4 instead of going unmarked. A share of 0.3 gives 1.
            if (!(value > 0) || !(maximum > 0)) return 4;
            const float r = value / maximum;
            return r >= 0.5f ? 0 : r >= 0.2f ? 1 : r >= 0.05f ? 2 : 3;
        }
        case 7: {
            // Without traffic the grade is not looked at, so a steep but unused tile still gets 0.
            if (!(value > 0) || !(maximum > 0)) return 0;
            // The weights add up to 1.1. Half the maximum traffic on grade 25 scores 0.375 + 0.175
            // = 0.55 and gives 2. Full traffic on grade 0 scores 0.75 and stops at 3, so the top
            // step needs some grade as well.
            const float score = 0.75f * std::min(value / maximum, 1.0f) +
                                0.35f * std::min(static_cast<float>(tile.grade) / 50.0f, 1.0f);
            return score >= 0.85f   ? 4
                   : score >= 0.6f  ? 3
                   : score >= 0.35f ? 2
                   : score >= 0.15f ? 1
                                    : 0;
        }
        default:
            return std::nullopt;
    }
}

std::uint8_t chat_line_grey(float seconds_left) {
    // Full brightness lasts until 2 seconds are left, then it fades: 1 second gives 120 of 240.
    // The lower limit of 0.2 keeps a line at 48 to the end rather than letting it go black.
    const float bright = std::min(std::max(0.5f * seconds_left, 0.2f), 1.0f);
    return static_cast<std::uint8_t>(std::floor(std::min(std::max(240.0f * bright, 0.0f), 255.0f)));
}

std::string mp_status_text(const MpGame& mp) {
    if (mp.seats.size() < 2) return "MP: 1p";
    // The worst delay among the seats that are not local: remote seats at 40 and 80 show 80. When
    // every seat is local it stays 0.
    std::uint32_t ms = 0;
    for (const MpSeat& seat : mp.seats)
        if (!seat.local) ms = std::max(ms, seat.latency_ms);
    return fmt::format("MP: {}p ({}ms)", mp.seats.size(), ms);
}

void draw_world_overlays(App& app, GameSession& session, ui::UiTree& tree) {
    // A session without a simulation has no map, and then none of the layers is added.
    const formats::Map* map = session.world.sim ? &session.world.sim->map : nullptr;
    if (map) {
        const float s = ui_units(app);
        const auto [wpx, hpx] = window_pixels(app);
        // The frame's rectangles are worked out in interface units, the unit in which
        // draw_place_labels expects its covered areas.
        draw_place_labels(
            app, session, *map, tree,
            mainwin_frame_rects(static_cast<float>(wpx) / s, static_cast<float>(hpx) / s));
    }
    if (map && session.build.tool != TOOL_NONE) build_markers(app, session, *map, tree);
    if (map && app.overview.on) overview_layers(app, session, *map, tree);
}

void draw_multiplayer_panels(App& app, const MpGame& mp, ui::UiTree& tree) {
    const float s = ui_units(app);
    const auto [wpx, hpx] = window_pixels(app);
    const float W = static_cast<float>(wpx) / s, H = static_cast<float>(hpx) / s;
    // The tighter side of the window sets the scale: 1536 by 960 units gives 1.5 and 1.25, so k is
    // 1.25. The limits keep the panels readable in small windows and modest in large ones.
    const float k = std::min(std::max(std::min(W / 1024.0f, H / 768.0f), 0.65f), 2.5f);
    const auto layer = full_window_layer(tree);
    const ui::Placement fill{0, 0, 0, 0, ui::Anchor::Fill};
    auto panel = [&](std::uint32_t colour, ui::Placement at) {
        return tree.add_child(layer, ui::Panel{{ui::PanelFillKind::Solid, colour}}, at);
    };

    // The box is 130 wide and starts 140 from the right edge, which leaves a margin of 10, all
    // times k.
    const auto status = panel(rgba(0, 0, 0, 160), {W - 140 * k, 6 * k, 130 * k, 22 * k});
    tree.add_child(
        status,
        ui::Label{mp_status_text(mp), ui::text_style(2), kGoldText, false, ui::TextAlign::Centre},
        fill);
    if (mp.desync_shown) {
        const auto box =
            panel(rgba(176, 16, 16, 224), {(W - 320 * k) / 2, 40 * k, 320 * k, 28 * k});
        tree.add_child(
            box,
            ui::Label{fmt::format("{} (min {})", lng_text(app.lang, 2320, "Out of Synch"),
                                  mp.desync_minute),
                      ui::text_style(3), kWhite, false, ui::TextAlign::Centre},
            fill);
    }
    if (mp.left_notice) {
        const auto box = panel(rgba(32, 32, 32, 224), {(W - 440 * k) / 2, 72 * k, 440 * k, 36 * k});
        tree.add_child(
            box,
            ui::Label{fmt::format("Player {} has left. Position assumed by AI.", *mp.left_notice),
                      ui::text_style(2), kGoldText, false, ui::TextAlign::Centre},
            fill);
    }
    // The chat takes 45 percent of the width within its limits: with k = 1, a width of 1024 gives
    // 460.8. The message box and the typing box share this width and so line up.
    const float cw = std::min(std::max(0.45f * W, 280 * k), 520 * k);
    if (!mp.chat_lines.empty()) {
        const float n = static_cast<float>(mp.chat_lines.size());
        // Three lines make a box 62 high at k = 1. Its lower edge stays at H - 160 * k, so it
        // grows upwards and ends 4 * k above the typing box.
        const float h = 18 * k * n + 8 * k;
        const auto box = panel(rgba(0, 0, 0, 112), {12 * k, H - 160 * k - h, cw, h});
        const auto column = tree.add_child(box, ui::Panel{{ui::PanelFillKind::None, 0}}, fill);
        // The layout is set before any line is added, and the reference is not used after that.
        auto& node = tree.node(column);
        node.layout = ui::ChildLayout::StackStart;
        node.axis = ui::StackAxis::Column;
        node.spacing = 2 * k;
        node.padding = 4 * k;
        for (const auto& line : mp.chat_lines) {
            const std::uint8_t g = chat_line_grey(line.seconds_left);
            tree.add_child(
                column,
                ui::Label{fmt::format("{}:  {}", line.sender, line.text), ui::text_style(2),
                          rgba(g, g, g, 255), false, ui::TextAlign::Left},
                ui::Placement{0, 0, cw - 12 * k, 18 * k});
        }
    }
    if (mp.chat_open) {
        const auto box = panel(rgba(16, 20, 16, 240), {12 * k, H - 156 * k, cw, 32 * k});
        tree.add_child(box,
                       ui::Label{fmt::format("Chat: {}_", mp.chat_line), ui::text_style(2),
                                 kGoldText, false, ui::TextAlign::Left},
                       ui::Placement{8 * k, 6 * k, cw - 70 * k, 20 * k});
        // A line of nothing but spaces and tabs counts as not typed, and the Send button is given
        // that as its last value.
        const bool typed = mp.chat_line.find_first_not_of(" \t") != std::string::npos;
        auto style = ui::text_style(2);
        tree.add_child(
            box, ui::Button{lng_text(app.lang, 1724, "Send"), ui::kNoShortcut, style, 15060, typed},
            ui::Placement{cw - 60 * k, 4 * k, 52 * k, 24 * k});
    }
}

// The intro video and its image must both be present, since they are read without a test. The
// opaque black root covers the window, so it also fills the bars that a contained picture of
// another shape leaves.
void draw_video_layer(App& app, ui::UiTree& tree) {
    const auto layer = tree.add_root(ui::Panel{{ui::PanelFillKind::Solid, rgba(0, 0, 0, 255)}},
                                     ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
    tree.add_child(layer, ui::Image{{ui::ImageFitKind::Contain, 100}, *app.intro_video->image},
                   ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
    auto style = ui::text_style(1);
    style.size = std::max(std::round(1.1f * style.size), 10.0f);
    tree.add_child(layer,
                   ui::Label{tr(app.lang, "Press Esc, Space or click to skip"), style,
                             rgba(180, 170, 142, 255), false, ui::TextAlign::Right},
                   ui::Placement{12, 8, 360, 20, ui::Anchor::BottomRight});
}

}  // namespace kelbo::game
