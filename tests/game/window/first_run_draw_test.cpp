#include "game/window/first_run_draw.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "game/window/screenshot.hpp"
#include "gpu/offscreen.hpp"
#include "gpu/test_context.hpp"
#include "install_fixture.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

class FolderScreenDraw : public gpu::GlTest {};

std::uint32_t be32(const formats::Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The screen drawn offscreen (narrow: no badge, yet a skin) shows its panel
// over the backdrop, and the
// screenshot lands as an 8-bit RGBA PNG of the frame's size in a new folder.
TEST_F(FolderScreenDraw, RendersAndWritesThePicture) {
    constexpr std::uint32_t w = 320, h = 240;
    auto state = RenderState::create(
        std::shared_ptr<gpu::Context>(gpu::test_context(), [](gpu::Context*) {}),
        gpu::TextureFormat::Rgba8Srgb, w, h, ui::Skin::fallback());
    ASSERT_TRUE(state.has_value());
    GameFolderParams params;
    params.search_roots = SearchRoots{};
    auto screen = game_folder_screen(std::move(params), w, h, 1.0,
                                     [](std::string_view) { return std::optional<std::string>(); });
    std::expected<void, gpu::Error> drawn;
    auto pixels = gpu::render_offscreen(
        *gpu::test_context(),
        [&](const gpu::Target& t) { drawn = draw_game_folder_screen(*state, screen, t); }, w, h);
    ASSERT_TRUE(pixels.has_value()) << gpu::error_text(pixels.error());
    ASSERT_TRUE(drawn.has_value());
    EXPECT_FALSE(screen.pending_skin.has_value());
    ASSERT_TRUE(state->folder_ui_renderer.has_value());
    // The corner is the backdrop; the centre is covered by the panel.
    const auto at = [&](std::uint32_t x, std::uint32_t y) {
        const auto* p = pixels->data() + (static_cast<std::size_t>(y) * w + x) * 4;
        return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_NE(at(2, 2), at(w / 2, h / 2));
    EXPECT_EQ(at(2, 2)[3], 255);

    support::TempDir dir("folder_screen_png");
    const auto path = dir.path() / "a" / "b" / "shot.png";
    std::ostringstream err;
    ASSERT_TRUE(write_screenshot(path, w, h, *pixels, err).has_value());
    EXPECT_EQ(err.str(), "wrote " + path.string() + "\n");
    const auto file = kelbo::test::read_bytes(path);
    ASSERT_GE(file.size(), 26u);
    EXPECT_EQ(be32(file, 16), w);
    EXPECT_EQ(be32(file, 20), h);
    EXPECT_EQ(file[24], 8);  // bit depth
    EXPECT_EQ(file[25], 6);  // RGBA
}

}  // namespace
}  // namespace kelbo::game
