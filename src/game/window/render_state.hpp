#pragma once
// One frame of the application drawn into a target: the map view of a
// running game, then the interface over it. The same drawing serves the
// window, which presents the frame, and the windowless path, which reads the
// pixels back. `RenderState` is what both keep on the GPU between frames.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "gpu/context.hpp"
#include "gpu/error.hpp"
#include "gpu/target.hpp"
#include "render/renderer.hpp"
#include "render/scene/ground_map.hpp"
#include "ui/skin.hpp"
#include "ui/ui_renderer.hpp"

namespace kelbo::game {

struct App;
class GameWindow;

// The clear colour of a frame without a map view under the interface.
inline constexpr ui::ClearColor FRONT_END_CLEAR{0.008, 0.01, 0.008, 1.0};

struct RenderState {
    // First, so that the context outlives the GL objects below.
    std::shared_ptr<gpu::Context> device;
    ui::UiRenderer ui_renderer;
    std::optional<ui::UiRenderer> folder_ui_renderer;
    // Created on the first map scene; later scenes only replace its terrain.
    std::optional<render::MapRenderer> map_renderer;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    gpu::TextureFormat format = gpu::TextureFormat::Rgba8Srgb;
    // The last frame drew a game: the first frame after it, back in the
    // menus, lets the map view go.
    bool game_shown = false;

    // Needs `device` current. Errors: the interface renderer's.
    static std::expected<RenderState, gpu::Error> create(std::shared_ptr<gpu::Context> device,
                                                         gpu::TextureFormat format,
                                                         std::uint32_t width, std::uint32_t height,
                                                         ui::Skin skin);
    // A new size of the target (a zero side keeps the previous size).
    void resize(std::uint32_t width, std::uint32_t height);
};

// Draws one App frame into the target; presenting or reading back is the caller's.
void draw_frame(RenderState& state, App& app, const gpu::Target& target, std::uint32_t anim_tick);

// Draws the App frame into the window's own framebuffer and shows it.
void present_app_frame(RenderState& state, GameWindow& window, App& app, std::uint32_t anim_tick);

// The App frame drawn without a window at width × height (at animation
// step `anim_tick`, 0 for a screenshot) and read back: RGBA rows from the
// top. Sizes the GPU cannot draw are refused before anything changes.
std::expected<std::vector<std::uint8_t>, gpu::Error> render_app_offscreen(
    RenderState& state, App& app, std::uint32_t width, std::uint32_t height,
    std::uint32_t anim_tick = 0);

}  // namespace kelbo::game
