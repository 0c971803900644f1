/*
 * Builds the game-folder screen's own interface renderer when a new skin arrives, then draws and
 * shows the screen with it.
 */
#include "game/window/first_run_draw.hpp"

#include <utility>

namespace kelbo::game {

std::expected<void, gpu::Error> draw_game_folder_screen(RenderState& state,
                                                        GameFolderScreen& screen,
                                                        const gpu::Target& target) {
    if (screen.pending_skin) {
        // The skin leaves the screen before the renderer is built, so a skin that fails is not
        // tried again on the next frame and an earlier folder renderer stays in place.
        auto skin = std::move(*screen.pending_skin);
        screen.pending_skin.reset();
        auto renderer = ui::UiRenderer::create(state.format, std::move(skin));
        if (!renderer) return std::unexpected(renderer.error());
        state.folder_ui_renderer = std::move(*renderer);
    }
    if (!state.folder_ui_renderer) return {};
    state.folder_ui_renderer->script = ui::font_script_for_language(screen.lang.locale);
    state.folder_ui_renderer->render(target, screen.tree, ui::ClearColor{0.005, 0.008, 0.013, 1.0});
    return {};
}

std::expected<void, gpu::Error> present_folder_frame(RenderState& state, GameWindow& window,
                                                     GameFolderScreen& screen) {
    auto drawn = draw_game_folder_screen(state, screen, window.target());
    // Presents even when drawing failed; the error reaches the caller afterwards.
    window.present();
    return drawn;
}

}  // namespace kelbo::game
