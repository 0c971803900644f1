#include "game/window/render_state.hpp"

#include <fmt/core.h>

#include <cstdio>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "game/app/app.hpp"
#include "game/window/game_window.hpp"
#include "gpu/offscreen.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {

std::expected<RenderState, gpu::Error> RenderState::create(std::shared_ptr<gpu::Context> device,
                                                           gpu::TextureFormat format,
                                                           std::uint32_t width,
                                                           std::uint32_t height, ui::Skin skin) {
    auto renderer = ui::UiRenderer::create(format, std::move(skin));
    if (!renderer) return std::unexpected(std::move(renderer.error()));
    RenderState state{
        std::move(device), std::move(*renderer), std::nullopt, std::nullopt, 1, 1, format};
    state.resize(width, height);
    return state;
}

void RenderState::resize(std::uint32_t w, std::uint32_t h) {
    if (w == 0 || h == 0) return;
    width = w;
    height = h;
    if (map_renderer) map_renderer->resize(w, h);
}

namespace {

// Back in the menus after a game the map view and the scenes it drew go,
// as do the game's pictures in the interface atlas (the menu's come back as
// it draws them), and the memory they held is handed back to the system
// (the C library keeps freed pages for itself otherwise), so that a menu
// after a game is as small as one before it.
void release_map_view(RenderState& state, App& app) {
    if (!std::exchange(state.game_shown, false)) return;
    state.ui_renderer.drop_atlas();
    state.map_renderer.reset();
    app.render_scene.reset();
    app.new_scene.reset();
    app.live_objects.reset();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

void draw_frame(RenderState& state, App& app, const gpu::Target& target, std::uint32_t anim_tick) {
    state.ui_renderer.script = ui::font_script_for_language(app.lang.locale);
    for (const ImageUpdate& update : app.image_uploads)
        state.ui_renderer.write_image(update.image, update.pixels);
    app.image_uploads.clear();
    if (auto scene = app.take_map_scene()) {
        if (state.map_renderer) {
            state.map_renderer->upload_terrain(std::move(scene));
        } else if (auto made = render::MapRenderer::create(state.format, state.width, state.height,
                                                           std::move(scene))) {
            state.map_renderer.emplace(std::move(*made));
        } else {
            // Without a map view the game still runs; the interface shows over
            // the plain clear colour and the reason goes to the log.
            fmt::print(stderr, "cannot draw the map: {}\n", gpu::error_text(made.error()));
        }
    }
    std::optional<render::LiveObjects> live = std::exchange(app.live_objects, std::nullopt);
    const GameSession* game = app.game();
    if (!game)
        release_map_view(state, app);
    else if (!std::exchange(state.game_shown, true))
        // The menu's pictures are not drawn in a game: the atlas keeps what
        // the game draws.
        state.ui_renderer.drop_atlas();
    if (!game || !state.map_renderer) {
        state.ui_renderer.render(target, app.ui, FRONT_END_CLEAR);
        return;
    }
    render::MapRenderer& map = *state.map_renderer;
    if (live) {
        if (app.live_objects_reset)
            map.set_live_objects(std::move(*live));
        else
            map.push_live_objects(std::move(*live));
    }
    map.set_blend(app.blend);
    map.water_frame = anim_tick & 15u;
    map.anim = anim_tick;
    map.draw(target, game->camera);
    state.ui_renderer.render_kept(target, app.ui);
}

void present_app_frame(RenderState& state, GameWindow& window, App& app, std::uint32_t anim_tick) {
    draw_frame(state, app, window.target(), anim_tick);
    window.present();
}

std::expected<std::vector<std::uint8_t>, gpu::Error> render_app_offscreen(RenderState& state,
                                                                          App& app,
                                                                          std::uint32_t width,
                                                                          std::uint32_t height,
                                                                          std::uint32_t anim_tick) {
    if (auto ok = gpu::check_frame_size(width, height); !ok) return std::unexpected(ok.error());
    state.resize(width, height);
    return gpu::render_offscreen(
        *state.device,
        [&](const gpu::Target& target) { draw_frame(state, app, target, anim_tick); }, width,
        height);
}

}  // namespace kelbo::game
