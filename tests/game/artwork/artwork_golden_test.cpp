// The loaded skin drawn through the interface renderer: the panel frame and
// the button frames cut from the classic artwork, a pressed and a disabled
// button, a main-window button and a dialog button of their own pictures.
#include <gtest/gtest.h>

#include "art_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "gpu/offscreen.hpp"
#include "gpu/test_context.hpp"
#include "support/png_image.hpp"
#include "ui/text/text_style.hpp"
#include "ui/ui_renderer.hpp"

namespace kelbo::game {
namespace {

using ArtworkGoldenTest = gpu::GlTest;

// Builds one tree holding every widget, renders it once off screen and compares the pixels with
// the golden image artwork_skin, so moving or relabelling a widget here changes the expected
// picture.
TEST_F(ArtworkGoldenTest, SkinFramesAndButtons) {
    Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    // These checks end the test early, before the optionals and the first main button are
    // dereferenced below.
    ASSERT_TRUE(art.skin.panel_frame.has_value());
    ASSERT_TRUE(art.skin.button_frames.has_value());
    ASSERT_FALSE(art.main_buttons.empty());
    ASSERT_TRUE(art.images.dialog_buttons.has_value());
    auto renderer = ui::UiRenderer::create(gpu::TextureFormat::Rgba8Srgb, art.skin);
    ASSERT_TRUE(renderer.has_value()) << gpu::error_text(renderer.error());

    ui::UiTree tree(100);
    const ui::NodeIndex root = tree.add_root(ui::Panel{ui::PanelFill{ui::PanelFillKind::Frame, 0}},
                                             ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
    const auto add = [&](ui::Widget w, float x, float y, float ww, float hh) {
        return tree.add_child(root, std::move(w), ui::Placement{x, y, ww, hh});
    };
    const ui::TextStyle body = ui::text_style(8);
    add(ui::Button{"Build", ui::kNoShortcut, body, 1, true}, 12, 12, 72, 24);
    const ui::NodeIndex pressed =
        add(ui::Button{"Pressed", ui::kNoShortcut, body, 2, true}, 92, 12, 72, 24);
    add(ui::Button{"Off", ui::kNoShortcut, body, 3, false}, 172, 12, 72, 24);
    const auto [up, down] = art.main_buttons.begin()->second;
    add(ui::ArtButton{"", up, down, body, 4, false}, 12, 48, 48, 48);
    add(ui::ArtButton{"", up, down, body, 5, true}, 68, 48, 48, 48);
    const auto& dialog = *art.images.dialog_buttons;
    add(ui::ArtButton{"OK", dialog[0], dialog[1], body, 6, false}, 124, 48, 64, 32);
    // The pressed look comes from state set directly on the tree, with no input events. It has to
    // be in place before the render call, and the index returned by add is kept for it.
    tree.hovered = pressed;
    tree.pressed = pressed;

    // The widgets reach x = 172 + 72 = 244 and y = 48 + 48 = 96, so this size holds them all with
    // a margin.
    constexpr std::uint32_t w = 256, h = 112;
    auto pixels = gpu::render_offscreen(
        *gpu::test_context(),
        [&](const gpu::Target& target) {
            renderer->render(target, tree, ui::ClearColor{0, 0, 0, 1});
        },
        w, h);
    ASSERT_TRUE(pixels.has_value()) << gpu::error_text(pixels.error());
    const test::RgbaImage image{w, h, std::move(*pixels)};
    // An empty string means the images match; otherwise the text describes the failure and is
    // printed with it.
    const std::string failure = test::compare_golden("artwork_skin", image);
    EXPECT_TRUE(failure.empty()) << failure;
}

}  // namespace
}  // namespace kelbo::game
