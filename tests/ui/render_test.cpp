/*
 * Checks what the drawing functions append to a UiLayer: vertices, six to a rectangle, and text
 * items. quads() turns the vertices back into rectangles with texture coordinates and a colour, so
 * tests compare whole shapes in the order they were pushed, such as fill, border, then ring. The
 * second value of PaintContext says whether the target is sRGB; if so, packed colours are
 * converted to linear values first.
 */
#include "ui/render.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ui/text/text_case.hpp"

namespace {

using namespace kelbo::ui;

struct Quad {
    UiRect rect;
    std::array<float, 4> uv;  // u0, v0, u1, v1
    std::array<float, 4> color;
};

// The quads of a layer, checking that each has the fixed corner order.
std::vector<Quad> quads(const UiLayer& layer) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns one. The loop bound below therefore has to guard against an
    // incomplete last quad itself.
    EXPECT_EQ(layer.vertices.size() % 6, 0u);
    std::vector<Quad> out;
    for (std::size_t i = 0; i + 6 <= layer.vertices.size(); i += 6) {
        const UiVertex* v = &layer.vertices[i];
        // The quad is two triangles, with vertex 0 at the top left and vertex 4 at the bottom
        // right; these two determine all the other corners.
        const float x0 = v[0].pos[0], y0 = v[0].pos[1], x1 = v[4].pos[0], y1 = v[4].pos[1];
        const std::array<std::array<float, 2>, 6> corners = {
            {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}}};
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(v[k].pos, corners[k]) << "vertex " << k;
            EXPECT_EQ(v[k].color, v[0].color);
        }
        EXPECT_EQ(v[1].uv[0], v[4].uv[0]);
        EXPECT_EQ(v[2].uv[1], v[4].uv[1]);
        out.push_back({{x0, y0, x1 - x0, y1 - y0},
                       {v[0].uv[0], v[0].uv[1], v[4].uv[0], v[4].uv[1]},
                       v[0].color});
    }
    return out;
}

std::vector<UiRect> rects(const UiLayer& layer) {
    std::vector<UiRect> out;
    for (const Quad& q : quads(layer))
        out.push_back(q.rect);
    return out;
}

std::array<float, 4> rgba(std::uint32_t packed) {
    return vertex_color(packed, false);
}

// A skin with one 32 x 32 frame image at scale 1 (id 0) and one at scale 2 (id 1).
Skin frame_skin() {
    UiImageList list;
    list.add_blank(32, 32);
    UiImage doubled;
    doubled.width = doubled.height = 32;
    // At scale 2 the 32 pixels stand for 16 logical units.
    doubled.scale = 2;
    doubled.pixels.assign(32 * 32 * 4, 0);
    list.add(std::move(doubled));
    return Skin::build(std::move(list), default_theme());
}

// Red is in the lowest byte and alpha in the highest: 0x800a80ff is red 255, green 128, blue 10,
// alpha 128. In the sRGB conversion 128 falls on the power curve, while 10 / 255 = 0.0392 is below
// 0.04045 and is just divided by 12.92. Thickness is rounded with halves going up, 2.5 to 3, and
// is at least 1.
TEST(UiQuads, ColoursAndThickness) {
    EXPECT_EQ(vertex_color(0x800a80ff, false),
              (std::array{1.0f, 128 / 255.0f, 10 / 255.0f, 128 / 255.0f}));
    const auto lin = vertex_color(0x800a80ff, true);
    EXPECT_FLOAT_EQ(lin[0], 1.0f);
    EXPECT_NEAR(lin[1], 0.21586f, 1e-5);
    EXPECT_NEAR(lin[2], 0.0030353f, 1e-7);
    EXPECT_EQ(lin[3], 128 / 255.0f);  // alpha stays as it is
    for (auto [s, t] :
         {std::pair{1.0f, 1.0f}, {1.25f, 1.0f}, {1.5f, 2.0f}, {2.5f, 3.0f}, {0.2f, 1.0f}})
        EXPECT_EQ(line_thickness(s), t) << s;
}

// The side edges fill only the height between the top and bottom ones: 6 - 2 x 1 = 4. For the 3 x
// 3 rectangle that is 3 - 2 x 2 = -1, and a rectangle without a positive size is not pushed.
TEST(UiQuads, RectsAndOutlines) {
    const Skin skin = Skin::fallback();
    const PaintContext paint{skin, false};
    struct Case {
        const char* name;
        UiRect rect;
        float t;  // 0: push_rect, else push_outline with this thickness
        std::vector<UiRect> want;
    };
    const Case cases[] = {
        {"a rect", {1, 2, 3, 4}, 0, {{1, 2, 3, 4}}},
        {"zero width", {1, 2, 0, 4}, 0, {}},
        {"negative height", {1, 2, 3, -1}, 0, {}},
        {"NaN width", {1, 2, std::numeric_limits<float>::quiet_NaN(), 4}, 0, {}},
        {"outline", {0, 0, 10, 6}, 1, {{0, 0, 10, 1}, {0, 5, 10, 1}, {0, 1, 1, 4}, {9, 1, 1, 4}}},
        {"3 x 3 at t = 2 has no side edges", {10, 10, 3, 3}, 2, {{10, 10, 3, 2}, {10, 11, 3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiLayer layer;
        if (c.t == 0)
            push_rect(layer, paint, c.rect, 0xff00ff00);
        else
            push_outline(layer, paint, c.rect, c.t, 0xff00ff00);
        EXPECT_EQ(rects(layer), c.want);
        for (const Quad& q : quads(layer)) {
            // Plain shapes sample a single white point of the atlas, so the vertex colour comes
            // through unchanged.
            EXPECT_EQ(q.uv, (std::array{skin.white_uv[0], skin.white_uv[1], skin.white_uv[0],
                                        skin.white_uv[1]}));
            EXPECT_EQ(q.color, (std::array{0.0f, 1.0f, 0.0f, 1.0f}));
        }
    }
}

TEST(UiQuads, AFramesQuadsGrowTheListGeometrically) {
    // A busy screen pushes thousands of quads; each must not copy the list.
    const Skin skin = Skin::fallback();
    const PaintContext paint{skin, false};
    UiLayer layer;
    std::size_t grown = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::size_t before = layer.vertices.capacity();
        push_rect(layer, paint, {static_cast<float>(i % 100), static_cast<float>(i / 100), 1, 1},
                  0xff00ff00);
        grown += layer.vertices.capacity() != before;
    }
    ASSERT_EQ(layer.vertices.size(), 4000u * 6);
    // From 6 vertices, doubling reaches 24000 in about 12 steps and growth by half in about 21, so
    // 32 leaves room for either. Reserving the exact room for each quad would take thousands.
    EXPECT_LE(grown, 32u);
}

// Brightness multiplies the linear value, not the packed one: 0.21586 x 0.5 = 0.10793. The border
// starts from the rounded corner (0, 1), so its bottom edge lies at 1 + 10 - 2 = 9.
TEST(UiQuads, BoxBrightensTheFillOnly) {
    const Skin skin = Skin::fallback();
    UiLayer layer;
    draw_box(layer, PaintContext{skin, true}, {0.4f, 0.6f, 20, 10}, 0xff808080, 0xffffffff, 0.5f,
             1.5f);
    const auto q = quads(layer);
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q[0].rect, (UiRect{0.4f, 0.6f, 20, 10}));  // the fill is not rounded
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(q[0].color[i], 0.10793f, 1e-5);
    EXPECT_EQ(q[0].color[3], 1.0f);
    // The border around the rounded rect at thickness 2, unaffected by brightness.
    EXPECT_EQ(q[1].rect, (UiRect{0, 1, 20, 2}));
    EXPECT_EQ(q[2].rect, (UiRect{0, 9, 20, 2}));
    for (std::size_t i = 1; i < q.size(); ++i)
        EXPECT_EQ(q[i].color, (std::array{1.0f, 1.0f, 1.0f, 1.0f}));
}

// Across, borders of 8 x 2 = 16 exceed half of 20 and shrink to 10; down, 16 fits in half of 40
// and leaves a middle row of 8. The texture stops shrink by the same factor, to 5 of the 8 texels,
// so the frame is cropped rather than squeezed.
TEST(UiQuads, NineSliceShrinksNarrowRects) {
    const Skin skin = frame_skin();
    const AtlasRegion& r = skin.regions[0];
    const float ux = 1.0f / 4096, vy = 1.0f / skin.atlas_height;
    UiLayer layer;
    const std::array<float, 4> tint{0.5f, 0.5f, 0.5f, 1.0f};
    draw_nine_slice(layer, PaintContext{skin, true}, {0, 0, 20, 40}, FrameSpec{8, 8, 8, 8, 0}, 2,
                    tint);
    // L = R = 16 > 20 / 2: kx = 0.625, side columns of 10, no middle column.
    const auto q = quads(layer);
    ASSERT_EQ(q.size(), 6u);
    EXPECT_EQ(rects(layer), (std::vector<UiRect>{{0, 0, 10, 16},
                                                 {10, 0, 10, 16},
                                                 {0, 16, 10, 8},
                                                 {10, 16, 10, 8},
                                                 {0, 24, 10, 16},
                                                 {10, 24, 10, 16}}));
    EXPECT_EQ(q[0].uv, (std::array{r.u0, r.v0, r.u0 + 8 * 0.625f * ux, r.v0 + 8 * vy}));
    EXPECT_EQ(q[5].uv, (std::array{r.u1 - 8 * 0.625f * ux, r.v1 - 8 * vy, r.u1, r.v1}));
    for (const Quad& qq : q)
        EXPECT_EQ(qq.color, tint);  // the tint is used as it is, even on sRGB

    // Insets are in the image's logical units: a doubled image moves the u
    // stops twice as far for the same screen inset.
    UiLayer doubled;
    draw_nine_slice(doubled, PaintContext{skin, false}, {0, 0, 100, 100}, FrameSpec{4, 4, 4, 4, 1},
                    1, tint);
    const auto d = quads(doubled);
    ASSERT_EQ(d.size(), 9u);
    EXPECT_EQ(d[0].rect, (UiRect{0, 0, 4, 4}));
    EXPECT_EQ(d[0].uv[2], skin.regions[1].u0 + 4 * 2.0f * ux);

    UiLayer missing;
    // The skin has images 0 and 1 only, so a frame that names image 7 draws nothing.
    draw_nine_slice(missing, PaintContext{skin, false}, {0, 0, 100, 100}, FrameSpec{4, 4, 4, 4, 7},
                    1, tint);
    EXPECT_TRUE(missing.vertices.empty());
}

TEST(UiButtons, FaceRingAndCaption) {
    Skin plain = Skin::fallback();
    Skin framed = frame_skin();
    // The first frame is for a button that is up, the second for one that is down.
    framed.button_frames = std::pair{FrameSpec{4, 4, 4, 4, 0}, FrameSpec{4, 4, 4, 4, 1}};
    // The framed cases read their expected colours here too, so both skins need the same theme
    // colours.
    const Theme& th = plain.theme;
    const UiRect rect{10, 20, 100, 30};
    TextStyle style = text_style(9);  // upper case
    // Turned on so that the framed cases can show that a framed button drops it.
    style.shadow = true;
    struct Case {
        const char* name;
        const Skin* skin;
        NodeState state;
        bool enabled, selected;
        std::uint32_t face;  // plain skin: the face colour; framed: the frame's image
        float brightness;
        bool ring;
        std::uint32_t text_color;
        bool shadow;
    };
    // Hover and focus brighten to 1.2 and a press dims to 0.8, but a disabled button gets 0.5 even
    // while hovered and pressed. A selected one keeps 1.0 and takes the down face and the ring.
    const Case cases[] = {
        {"plain, idle", &plain, {}, true, false, th.colors[6], 1.0f, false, th.colors[0], true},
        {"plain, hovered",
         &plain,
         {true, false, false},
         true,
         false,
         th.colors[6],
         1.2f,
         false,
         th.colors[0],
         true},
        {"plain, focused",
         &plain,
         {false, false, true},
         true,
         false,
         th.colors[6],
         1.2f,
         true,
         th.colors[0],
         true},
        {"plain, pressed",
         &plain,
         {true, true, false},
         true,
         false,
         0xff222c2a,
         0.8f,
         false,
         th.colors[0],
         true},
        {"disabled and pressed shows the down face at 0.5",
         &plain,
         {true, true, false},
         false,
         false,
         0xff222c2a,
         0.5f,
         false,
         th.colors[2],
         true},
        {"a selected toggle is down with the ring, without focus",
         &plain,
         {},
         true,
         true,
         0xff222c2a,
         1.0f,
         true,
         th.colors[0],
         true},
        {"framed, idle", &framed, {}, true, false, 0, 1.0f, false, th.colors[3], false},
        {"framed, selected", &framed, {}, true, true, 1, 1.0f, true, th.colors[3], false},
        {"framed, disabled", &framed, {}, false, false, 0, 0.5f, false, th.colors[2], false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiLayer layer;
        draw_button(layer, PaintContext{*c.skin, false}, 42, rect, c.state, "Straße", style,
                    c.enabled, c.selected, 1.5f);
        const auto q = quads(layer);
        // Insets of 4 x 1.5 = 6 pixels fit twice into 100 x 30, so all nine slices are present.
        const std::size_t face_quads = c.skin == &plain ? 5 : 9;  // box + border, or nine slices
        ASSERT_EQ(q.size(), face_quads + (c.ring ? 4 : 0));
        if (c.skin == &plain) {
            auto want = rgba(c.face);
            for (int i = 0; i < 3; ++i)
                want[i] *= c.brightness;
            EXPECT_EQ(q[0].color, want);
            EXPECT_EQ(q[1].color, rgba(th.colors[7]));
        } else {
            EXPECT_EQ(q[0].uv[0], c.skin->regions[c.face].u0);
            EXPECT_EQ(q[0].color, (std::array{c.brightness, c.brightness, c.brightness, 1.0f}));
        }
        if (c.ring) {
            // Inset by 2 units (3 pixels), thickness 2, in the accent colour.
            EXPECT_EQ(q[face_quads].rect, (UiRect{13, 23, 94, 2}));
            EXPECT_EQ(q[face_quads].color, rgba(th.colors[8]));
        }
        ASSERT_EQ(layer.texts.size(), 1u);
        const TextItem& t = layer.texts[0];
        EXPECT_EQ(t.text, "STRASSE");
        EXPECT_EQ(t.node, 42u);
        EXPECT_EQ(t.row, -1);
        // The text keeps 9 pixels, or 6 units, free on the left and right, while clipping uses the
        // whole button.
        EXPECT_EQ(t.rect, (UiRect{19, 20, 82, 30}));
        EXPECT_EQ(t.clip, rect);
        EXPECT_EQ(t.size, 80.0f);  // round(53 x 1.5)
        EXPECT_EQ(t.weight, 400);
        EXPECT_EQ(t.family, 2);
        EXPECT_EQ(t.color, c.text_color);
        EXPECT_FALSE(t.wrap);
        EXPECT_EQ(t.shadow, c.shadow);
        EXPECT_EQ(t.align, TextAlign::Centre);
    }
}

// One letter can become two, as ß does, so the result need not have as many characters as the
// input.
TEST(UiText, UpperCasingIsFullUnicode) {
    EXPECT_EQ(to_upper_text("abc xyz"), "ABC XYZ");
    EXPECT_EQ(to_upper_text("Straße"), "STRASSE");
    EXPECT_EQ(to_upper_text("привет"), "ПРИВЕТ");
    EXPECT_EQ(to_upper_text(""), "");
    EXPECT_EQ(to_upper_text("a\xff"), "A\xEF\xBF\xBD");  // a broken byte becomes U+FFFD
}

}  // namespace
