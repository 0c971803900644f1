/*
 * Checks the quads, texts and colours that build_layers emits for single widgets, without a window
 * or a renderer. Each case goes through one helper that puts a widget in a fresh tree, lays it out
 * and paints it into layers. A second helper turns raw vertices back into rectangles, so expected
 * geometry can be written as plain numbers. The cases share no state.
 */
#include "ui/widget_pass.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kelbo::ui;

struct Built {
    Skin skin;
    std::vector<UiLayer> layers;
};

// One root of `widget` at (0, 0, w, h), laid out on 640 x 480 and drawn.
Built build(Widget widget, float w, float h, std::uint32_t scale = 100,
            Skin skin = Skin::fallback(), std::function<void(UiTree&)> adjust = {}) {
    UiTree tree(scale);
    tree.add_root(std::move(widget), Placement{0, 0, w, h});
    // Runs once the root exists, so node 0 can be reached, and before layout, so a changed
    // placement still counts. An empty function is skipped.
    if (adjust) adjust(tree);
    tree.layout(640, 480);
    Built b{std::move(skin), {}};
    // Painting reads b.skin because the parameter was moved from just above.
    b.layers = build_layers(tree, PaintContext{b.skin, false});
    return b;
}

// (x, y, w, h) of the quads of a layer.
std::vector<UiRect> pass_rects(const UiLayer& layer) {
    std::vector<UiRect> out;
    // Six vertices make a quad: the first holds its top left corner and the fifth the opposite
    // one, so their difference is the size. An incomplete group at the end is ignored.
    for (std::size_t i = 0; i + 6 <= layer.vertices.size(); i += 6)
        out.push_back({layer.vertices[i].pos[0], layer.vertices[i].pos[1],
                       layer.vertices[i + 4].pos[0] - layer.vertices[i].pos[0],
                       layer.vertices[i + 4].pos[1] - layer.vertices[i].pos[1]});
    return out;
}

TEST(WidgetPass, ListShowsWholeRowsAndAScrollThumb) {
    List list;
    for (int i = 0; i < 10; ++i)
        list.items.push_back("Item");
    list.row_height = 20;
    // 100 / 20 gives five visible rows, so starting at row 5 of 10 shows the last page.
    list.first_row = 5;
    const Built b = build(list, 200, 100);
    const UiLayer& l = b.layers[0];
    ASSERT_EQ(l.texts.size(), 5u);
    EXPECT_EQ(l.texts.front().row, 5);
    const std::vector<UiRect> q = pass_rects(l);
    // Stops the test here if quads are lacking, as q.size() - 2 is unsigned and would wrap.
    ASSERT_GE(q.size(), 2u);
    EXPECT_EQ(q[q.size() - 2], (UiRect{191, 1, 8, 98}));  // track
    // Half of the rows are visible, so the thumb takes half of the track, 98 * 5 / 10 = 49, and
    // ends where the track does, at 99.
    EXPECT_EQ(q.back(), (UiRect{191, 50, 8, 49}));        // thumb at the bottom
    // A list less high than a row still shows one row.
    list.first_row = 0;
    EXPECT_EQ(build(list, 200, 10).layers[0].texts.size(), 1u);
}

TEST(WidgetPass, TiledImagesCutTheLastRowAndColumn) {
    UiImageList images;
    images.add(UiImage{std::vector<std::uint8_t>(400, 0xff), 10, 10, 1, {}});
    const Built b = build(Image{ImageFit{ImageFitKind::Tiled, 150}, 0}, 40, 20, 100,
                          Skin::build(std::move(images), default_theme()));
    // At 150 percent a 10 pixel tile becomes 15, so 40 splits into 15 + 15 + 10 and 20 into 15 +
    // 5, listed row by row.
    const std::vector<UiRect> expected = {{0, 0, 15, 15}, {15, 0, 15, 15}, {30, 0, 10, 15},
                                          {0, 15, 15, 5}, {15, 15, 15, 5}, {30, 15, 10, 5}};
    EXPECT_EQ(pass_rects(b.layers[0]), expected);
}

TEST(WidgetPass, PicturesGiveOneQuadPerRunAndDiamondsNeedArea) {
    const std::uint8_t a[4] = {1, 2, 3, 255}, c[4] = {9, 9, 9, 255};
    auto px = std::make_shared<std::vector<std::uint8_t>>();
    for (const auto* p : {a, a, c, a})
        px->insert(px->end(), p, p + 4);
    // The pixels a, a, c, a form three runs; the last a is not joined to the first two.
    EXPECT_EQ(pass_rects(build(Picture{px, 4, 1, 0}, 40, 10).layers[0]).size(), 3u);
    // 4 x 2 pixels of 4 bytes need 32 bytes, but px holds 16.
    EXPECT_TRUE(build(Picture{px, 4, 2, 0}, 40, 10).layers[0].vertices.empty());  // short
    // Filling the viewport inset by half its width on each side: 0 pixels wide.
    const Built thin = build(Panel{PanelFill{PanelFillKind::Diamond, 0xffffffff}}, 10, 10, 100,
                             Skin::fallback(), [](UiTree& t) {
                                 t.node(0).placement = Placement{320, 0, 0, 0, Anchor::Fill};
                             });
    EXPECT_TRUE(thin.layers[0].vertices.empty());
    EXPECT_EQ(build(Panel{PanelFill{PanelFillKind::Diamond, 0xffffffff}}, 10, 10)
                  .layers[0]
                  .vertices.size(),
              6u);
}

TEST(WidgetPass, OutlinesThickenWithTheScale) {
    struct Case {
        std::uint32_t scale;
        float t;
    };
    // Thickness is the scale rounded to whole pixels with halves going up: 1.25 gives 1, 1.5 gives
    // 2 and 2.5 gives 3.
    for (const Case& c : {Case{100, 1}, Case{125, 1}, Case{150, 2}, Case{250, 3}}) {
        const Built b =
            build(Panel{PanelFill{PanelFillKind::Outline, 0xffffffff}}, 40, 40, c.scale);
        EXPECT_EQ(pass_rects(b.layers[0]).at(0).h, c.t) << c.scale;
    }
}

TEST(WidgetPass, AButtonLeftWhileHeldDrawsAsNotPressed) {
    const Button button{"Go", kNoShortcut, text_style(8), 1, true};
    // Colour of the first vertex while node 0, the button, is held and the pointer is over the
    // given node or none.
    auto face = [&](std::optional<NodeIndex> hovered) {
        const Built b = build(button, 60, 20, 100, Skin::fallback(), [&](UiTree& t) {
            t.pressed = 0;
            t.hovered = hovered;
        });
        return b.layers[0].vertices.at(0).color;
    };
    const auto plain = build(button, 60, 20).layers[0].vertices.at(0).color;
    EXPECT_EQ(face(std::nullopt), plain);
    EXPECT_NE(face(0), plain);
}

// A button's own caption colour wins over the skin's, plain or framed,
// while it is enabled; a disabled one stays dim.
TEST(WidgetPass, AButtonsCaptionTakesItsOwnColour) {
    constexpr std::uint32_t white = 0xFFFFFFFF;
    Skin framed = Skin::fallback();
    framed.button_frames = std::pair{FrameSpec{4, 4, 4, 4, 0}, FrameSpec{4, 4, 4, 4, 1}};
    // Also valid for the unframed cases, since framed differs from the fallback skin only in
    // button_frames.
    const Theme& th = framed.theme;
    const struct {
        const char* what;
        bool framed;
        bool enabled;
        std::optional<std::uint32_t> color;
        std::uint32_t shown;
    } cases[] = {
        {"plain, the skin's", false, true, std::nullopt, th[ThemeColor::Text]},
        {"framed, the skin's", true, true, std::nullopt, th[ThemeColor::SkinButtonText]},
        {"plain, white", false, true, white, white},
        {"framed, white", true, true, white, white},
        {"disabled", true, false, white, th[ThemeColor::DisabledText]},
    };
    for (const auto& c : cases) {
        const Button button{"Go", kNoShortcut, text_style(8), 1, c.enabled, c.color};
        const Built b = build(button, 60, 20, 100, c.framed ? framed : Skin::fallback());
        ASSERT_EQ(b.layers[0].texts.size(), 1u) << c.what;
        EXPECT_EQ(b.layers[0].texts[0].color, c.shown) << c.what;
    }
}

}  // namespace
