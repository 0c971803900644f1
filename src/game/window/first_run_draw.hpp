#pragma once
// Drawing the game-folder screen with its own interface renderer.

#include "game/state/first_run/first_run.hpp"
#include "game/window/game_window.hpp"
#include "game/window/render_state.hpp"
#include "gpu/target.hpp"

namespace kelbo::game {

// Takes the screen's new skin into a new folder renderer when it has one,
// then draws the tree at the state's size; without a folder renderer
// nothing is drawn. Error: the renderer that cannot be built.
std::expected<void, gpu::Error> draw_game_folder_screen(RenderState& state,
                                                        GameFolderScreen& screen,
                                                        const gpu::Target& target);

// The screen drawn into the window's framebuffer and shown.
std::expected<void, gpu::Error> present_folder_frame(RenderState& state, GameWindow& window,
                                                     GameFolderScreen& screen);

}  // namespace kelbo::game
