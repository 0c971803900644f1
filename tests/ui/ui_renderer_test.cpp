/*
 * Draws widget trees into an offscreen OpenGL target and checks the pixels read back, along with
 * the renderer's atlas texture, vertex buffer and kept layer. The usual path is to build a Skin,
 * move it into a UiRenderer, add roots to a UiTree and pass both to draw(), which returns an
 * image. A renderer carries its atlas and buffers from one frame to the next, so the order of
 * draws within a test matters. Colours are written 0xAABBGGRR, so 0xff0000ff is opaque red, and
 * pixel() reads them back in the same form. Whole screens are compared with stored golden images.
 */
#include "ui/ui_renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "gpu/gl.hpp"
#include "gpu/offscreen.hpp"
#include "gpu/test_context.hpp"
#include "support/png_image.hpp"

namespace {

using namespace kelbo::ui;
using kelbo::gpu::GlTest;
using kelbo::test::RgbaImage;

using UiRendererTest = GlTest;

// Makes an image with a border of one colour around an inside of another. Each colour is split
// from its low byte up, which stores red first. The default border of 3 matches the frame widths
// in test_skin.
UiImage filled(std::uint32_t w, std::uint32_t h, std::uint32_t edge, std::uint32_t inside,
               std::uint32_t border = 3) {
    UiImage image{std::vector<std::uint8_t>(std::size_t{w} * h * 4), w, h, 1, {}};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // In an image narrower than the border, w - border wraps to a large number, but x <
            // border then holds for each x, so the whole image takes the edge colour.
            const bool e = x < border || y < border || x >= w - border || y >= h - border;
            const std::uint32_t c = e ? edge : inside;
            for (int k = 0; k < 4; ++k)
                image.pixels[(std::size_t{y} * w + x) * 4 + k] =
                    static_cast<std::uint8_t>(c >> (8 * k));
        }
    return image;
}

// Images 0-2 frame art (panel, button up, button down), 3 a picture for
// images and art buttons; with `frames` the skin draws its frames from them.
Skin test_skin(bool frames) {
    UiImageList images;
    // The ids 0 to 3 come from the order of these calls, and the frame specs below and the widgets
    // refer to them by number.
    images.add(filled(12, 12, 0xff2a4a6a, 0xf0203038));
    images.add(filled(12, 12, 0xff40a0d0, 0xff305868));
    images.add(filled(12, 12, 0xff206080, 0xff183040));
    images.add(filled(16, 16, 0xff1010c0, 0xff30c0f0, 4));
    Skin skin = Skin::build(std::move(images), default_theme());
    if (frames) {
        // The last number is the image id; the four before it match the 3 pixel border that
        // filled() paints.
        skin.panel_frame = FrameSpec{3, 3, 3, 3, 0};
        skin.button_frames = std::pair{FrameSpec{3, 3, 3, 3, 1}, FrameSpec{3, 3, 3, 3, 2}};
    }
    return skin;
}

UiRenderer renderer(Skin skin,
                    kelbo::gpu::TextureFormat format = kelbo::gpu::TextureFormat::Rgba8Srgb) {
    auto r = UiRenderer::create(format, std::move(skin));
    EXPECT_TRUE(r.has_value()) << (r ? "" : kelbo::gpu::error_text(r.error()));
    return std::move(*r);
}

// Renders one frame and reads it back. When rendering fails the image has no pixels, and pixel()
// then throws from at() instead of reading past the end.
RgbaImage draw(UiRenderer& r, UiTree& tree, std::uint32_t w, std::uint32_t h,
               std::optional<ClearColor> clear = ClearColor{0, 0, 0, 1},
               const std::function<void()>& before = {}) {
    auto pixels = kelbo::gpu::render_offscreen(
        *kelbo::gpu::test_context(),
        [&](const kelbo::gpu::Target& target) {
            // Runs with the offscreen target already set up, so whatever it paints is what the
            // renderer finds there.
            if (before) before();
            r.render(target, tree, clear);
        },
        w, h);
    EXPECT_TRUE(pixels.has_value()) << (pixels ? "" : kelbo::gpu::error_text(pixels.error()));
    return RgbaImage{w, h, pixels ? std::move(*pixels) : std::vector<std::uint8_t>{}};
}

std::uint32_t pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &image.pixels.at((std::size_t{y} * image.width + x) * 4);
    // The alpha byte is made unsigned before the shift, because 255 << 24 does not fit in an int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Compares channel by channel, since the difference of two packed words would mix the channels.
// The tolerance leaves room for rounding in blending and sRGB conversion.
void expect_near_color(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
    for (int k = 0; k < 4; ++k) {
        const int a = static_cast<int>((actual >> (8 * k)) & 0xff);
        const int e = static_cast<int>((expected >> (8 * k)) & 0xff);
        EXPECT_LE(std::abs(a - e), tolerance)
            << std::hex << "actual 0x" << actual << " expected 0x" << expected;
    }
}

Panel solid(std::uint32_t color) {
    return Panel{PanelFill{PanelFillKind::Solid, color}};
}

TEST_F(UiRendererTest, AtlasFormatFollowsTheTarget) {
    struct Case {
        kelbo::gpu::TextureFormat format;
        bool srgb;
        GLint internal;
    };
    // An sRGB target encodes what is written to it, so the atlas must be decoded when sampled for
    // its colours to come out as they went in. The linear pair converts in neither place.
    for (const Case& c : {Case{kelbo::gpu::TextureFormat::Rgba8Srgb, true, GL_SRGB8_ALPHA8},
                          Case{kelbo::gpu::TextureFormat::Rgba8Unorm, false, GL_RGBA8}}) {
        UiRenderer r = renderer(Skin::fallback(), c.format);
        EXPECT_EQ(r.srgb(), c.srgb);
        // Asks OpenGL for the texture's real format, so the check does not rest on what the
        // renderer reports. The texture is unbound afterwards to leave no state behind.
        GLint internal = 0;
        glBindTexture(GL_TEXTURE_2D, r.atlas_texture());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(internal, c.internal);
        EXPECT_EQ(r.vertex_capacity(), 131072u);
        EXPECT_EQ(r.frame_counter(), 0u);
    }
}

TEST_F(UiRendererTest, PixelCornersMapToDeviceCorners) {
    UiRenderer r = renderer(Skin::fallback());
    UiTree tree(100);
    // Two panels of a single pixel in opposite corners. An error of half a pixel or a flipped y
    // axis would move or lose them, and the checks one pixel further in catch panels that spread.
    tree.add_root(solid(0xff0000ff), Placement{0, 0, 1, 1});
    tree.add_root(solid(0xff00ff00), Placement{63, 31, 1, 1});
    const RgbaImage image = draw(r, tree, 64, 32);
    EXPECT_EQ(pixel(image, 0, 0), 0xff0000ffu);
    EXPECT_EQ(pixel(image, 63, 31), 0xff00ff00u);
    EXPECT_EQ(pixel(image, 1, 1), 0xff000000u);
    EXPECT_EQ(pixel(image, 62, 30), 0xff000000u);
    EXPECT_EQ(r.frame_counter(), 1u);
}

std::vector<std::uint8_t> atlas_pixels(const UiRenderer& r) {
    // The skin's height must agree with the texture, because glGetTexImage writes the whole level
    // without knowing the size of the buffer.
    std::vector<std::uint8_t> out(std::size_t{r.skin().atlas_width} * r.skin().atlas_height * 4);
    glBindTexture(GL_TEXTURE_2D, r.atlas_texture());
    // Rows of four-byte pixels need no padding at this alignment, so width * height * 4 bytes is
    // exactly enough.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return out;
}

TEST_F(UiRendererTest, WriteImageNeedsTheExactSize) {
    UiImageList images;
    const std::uint32_t canvas = images.add_blank(640, 480);
    const std::uint32_t empty = images.add(UiImage{});
    UiRenderer r = renderer(Skin::build(std::move(images), default_theme()));
    ASSERT_NE(r.skin().region(canvas), nullptr);
    ASSERT_EQ(r.skin().region(empty), nullptr);
    const std::vector<std::uint8_t> before = atlas_pixels(r);
    // One pixel short of 640 * 480 * 4 = 1228800. This write, the one to an image without a region
    // and the one to an unknown id must all leave the texture as it was.
    r.write_image(canvas, std::vector<std::uint8_t>(1228796, 0x7f));
    r.write_image(empty, std::vector<std::uint8_t>(16, 0x7f));
    r.write_image(99, std::vector<std::uint8_t>(16, 0x7f));
    EXPECT_EQ(atlas_pixels(r), before);
    r.write_image(canvas, std::vector<std::uint8_t>(1228800, 0x7f));
    const std::vector<std::uint8_t> after = atlas_pixels(r);
    const AtlasRegion& region = *r.skin().region(canvas);
    // Turns the region's fractions back into whole pixels; lround keeps a tiny float error from
    // dropping to the pixel before.
    const auto x = static_cast<std::size_t>(std::lround(region.u0 * 4096));
    const auto y = static_cast<std::size_t>(std::lround(region.v0 * r.skin().atlas_height));
    const std::size_t w = 4096;
    EXPECT_EQ(after[(y * w + x) * 4], 0x7f);                                 // first pixel
    EXPECT_EQ(after[((y + 479) * w + x + 639) * 4], 0x7f);                   // last pixel
    // The row above the image and the column to its right belong to the border, which a write
    // leaves alone.
    EXPECT_EQ(after[((y - 1) * w + x) * 4], before[((y - 1) * w + x) * 4]);  // border kept
    EXPECT_EQ(after[(y * w + x + 640) * 4], before[(y * w + x + 640) * 4]);
}

// An image takes its place in the atlas texture the first time a frame
// draws it, with its edges repeated around it, and the skin lets its pixels
// go; an image no frame has drawn takes no room and keeps waiting.
TEST_F(UiRendererTest, ImagesReachTheAtlasWhenFirstDrawn) {
    // The expected cell, with its border, comes from a second skin built the same way, because the
    // renderer takes its own skin over.
    const std::vector<std::uint8_t> cell = bordered_cell(test_skin(false).pending[3]);
    UiRenderer r = renderer(test_skin(false), kelbo::gpu::TextureFormat::Rgba8Unorm);
    EXPECT_EQ(r.skin().atlas_height, 8u);  // the white block alone
    for (std::uint32_t id = 0; id < 4; ++id)
        EXPECT_FALSE(r.skin().pending[id].pixels.empty()) << id;
    UiTree tree(100);
    // Drawn at its own size of 16 x 16, one image pixel to one screen pixel, so the colours below
    // can be compared exactly.
    tree.add_root(Image{ImageFit{ImageFitKind::Stretch, 0}, 3}, Placement{0, 0, 16, 16});
    const RgbaImage image = draw(r, tree, 32, 32);
    EXPECT_EQ(pixel(image, 0, 0), 0xff1010c0u);  // the picture's edge colour
    EXPECT_EQ(pixel(image, 8, 8), 0xff30c0f0u);
    EXPECT_TRUE(r.skin().pending[3].pixels.empty());
    // Image 0 was not drawn, so its pixels are still waiting.
    EXPECT_FALSE(r.skin().pending[0].pixels.empty());
    EXPECT_EQ(r.skin().atlas_height, 32u);  // one shelf of 20 rows
    const std::vector<std::uint8_t> atlas = atlas_pixels(r);
    const auto [x, y] = cell_origin(r.skin(), *r.skin().region(3));
    EXPECT_EQ(x, kWhiteBlock);
    EXPECT_EQ(y, 0u);
    // The bytes in one row of the cell: (16 + 2 * 2) * 4 = 80.
    const std::size_t row = (16 + 2 * kAtlasBorder) * 4;
    // The cell is compared row by row, because in the atlas its rows lie 4096 pixels apart.
    for (std::uint32_t j = 0; j < 16 + 2 * kAtlasBorder; ++j)
        ASSERT_EQ(std::memcmp(&atlas[((std::size_t{y} + j) * 4096 + x) * 4], &cell[j * row], row),
                  0)
            << j;
    for (std::size_t k = 0; k < std::size_t{kWhiteBlock} * 4; ++k)
        EXPECT_EQ(atlas[k], 0xff);  // the white block's first row
}

// An image given by a source is made only when a frame first draws it;
// once the atlas is dropped it is made again when next drawn, while an
// image given as pixels (a canvas written since) keeps what it showed.
TEST_F(UiRendererTest, SourcedImagesAreMadeWhenDrawnAndAgainAfterTheAtlasIsDropped) {
    const UiImage picture = filled(16, 16, 0xff1010c0, 0xff30c0f0, 4);
    auto made = std::make_shared<int>(0);
    UiImageList images;
    UiImage sourced;
    sourced.width = 16;
    sourced.height = 16;
    // The counter is held by a shared pointer, so copies of this function, wherever they are kept,
    // add to the same number. The pixels are captured by value and outlive the picture.
    sourced.source = [made, pixels = picture.pixels] {
        ++*made;
        return pixels;
    };
    images.add(std::move(sourced));
    const std::uint32_t canvas = images.add_blank(4, 4);
    UiRenderer r = renderer(Skin::build(std::move(images), default_theme()),
                            kelbo::gpu::TextureFormat::Rgba8Unorm);
    // Neither building the skin nor creating the renderer calls the source.
    EXPECT_EQ(*made, 0);
    // Written before any frame has drawn the canvas; 64 bytes are its 4 x 4 pixels.
    r.write_image(canvas, std::vector<std::uint8_t>(64, 0xff));
    UiTree tree(100);
    tree.add_root(Image{ImageFit{ImageFitKind::Stretch, 0}, 0}, Placement{0, 0, 16, 16});
    tree.add_root(Image{ImageFit{ImageFitKind::Stretch, 0}, canvas}, Placement{20, 0, 4, 4});
    const RgbaImage first = draw(r, tree, 32, 32);
    EXPECT_EQ(*made, 1);
    EXPECT_EQ(pixel(first, 8, 8), 0xff30c0f0u);
    EXPECT_EQ(pixel(first, 21, 1), 0xffffffffu);
    EXPECT_TRUE(r.skin().pending[0].pixels.empty());

    r.drop_atlas();
    EXPECT_EQ(r.skin().atlas_height, 8u);  // the white block alone
    // The canvas has no source to be made from again, so its written pixels must go back to
    // waiting when the atlas is dropped.
    EXPECT_EQ(r.skin().pending[canvas].pixels, std::vector<std::uint8_t>(64, 0xff));
    // Dropping alone does not call the source; the next draw that needs the image does.
    EXPECT_EQ(*made, 1);
    const RgbaImage again = draw(r, tree, 32, 32);
    EXPECT_EQ(*made, 2);
    EXPECT_EQ(again.pixels, first.pixels);
}

TEST_F(UiRendererTest, VertexBufferGrowsByPowersOfTwoAndNeverShrinks) {
    UiRenderer r = renderer(Skin::fallback());
    // A picture of alternating pixels: one quad (six vertices) a pixel.
    auto picture = [](std::uint32_t width) {
        // All bytes start at 255 and even pixels then lose their red. Neighbours therefore always
        // differ, which keeps equal pixels from being joined into one quad.
        auto px = std::make_shared<std::vector<std::uint8_t>>(std::size_t{width} * 4, 0xff);
        for (std::uint32_t i = 0; i < width; i += 2)
            (*px)[i * 4] = 0;
        return Picture{px, width, 1, 0};
    };
    struct Case {
        std::uint32_t quads;
        std::size_t capacity;
    };
    // The larger picture must come first: 834 * 6 = 5004 vertices push the buffer from 131072 to
    // the next power of two, and the smaller one then shows that it stays there. Capacity is not
    // counted in vertices, as 5004 would have fitted.
    for (const Case& c : {Case{834, 262144}, Case{17, 262144}}) {  // 5004 then 102 vertices
        UiTree tree(100);
        // One screen pixel for each picture pixel, so single quads can be checked by column.
        tree.add_root(picture(c.quads), Placement{0, 0, static_cast<float>(c.quads), 4});
        const RgbaImage image = draw(r, tree, 900, 8);
        EXPECT_EQ(r.vertex_capacity(), c.capacity);
        EXPECT_EQ(pixel(image, 0, 0), 0xffffff00u);  // pixel 0 has no red
        EXPECT_EQ(pixel(image, 1, 0), 0xffffffffu);
    }
}

TEST_F(UiRendererTest, AFrameWithoutClearColourKeepsTheTarget) {
    UiRenderer r = renderer(Skin::fallback());
    UiTree tree(100);
    tree.add_root(solid(0xff00ff00), Placement{0, 0, 4, 4});
    // Stands for a scene already in the target before the interface is drawn.
    auto paint_blue = [] {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    const RgbaImage kept = draw(r, tree, 16, 16, std::nullopt, paint_blue);
    EXPECT_EQ(pixel(kept, 10, 10), 0xffff0000u);
    EXPECT_EQ(pixel(kept, 1, 1), 0xff00ff00u);
    // The red clear must replace the blue, while the panel still lies on top of it.
    const RgbaImage cleared = draw(r, tree, 16, 16, ClearColor{1, 0, 0, 1}, paint_blue);
    EXPECT_EQ(pixel(cleared, 10, 10), 0xff0000ffu);
    EXPECT_EQ(pixel(cleared, 1, 1), 0xff00ff00u);
}

// Every widget kind over a background that changes between frames (as the
// map changes under the interface), drawn through the kept layer and drawn
// whole: the same pixels but for rounding, and the layer drawn again only
// when the tree's picture changed.
// A background of vertical bands that moves with `shade`.
void paint_bands(std::uint32_t w, std::uint32_t h, float shade) {
    // glClear obeys the scissor box, so each pass fills just one band 8 pixels wide.
    glEnable(GL_SCISSOR_TEST);
    for (std::uint32_t x = 0; x < w; x += 8) {
        glScissor(static_cast<GLint>(x), 0, 8, static_cast<GLsizei>(h));
        // fmod keeps the value below 1: at shade 0.7 the band at x = 24 gives 0.7 + 0.375 = 1.075,
        // which becomes 0.075. The pattern repeats every 64 pixels.
        const float v = std::fmod(shade + static_cast<float>(x) / 64.0f, 1.0f);
        glClearColor(v, 1.0f - v, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Left on, the test would cut all later drawing to the last band.
    glDisable(GL_SCISSOR_TEST);
}

// The tree over the bands through the kept layer, or drawn whole.
RgbaImage over_bands(UiRenderer& r, UiTree& tree, std::uint32_t w, std::uint32_t h, float shade,
                     bool kept) {
    auto pixels = kelbo::gpu::render_offscreen(
        *kelbo::gpu::test_context(),
        [&](const kelbo::gpu::Target& target) {
            // Painted in the same target just before the interface, so translucent widgets have
            // something to blend with on both routes.
            paint_bands(w, h, shade);
            if (kept)
                r.render_kept(target, tree);
            else
                r.render(target, tree, std::nullopt);
        },
        w, h);
    EXPECT_TRUE(pixels.has_value()) << (pixels ? "" : kelbo::gpu::error_text(pixels.error()));
    return RgbaImage{w, h, pixels ? std::move(*pixels) : std::vector<std::uint8_t>{}};
}

RgbaImage draw_kept(UiRenderer& r, UiTree& tree, std::uint32_t w, std::uint32_t h, float shade) {
    return over_bands(r, tree, w, h, shade, true);
}

// Declared ahead because the next test uses both before their definitions.
UiTree widget_screen(std::uint32_t scale);
Label big_label(std::string text, std::uint32_t color);

TEST_F(UiRendererTest, AKeptLayerGivesTheFrameDrawnWholeAndIsDrawnOnlyWhenTheTreeChanges) {
    // Two renderers, so that whole drawing cannot disturb the kept layer or its redrawn flag.
    UiRenderer kept = renderer(test_skin(true));
    UiRenderer whole = renderer(test_skin(true));
    UiTree tree = widget_screen(100);
    // A translucent panel and a label over the background too.
    tree.add_root(solid(0x8020a0ff), Placement{150, 4, 40, 30});
    tree.add_root(big_label("Ab", 0xffffffff), Placement{4, 4, 60, 30});
    for (const float shade : {0.0f, 0.3f, 0.7f}) {
        const RgbaImage layered = draw_kept(kept, tree, 200, 150, shade);
        // The bands are not part of the layer, so a new shade alone must not draw it again; just
        // the first frame, at shade 0, does.
        EXPECT_EQ(kept.layer_redrawn(), shade == 0.0f) << shade;
        // An empty string means that the images match; otherwise it holds the reason.
        const std::string failure =
            kelbo::test::compare_images(layered, over_bands(whole, tree, 200, 150, shade, false));
        EXPECT_TRUE(failure.empty()) << shade << ": " << failure;
    }
    // A change of the tree draws the layer again: a text, the pointer's
    // widget; a tree rebuilt the same does not.
    std::get<Label>(tree.nodes.back().widget).text = "Cd";
    draw_kept(kept, tree, 200, 150, 0.5f);
    EXPECT_TRUE(kept.layer_redrawn());
    tree.hovered.reset();
    draw_kept(kept, tree, 200, 150, 0.5f);
    EXPECT_TRUE(kept.layer_redrawn());
    // A copy is another object with equal content, so the check for changes must go by content and
    // not by address.
    UiTree same = tree;
    draw_kept(kept, same, 200, 150, 0.5f);
    EXPECT_FALSE(kept.layer_redrawn());
    // So does a new size.
    draw_kept(kept, same, 160, 150, 0.5f);
    EXPECT_TRUE(kept.layer_redrawn());
}

// Class 4 gives a size of 40 at weight 700, large enough for glyphs to cover whole pixels.
Label big_label(std::string text, std::uint32_t color) {
    Label l;
    l.text = std::move(text);
    l.style = text_style(4);
    l.color = color;
    return l;
}

TEST_F(UiRendererTest, EachRootsTextLiesOverItsQuadsAndUnderTheNextRoot) {
    UiRenderer r = renderer(Skin::fallback());
    UiTree tree(100);
    tree.add_root(solid(0xff800000), Placement{0, 0, 128, 64});  // dark blue
    // U+2588 is the full block, which paints solid areas. An ordinary letter might leave just
    // blended edge pixels in the row checked below.
    tree.add_root(big_label("\u2588\u2588\u2588", 0xffffffff), Placement{0, 0, 128, 64});
    tree.add_root(solid(0xff0000ff), Placement{0, 0, 128, 20});  // red band on top
    const RgbaImage image = draw(r, tree, 128, 64);
    // Layers follow the order of the roots: the first is a plain panel without text, the second is
    // the label.
    EXPECT_EQ(r.text_pass().layer_vertices(0).size(), 0u);
    EXPECT_GT(r.text_pass().layer_vertices(1).size(), 0u);
    // Somewhere below the band the text covers the first root's blue.
    bool text_seen = false;
    for (std::uint32_t x = 0; x < 128; ++x)
        text_seen = text_seen || pixel(image, x, 32) == 0xffffffffu;
    EXPECT_TRUE(text_seen);
    // The band's root comes after the label's, so its quads must hide any text beneath them along
    // the whole row.
    for (std::uint32_t x = 0; x < 128; ++x)
        EXPECT_EQ(pixel(image, x, 5), 0xff0000ffu);
    EXPECT_TRUE(kelbo::test::compare_golden("three_roots", image).empty())
        << kelbo::test::compare_golden("three_roots", image);
}

// Every widget kind in a 200 x 150 unit screen.
UiTree widget_screen(std::uint32_t scale) {
    UiTree tree(scale);
    // Anchored to fill the screen, so its own width and height can be 0. The other widgets are its
    // children.
    const NodeIndex root = tree.add_root(Panel{PanelFill{PanelFillKind::Frame, 0}},
                                         Placement{0, 0, 0, 0, Anchor::Fill});
    auto add = [&](Widget w, float x, float y, float ww, float hh) {
        return tree.add_child(root, std::move(w), Placement{x, y, ww, hh});
    };
    const TextStyle body = text_style(8);
    add(Button{"Build", kNoShortcut, body, 1, true}, 8, 8, 56, 18);
    // The index is kept for the pointer state set at the end.
    const NodeIndex pressed = add(Button{"Pressed", kNoShortcut, body, 2, true}, 70, 8, 56, 18);
    add(Button{"Off", kNoShortcut, body, 3, false}, 132, 8, 56, 18);
    add(ToggleButton{"On", body, 4, true, true}, 8, 30, 56, 18);
    const NodeIndex focused = add(ToggleButton{"Focus", body, 5, false, true}, 70, 30, 56, 18);
    add(ArtButton{"Art", 3, std::nullopt, body, 6, false}, 132, 30, 24, 18);
    // The skin has no image 99, so this covers an art button whose picture is missing.
    add(ArtButton{"Missing", 99, std::nullopt, body, 7, false}, 160, 30, 32, 18);
    List list;
    // Five rows of 12 units in a height of 40, so the list has more rows than it can show.
    list.items = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
    list.selection = 1;
    list.row_height = 12;
    list.style = body;
    add(std::move(list), 8, 52, 90, 40);
    TextBox box;
    // Four lines of 12 units need 48, more than the box height of 28.
    box.lines = {"First line", "Second line", "Third line", "Fourth"};
    box.style = text_style(1);
    box.line_height = 12;
    box.color = 0xffd0e0e0;
    add(std::move(box), 104, 52, 88, 28);
    Label shadowed = big_label("Title", 0xff60d0ff);
    shadowed.style = text_style(5);
    // Set after the style is assigned, because that assignment replaces the whole style.
    shadowed.style.shadow = true;
    add(std::move(shadowed), 8, 96, 90, 20);
    Label wrapped = big_label("A wrapped label over lines", 0xffe0e0e0);
    wrapped.style = text_style(1);
    wrapped.wrap = true;
    add(std::move(wrapped), 104, 84, 60, 30);
    add(Image{ImageFit{ImageFitKind::Tiled, 50}, 3}, 8, 120, 30, 22);
    add(Hotspot{8, true, true}, 44, 120, 22, 22);
    // Four pixels in two rows: red and green, then blue and yellow. The scale test samples the red
    // one.
    auto px = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{
        255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255});
    add(Picture{px, 2, 2, 9}, 72, 120, 22, 22);
    add(Panel{PanelFill{PanelFillKind::Diamond, 0xff40c040}}, 100, 120, 30, 22);
    add(Panel{PanelFill{PanelFillKind::Outline, 0xff4080ff}}, 136, 120, 24, 22);
    add(solid(0xff3366cc), 166, 120, 24, 22);
    // One button is both hovered and pressed, and the focus lies on another widget, so each state
    // is seen in the golden images.
    tree.hovered = pressed;
    tree.pressed = pressed;
    tree.focused = focused;
    return tree;
}

TEST_F(UiRendererTest, EveryWidgetKindAtThreeScalesWithAndWithoutFrameArt) {
    for (const bool frames : {false, true}) {
        // One renderer serves all three scales, so its atlas and cached text carry over from one
        // size to the next.
        UiRenderer r = renderer(test_skin(frames));
        for (const std::uint32_t scale : {100u, 150u, 250u}) {
            UiTree tree = widget_screen(scale);
            // Layout units times s are pixels. The solid panel's centre is (166 + 12, 120 + 11) =
            // (178, 131) units, which at scale 250 is pixel (445, 327).
            const float s = static_cast<float>(scale) / 100.0f;
            // Rounded up so that a fractional size would not cut off the last column. At these
            // scales the products are whole, such as 300 x 225 at 150.
            const auto w = static_cast<std::uint32_t>(std::ceil(200 * s));
            const auto h = static_cast<std::uint32_t>(std::ceil(150 * s));
            const RgbaImage image = draw(r, tree, w, h);
            // The solid panel shows its own colour; the picture's first pixel its own.
            expect_near_color(pixel(image, static_cast<std::uint32_t>(178 * s),
                                    static_cast<std::uint32_t>(131 * s)),
                              0xff3366cc);
            // The picture starts at (72, 120) and each of its pixels covers 11 units, so (76, 124)
            // lies well inside the first one, away from blended edges.
            expect_near_color(pixel(image, static_cast<std::uint32_t>(76 * s),
                                    static_cast<std::uint32_t>(124 * s)),
                              0xff0000ff);
            // The diamond's centre is its colour, its corner is not.
            expect_near_color(pixel(image, static_cast<std::uint32_t>(115 * s),
                                    static_cast<std::uint32_t>(131 * s)),
                              0xff40c040);
            // Each combination has its own golden image, such as widgets_framed_150.
            const std::string name =
                std::string(frames ? "widgets_framed_" : "widgets_plain_") + std::to_string(scale);
            const std::string failure = kelbo::test::compare_golden(name, image);
            EXPECT_TRUE(failure.empty()) << failure;
        }
    }
}

}  // namespace
