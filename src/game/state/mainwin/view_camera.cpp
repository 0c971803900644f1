/*
 * Turns the view stored in a map into the live camera and back, and decides when the interface
 * must be rebuilt as the game runs. Both directions measure the bottom band with the same function
 * and apply the same shift with opposite signs, so changing one side alone would move the view on
 * each save and load. Zooms are stored free of the interface scale and multiplied by it on the way
 * in. The rebuild functions compare the present state with values remembered in the session or the
 * app, and update those as they go.
 */
#include "game/state/mainwin/view_camera.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "game/app/app.hpp"

namespace kelbo::game {

namespace {

constexpr double BAND_UNITS = 298;  // 768 - 470
// Map labels are drawn from this sprite scale on.
constexpr float LABEL_SCALE = 0.07f;
constexpr double MARKET_REBUILD_MS = 140;
constexpr std::uint8_t INFO_PANEL_MARKET = 1;

// The camera centre moves by d world units along (-sin theta, cos theta) to
// show a point above the band.
std::pair<double, double> band_shift(std::uint8_t rotation, double d) {
    const double theta = static_cast<double>(static_cast<float>(rotation) * render::QUARTER_TURN -
                                             render::EIGHTH_TURN);
    return {-std::sin(theta) * d, std::cos(theta) * d};
}

// A non-negative count as u32: negative or NaN gives 0, too large the top.
std::uint32_t saturating_u32(double v) {
    // Written as a negated test so that NaN, which fails each comparison, also ends here;
    // converting it or an out-of-range value to an integer would be undefined.
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(v);
}

}  // namespace

BottomBand bottom_band(std::uint32_t width, std::uint32_t height, std::uint32_t ui_scale) {
    const double s = ui_scale / 100.0;
    const double across = width / s / 1024.0;
    const double down = height / s / 768.0;
    // The tighter direction sets the factor, never below 0.3. At scale 100 a 1920 by 1080 window
    // gives min(1.875, 1.406), so the band is round(298 * 1.406) = 419 pixels. The check on across
    // is needed because std::min would hand its NaN on (width 0 at scale 0).
    const double f = std::max(std::isnan(across) ? down : std::min(across, down), 0.3);
    return {s, std::round(BAND_UNITS * f) * s};
}

render::Camera camera_for_viewport(const App& app, const formats::MapView& stored,
                                   std::pair<std::uint64_t, std::uint64_t> map_size,
                                   std::optional<double> zoom) {
    const BottomBand band = bottom_band(app.window_width, app.window_height, app.ui_scale);
    render::Camera c;
    if (stored.is_valid()) {
        const auto centre = stored.to_camera(static_cast<std::uint32_t>(map_size.first),
                                             static_cast<std::uint32_t>(map_size.second));
        // Each level halves or doubles the zoom around level 7, which stands for a factor of 1;
        // level 5 gives 0.25.
        c.zoom =
            static_cast<float>(std::ldexp(1.0, stored.level() - 7) * render::ZOOM_UNIT * band.s);
        c.rotation = static_cast<std::uint8_t>(stored.rotation() & 3);
        c.x = centre.x;
        c.y = centre.y;
    } else {
        // Only the height above the band counts for the fit, at least 64 pixels: a 1024 by 768
        // window at scale 100 leaves 768 - 298 = 470.
        const std::uint32_t vh =
            saturating_u32(std::max(static_cast<double>(app.window_height) - band.pixels, 64.0));
        c = render::Camera::fit_map(map_size.first, map_size.second, app.window_width, vh);
    }
    if (zoom && std::isfinite(*zoom) && *zoom > 0) {
        const double z = *zoom * render::ZOOM_UNIT * band.s;
        c.zoom = static_cast<float>(std::clamp<double>(z, render::ZOOM_MIN, render::ZOOM_MAX));
    }
    // This must come after the zoom is final, since the same band covers more world units when
    // zoomed out.
    const auto [dx, dy] = band_shift(c.rotation, band.pixels / c.zoom);
    c.x = static_cast<float>(c.x + dx);
    c.y = static_cast<float>(c.y + dy);
    return c;
}

std::optional<formats::Map> store_view_in_save(const App& app) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim) return std::nullopt;
    formats::Map map = g->world.to_save();
    formats::MapView view = map.view();
    const render::Camera& c = g->camera;
    const BottomBand band = bottom_band(app.window_width, app.window_height, app.ui_scale);
    // The lower bound keeps log2 away from zero and negative numbers. A NaN passes through
    // std::max here and is caught on the next line.
    const double ratio = std::max(c.zoom / (render::ZOOM_UNIT * band.s), 0.000001);
    // Only whole levels fit in the view: a ratio of 0.3 has log2 of about -1.74, which rounds to
    // -2 and gives level 5. The exact ratio is what saved_zoom returns.
    const double level = std::isnan(ratio) ? 7 : std::round(std::log2(ratio)) + 7;
    const auto stored_level = static_cast<std::int32_t>(std::clamp(level, 2.0, 7.0));
    const auto [dx, dy] = band_shift(c.rotation, band.pixels / c.zoom);
    const double x = c.x - dx, y = c.y - dy;
    // A camera that is not finite leaves the saved view as it was.
    if (std::isfinite(x) && std::isfinite(y)) {
        view.from_camera(static_cast<float>(x), static_cast<float>(y), stored_level,
                         c.rotation & 3u, static_cast<std::uint32_t>(map.width),
                         static_cast<std::uint32_t>(map.height));
        map.set_view(view);
    }
    return map;
}

std::optional<double> saved_zoom(const App& app) {
    const GameSession* g = app.game();
    if (!g) return std::nullopt;
    const BottomBand band = bottom_band(app.window_width, app.window_height, app.ui_scale);
    const double ratio = g->camera.zoom / (render::ZOOM_UNIT * band.s);
    if (!std::isfinite(ratio) || ratio <= 0) return std::nullopt;
    return ratio;
}

bool view_changed(App& app) {
    GameSession* g = app.game();
    if (!g) return false;
    const render::Camera& c = g->camera;
    const LabelViewCache now{g->objects_fingerprint, c.x, c.y, c.zoom, c.rotation,
                             app.ui_scale / 100.0f};
    const auto& old = g->caches.label_view;
    // NaN never equals itself, so a camera holding one counts as changed on each call.
    if (old && old->x == now.x && old->y == now.y && old->zoom == now.zoom &&
        old->rotation == now.rotation && old->fingerprint == now.fingerprint &&
        std::bit_cast<std::uint32_t>(old->scale) == std::bit_cast<std::uint32_t>(now.scale))
        return false;
    // Read before the assignment below, because old refers to the very cache that gets
    // overwritten. Zooming out from 0.08 to 0.06 still returns true once, so that the labels can
    // go; a further step to 0.05 returns false.
    const bool labels_before = old && old->zoom / render::ZOOM_UNIT >= LABEL_SCALE;
    g->caches.label_view = now;
    return now.zoom / render::ZOOM_UNIT >= LABEL_SCALE || labels_before;
}

void rebuild_on_new_day(App& app) {
    GameSession* g = app.game();
    if (!g) return;
    const std::int32_t day = g->world.clock / 1440;
    if (day == g->last_rebuild_day) return;
    // Recorded before the panel check, so a day that begins while a panel or dialog is open is not
    // made up for after it closes.
    g->last_rebuild_day = day;
    if (!g->info_panel_open() && g->dialogs.empty()) app.rebuild_ui();
}

void timed_rebuild(App& app, float dt_ms) {
    GameSession* g = app.game();
    if (!g || info_panel_kind(g->info_panel) != INFO_PANEL_MARKET) return;
    const double old = app.market_rebuild_ms;
    app.market_rebuild_ms = old + dt_ms;
    // Compares the count of whole 140 ms steps before and after the frame: 130 to 150 crosses one
    // and rebuilds. A long frame that crosses several still rebuilds once.
    if (saturating_u32(std::floor(old / MARKET_REBUILD_MS)) !=
        saturating_u32(std::floor(app.market_rebuild_ms / MARKET_REBUILD_MS)))
        app.rebuild_ui();
}

}  // namespace kelbo::game
