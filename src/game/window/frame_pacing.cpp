/*
 * Decides whether another frame would look different from the last one. shown_frame takes a
 * snapshot of what the picture is made from, and frame_needed later holds it against the App's
 * present state. The tick and size come from the caller in both.
 */
#include "game/window/frame_pacing.hpp"

#include "game/app/app.hpp"

namespace kelbo::game {

ShownFrame shown_frame(const App& app, std::uint32_t anim_tick, std::uint32_t width,
                       std::uint32_t height) {
    ShownFrame f;
    f.tree = app.ui;
    if (const GameSession* g = app.game()) f.camera = g->camera;
    f.blend = app.blend;
    f.anim_tick = anim_tick;
    f.width = width;
    f.height = height;
    return f;
}

bool frame_needed(const App& app, const std::optional<ShownFrame>& shown, bool events,
                  std::uint32_t anim_tick, std::uint32_t width, std::uint32_t height) {
    // The first test also guards the reads through `shown` further down.
    if (!shown || events) return true;
    if (app.live_objects || app.new_scene || app.scene_dirty || !app.image_uploads.empty())
        return true;
    const GameSession* g = app.game();
    const std::optional<render::Camera> camera =
        g ? std::optional<render::Camera>(g->camera) : std::nullopt;
    // The map's animation shows only with a game.
    const bool animated = g && shown->anim_tick != anim_tick;
    // The tree comparison comes last, so it runs only when the simple values all match.
    return animated || shown->camera != camera || shown->blend != app.blend ||
           shown->width != width || shown->height != height ||
           !ui::same_picture(shown->tree, app.ui);
}

bool animation_stands(const App& app) {
    const GameSession* g = app.game();
    return g && !g->editor && !g->mp && g->world.speed == 0;
}

}  // namespace kelbo::game
