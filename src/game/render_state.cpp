#include "game/render_state.hpp"

#include "game/app.hpp"
#include "game/game_window.hpp"
#include "gpu/offscreen.hpp"
#include "ui/text_style.hpp"

namespace kelbo::game {

std::expected<RenderState, gpu::Error> RenderState::create(std::shared_ptr<gpu::Context> device,
                                                           gpu::TextureFormat format,
                                                           std::uint32_t width,
                                                           std::uint32_t height, ui::Skin skin) {
    auto renderer = ui::UiRenderer::create(format, std::move(skin));
    if (!renderer) return std::unexpected(std::move(renderer.error()));
    RenderState state{std::move(device), std::move(*renderer), std::nullopt, nullptr, 1, 1, format};
    state.resize(width, height);
    return state;
}

void RenderState::resize(std::uint32_t w, std::uint32_t h) {
    if (w == 0 || h == 0) return;
    width = w;
    height = h;
    // TODO: the map renderer follows the size (its depth texture).
}

void draw_frame(RenderState& state, App& app, const gpu::Target& target, std::uint32_t anim_tick) {
    state.ui_renderer.script = ui::font_script_for_language(app.lang.locale);
    for (const ImageUpdate& update : app.image_uploads)
        state.ui_renderer.write_image(update.image, update.pixels);
    app.image_uploads.clear();
    if (auto scene = app.take_map_scene()) state.map_scene = std::move(scene);
    // TODO: the map renderer: in a running game it draws the map with the
    // session's camera, the waiting live objects (replacing both snapshots
    // after a reset, else pushed), the blend and the animation tick, and the
    // interface goes over it without a clear.
    (void)anim_tick;
    app.live_objects.reset();
    state.ui_renderer.render(target, app.ui, FRONT_END_CLEAR);
}

void present_app_frame(RenderState& state, GameWindow& window, App& app, std::uint32_t anim_tick) {
    draw_frame(state, app, window.target(), anim_tick);
    window.present();
}

std::expected<std::vector<std::uint8_t>, gpu::Error> render_app_offscreen(RenderState& state,
                                                                          App& app,
                                                                          std::uint32_t width,
                                                                          std::uint32_t height) {
    if (auto ok = gpu::check_frame_size(width, height); !ok) return std::unexpected(ok.error());
    state.resize(width, height);
    return gpu::render_offscreen(
        *state.device, [&](const gpu::Target& target) { draw_frame(state, app, target, 0); }, width,
        height);
}

}  // namespace kelbo::game
