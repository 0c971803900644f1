/*
 * Draws small frames into an offscreen target and checks the bytes that come back: their encoding,
 * row order, size and the errors for frames that cannot be drawn. A test hands over a callback,
 * which receives the Target and issues GL calls while that target is bound; the pixels return as
 * tightly packed RGBA rows, top row first. The tests share one context, so GL state changed in a
 * callback has to be put back. The later tests follow the life of targets and contexts, both for
 * single calls and for OffscreenFrames, which keeps its target between calls.
 */
#include "gpu/offscreen.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gpu/gl.hpp"
#include "gpu/test_context.hpp"

namespace kelbo::gpu {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Channels in linear light. The target encodes red, green and blue as sRGB when it stores them, so
// these values are not simply the bytes divided by 255.
struct Linear {
    float r, g, b, a;
};

void clear(Linear c) {
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Clears a rectangle given in rows from the top of the frame.
void clear_rect(const Target& target, GLint x, GLint top, GLsizei w, GLsizei h, Linear c) {
    // glClear ignores the viewport but obeys the scissor box. The test has to be switched off
    // again, or the next full clear on the shared context would be cut to this rectangle.
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom. In a frame 1080 high, the top row (top 0, h 1) gets y = 1080
    // - 0 - 1 = 1079.
    glScissor(x, static_cast<GLint>(target.height) - top - h, w, h);
    clear(c);
    glDisable(GL_SCISSOR_TEST);
}

Rgba pixel(const std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t x,
           std::uint32_t y) {
    // Widened before multiplying, so that the offset is not computed in 32 bits. For width 16,
    // pixel (3, 2) starts at (2 * 16 + 3) * 4 = 140. The caller keeps x and y inside the frame;
    // nothing is checked here.
    const std::size_t at = (std::size_t{y} * width + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

// Colour stores may round the encoding either way.
bool near(Rgba a, Rgba b) {
    for (std::size_t i = 0; i < 4; ++i) {
        // Taken as int, since the difference may be negative.
        if (std::abs(int{a[i]} - int{b[i]}) > 1) return false;
    }
    return true;
}

class OffscreenTest : public GlTest {
  protected:
    std::expected<std::vector<std::uint8_t>, Error> render(const DrawFrame& draw, std::uint32_t w,
                                                           std::uint32_t h) {
        return render_offscreen(*test_context(), draw, w, h);
    }
};

// A row takes four bytes a pixel, rounded up to a multiple of 256. Width 64 gives exactly 256 and
// stays; width 65 gives 260 and goes up to 512; width 1000 gives 4000 and goes up to 4096.
TEST(ReadbackRowBytes, RoundsRowsUpTo256Bytes) {
    const struct {
        std::uint32_t width, bytes;
    } cases[] = {{1, 256},     {63, 256},    {64, 256},    {65, 512},
                 {1000, 4096}, {1920, 7680}, {8192, 32768}};
    for (const auto& c : cases)
        EXPECT_EQ(readback_row_bytes(c.width), c.bytes) << c.width;
}

// Linear colours come back sRGB-encoded; alpha is stored as it is.
TEST_F(OffscreenTest, ClearedFrameComesBackSrgbEncoded) {
    // Linear 0.5 is stored as 188 in a colour channel but as about 128 in alpha, which tells an
    // encoded channel from a plain one. The last row holds dark values, where a wrong curve shows
    // most easily: 0.008 becomes 22, where a plain store would give 2.
    const struct {
        Linear colour;
        Rgba bytes;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f, 1.0f}, {0, 0, 0, 255}},
        {{1.0f, 1.0f, 1.0f, 1.0f}, {255, 255, 255, 255}},
        {{0.5f, 0.2140f, 0.0f, 0.5f}, {188, 128, 0, 128}},
        {{0.008f, 0.01f, 0.008f, 1.0f}, {22, 25, 22, 255}},
    };
    for (const auto& c : cases) {
        auto pixels = render([&](const Target&) { clear(c.colour); }, 16, 4);
        ASSERT_TRUE(pixels.has_value()) << error_text(pixels.error());
        for (std::uint32_t y = 0; y < 4; ++y) {
            for (std::uint32_t x = 0; x < 16; ++x) {
                const Rgba got = pixel(*pixels, 16, x, y);
                ASSERT_TRUE(near(got, c.bytes))
                    << x << "," << y << ": " << int{got[0]} << " " << int{got[1]} << " "
                    << int{got[2]} << " " << int{got[3]};
            }
        }
    }
}

// A frame with its top row and its right column marked: any padding left in,
// or rows left bottom first, moves the marks.
TEST_F(OffscreenTest, PixelsComeBackTopRowFirstWithoutPadding) {
    constexpr Rgba base{0, 0, 0, 255};
    constexpr Rgba top{255, 0, 0, 255};
    constexpr Rgba right{0, 0, 255, 255};
    // Widths 1920, 64 and 8192 fill their 256-byte steps exactly, while 1000, 1 and 65 leave
    // padding that has to be removed: a row of 65 pixels has 260 bytes of colour and 252 of
    // padding.
    const struct {
        std::uint32_t width, height;
    } sizes[] = {{1920, 1080}, {1000, 3}, {64, 2}, {1, 1}, {65, 5}, {8192, 2}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        Target seen;
        auto pixels = render(
            [&](const Target& target) {
                seen = target;
                clear({0, 0, 0, 1});
                clear_rect(target, 0, 0, static_cast<GLsizei>(target.width), 1, {1, 0, 0, 1});
                // Cleared after the top row, so the top right corner ends up blue. The expected
                // colour below tests the column first for the same reason; in the 1 x 1 frame the
                // single pixel is blue.
                clear_rect(target, static_cast<GLint>(target.width) - 1, 0, 1,
                           static_cast<GLsizei>(target.height), {0, 0, 1, 1});
            },
            s.width, s.height);
        ASSERT_TRUE(pixels.has_value()) << error_text(pixels.error());
        EXPECT_EQ(seen.width, s.width);
        EXPECT_EQ(seen.height, s.height);
        EXPECT_EQ(seen.format, TextureFormat::Rgba8Srgb);
        ASSERT_EQ(pixels->size(), std::size_t{s.width} * 4 * s.height);
        // Counted rather than reported one by one, since a shifted frame of 1920 x 1080 could have
        // two million wrong pixels.
        std::size_t wrong = 0;
        for (std::uint32_t y = 0; y < s.height; ++y) {
            for (std::uint32_t x = 0; x < s.width; ++x) {
                const Rgba want = x + 1 == s.width ? right : y == 0 ? top : base;
                // Compared exactly: the channels are 0 or 1, which encode to 0 and 255 without
                // rounding.
                if (pixel(*pixels, s.width, x, y) != want) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(OffscreenTest, FullHdFrameIs8294400Bytes) {
    auto pixels = render([](const Target&) { clear({0, 0, 0, 1}); }, 1920, 1080);
    ASSERT_TRUE(pixels.has_value()) << error_text(pixels.error());
    EXPECT_EQ(pixels->size(), 8'294'400u);
}

// The second frame is smaller than the first, so a size or pixel buffer carried over from the
// first would show in the byte count or in the Target handed to the callback.
TEST_F(OffscreenTest, TwoSizesInARow) {
    for (const auto& [w, h] : {std::pair{1920u, 1080u}, std::pair{1000u, 7u}}) {
        Target seen;
        auto pixels = render(
            [&](const Target& target) {
                seen = target;
                clear({1, 1, 1, 1});
            },
            w, h);
        ASSERT_TRUE(pixels.has_value()) << error_text(pixels.error());
        EXPECT_EQ(pixels->size(), std::size_t{w} * 4 * h);
        EXPECT_EQ(seen.width, w);
        EXPECT_EQ(seen.height, h);
        EXPECT_EQ(pixel(*pixels, w, w - 1, h - 1), (Rgba{255, 255, 255, 255}));
    }
}

// 8193 is one more than the limit, tried on each side; the width of 8192 is drawn in the
// marked-frame test. The flag shows that the callback did not run, so a refused size costs no
// drawing.
TEST_F(OffscreenTest, SizesItCannotDrawAreRefusedBeforeDrawing) {
    const struct {
        std::uint32_t width, height;
        const char* text;
    } cases[] = {
        {8193, 1,
         "cannot render a frame of 8193 × 1 pixels: the GPU draws at most 8192 pixels on "
         "a side"},
        {1, 8193,
         "cannot render a frame of 1 × 8193 pixels: the GPU draws at most 8192 pixels on "
         "a side"},
        {0, 10, "cannot render a frame of 0 × 10 pixels: the frame is empty"},
        {10, 0, "cannot render a frame of 10 × 0 pixels: the frame is empty"},
    };
    for (const auto& c : cases) {
        bool drawn = false;
        auto pixels = render([&](const Target&) { drawn = true; }, c.width, c.height);
        ASSERT_FALSE(pixels.has_value());
        EXPECT_EQ(error_text(pixels.error()), c.text);
        EXPECT_FALSE(drawn);
    }
}

TEST_F(OffscreenTest, GlErrorWhileDrawingFailsTheCall) {
    // The call has to take the error out of GL's queue as well as return it, or TearDown would
    // report it a second time.
    auto pixels = render([](const Target&) { glEnable(0xFFFF); }, 8, 8);
    ASSERT_FALSE(pixels.has_value());
    EXPECT_EQ(error_text(pixels.error()), "drawing the frame failed: GL_INVALID_ENUM");
}

// Contexts share the process's EGL display: dropping one must leave the
// others able to draw.
TEST_F(OffscreenTest, ReleasingAContextLeavesTheOthersWorking) {
    {
        auto other = gpu_init();
        ASSERT_TRUE(other.has_value()) << error_text(other.error());
        auto pixels = render_offscreen(
            **other,
            [](const Target&) {
                clear({1, 1, 1, 1});
            },
            4, 4);
        ASSERT_TRUE(pixels.has_value()) << error_text(pixels.error());
    }
    // The other context was the last one drawn with, and the test does not make the shared one
    // current again itself. The render has to do that before it draws.
    auto pixels = render([](const Target&) { clear({1, 1, 1, 1}); }, 4, 4);
    ASSERT_TRUE(pixels.has_value()) << error_text(pixels.error());
    EXPECT_EQ(pixel(*pixels, 4, 3, 3), (Rgba{255, 255, 255, 255}));
}

// Frames drawn one after another keep their target and pixel memory while
// the size stays; a new size or a failed frame makes a new target.
TEST_F(OffscreenTest, KeptFramesReuseTheirTargetWhileTheSizeStays) {
    OffscreenFrames frames;
    Context& context = *test_context();
    const auto frame = [&](std::uint32_t w, std::uint32_t h, Linear colour, GLuint& seen) {
        return frames.render(
            context,
            [&](const Target& target) {
                seen = target.framebuffer;
                clear(colour);
            },
            w, h);
    };
    GLuint first = 0, second = 0, third = 0;
    auto white = frame(16, 4, {1, 1, 1, 1}, first);
    ASSERT_TRUE(white.has_value()) << error_text(white.error());
    // The address is noted before the second frame, which is expected to overwrite this same
    // memory. From then on, white no longer shows white pixels.
    const std::uint8_t* memory = white->data();
    auto black = frame(16, 4, {0, 0, 0, 1}, second);
    ASSERT_TRUE(black.has_value()) << error_text(black.error());
    EXPECT_EQ(second, first);
    EXPECT_EQ(black->data(), memory);
    ASSERT_EQ(black->size(), 16u * 4 * 4);
    // Bytes 60 to 63 are pixel 15, the last of the top row, since a row of 16 pixels has 64 bytes.
    EXPECT_EQ((Rgba{(*black)[60], (*black)[61], (*black)[62], (*black)[63]}), (Rgba{0, 0, 0, 255}));
    // The target is still there between calls, unlike that of render_offscreen, which is gone when
    // the call returns.
    EXPECT_TRUE(glIsFramebuffer(first));

    // GL may give a deleted name out again, so comparing third with first would prove nothing
    // about a new target. The size and the pixels are checked instead.
    auto wide = frame(1000, 3, {1, 1, 1, 1}, third);
    ASSERT_TRUE(wide.has_value()) << error_text(wide.error());
    EXPECT_EQ(wide->size(), 1000u * 4 * 3);
    EXPECT_EQ((Rgba{(*wide)[0], (*wide)[1], (*wide)[2], (*wide)[3]}), (Rgba{255, 255, 255, 255}));

    // A failed frame leaves no target; the next one draws again.
    auto failed = frames.render(
        context, [](const Target&) { glEnable(0xFFFF); }, 1000, 3);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(error_text(failed.error()), "drawing the frame failed: GL_INVALID_ENUM");
    // The size did not change, so it is the error alone that made the frames drop their target.
    // The next call has to build one before it can draw.
    EXPECT_FALSE(glIsFramebuffer(third));
    auto after = frame(1000, 3, {1, 1, 1, 1}, third);
    ASSERT_TRUE(after.has_value()) << error_text(after.error());
    const std::vector<std::uint8_t> taken = frames.take_pixels();
    EXPECT_EQ(taken.size(), 1000u * 4 * 3);
    // Byte 4 * 999 is the red channel of the last pixel in the top row.
    EXPECT_EQ(taken[4 * 999], 255);
}

// The target is labelled while drawing, and released by the end of the call.
TEST_F(OffscreenTest, TargetIsLabelledAndReleased) {
    GLuint framebuffer = 0;
    GLint texture = 0;
    std::string label(32, '\0');
    auto pixels = render(
        [&](const Target& target) {
            framebuffer = target.framebuffer;
            // Asks about the framebuffer bound at this moment, so it works only inside the
            // callback, where the target is bound. The texture's name is found this way because
            // the test takes only the framebuffer's name from the Target.
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &texture);
            GLsizei length = 0;
            glGetObjectLabel(GL_TEXTURE, static_cast<GLuint>(texture),
                             static_cast<GLsizei>(label.size()), &length, label.data());
            label.resize(static_cast<std::size_t>(length));
        },
        4, 4);
    ASSERT_TRUE(pixels.has_value()) << error_text(pixels.error());
    EXPECT_EQ(label, "screenshot");
    EXPECT_NE(framebuffer, 0u);
    EXPECT_EQ(glIsFramebuffer(framebuffer), GL_FALSE);
    // GL also answers false for the name 0; the label compared above is what shows that a real
    // texture was attached.
    EXPECT_EQ(glIsTexture(static_cast<GLuint>(texture)), GL_FALSE);
}

}  // namespace
}  // namespace kelbo::gpu
