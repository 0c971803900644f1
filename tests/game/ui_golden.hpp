#pragma once
// Draws an App's widget tree through the interface renderer offscreen and
// compares the picture with a golden file: the one way every game-screen
// golden test renders.

#include <cstdint>
#include <string>
#include <utility>

#include "game/app/app.hpp"
#include "gpu/offscreen.hpp"
#include "gpu/test_context.hpp"
#include "support/png_image.hpp"
#include "ui/ui_renderer.hpp"

namespace kelbo::test {

// Hides the version line, which names the build's commit and the test's own
// folder, both changing from run to run; lays the tree out again.
inline void hide_version_line(game::App& app, std::uint32_t w, std::uint32_t h) {
    for (ui::UiNode& n : app.ui.nodes)
        if (const auto* l = std::get_if<ui::Label>(&n.widget); l && l->text.starts_with("kelbo "))
            n.visible = false;
    app.ui.layout(w, h);
}

// An empty text when the picture matches, else what differs or failed.
inline std::string compare_ui_golden(game::App& app, std::uint32_t w, std::uint32_t h,
                                     const std::string& golden) {
    auto renderer = ui::UiRenderer::create(gpu::TextureFormat::Rgba8Srgb, app.artwork.skin);
    if (!renderer) return gpu::error_text(renderer.error());
    // Pictures composed while the tree was built, as the frame drawing
    // writes them first.
    for (const game::ImageUpdate& update : app.image_uploads)
        renderer->write_image(update.image, update.pixels);
    auto pixels = gpu::render_offscreen(
        *gpu::test_context(),
        [&](const gpu::Target& target) {
            renderer->render(target, app.ui, ui::ClearColor{0.1f, 0.3f, 0.2f, 1});
        },
        w, h);
    if (!pixels) return gpu::error_text(pixels.error());
    return compare_golden(golden, RgbaImage{w, h, std::move(*pixels)});
}

}  // namespace kelbo::test
