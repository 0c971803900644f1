/*
 * Walks the visible nodes of a tree in order and appends quads and text items to the layer of each
 * node's root. build_layers scales a node's logical rect to pixels, works out its pointer and
 * focus state, and packs both with the layer and the skin into a Pen for the draw function of the
 * widget's kind. The draw functions only add to the layer and keep nothing between calls, so the
 * order of the calls decides what lies on top. Colours are packed 32-bit values with red in the
 * lowest byte and alpha in the highest.
 */
#include "ui/widget_pass.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/text/text_case.hpp"

namespace kelbo::ui {
namespace {

constexpr std::uint32_t kListBackground = 0xd8101310;
// The top byte is alpha: 0x24 is about 14 % white, so the artwork under a hotspot stays visible.
constexpr std::uint32_t kHotspotHover = 0x24ffffff;
constexpr std::uint32_t kScrollTrack = 0x18ffffff;
constexpr std::array<float, 4> kWhite = {1, 1, 1, 1};

// What every widget's drawing needs.
struct Pen {
    // Refers into the vector of layers that build_layers owns, so a Pen lives no longer than the
    // visit of its node.
    UiLayer& layer;
    const PaintContext& paint;
    const UiTree& tree;
    NodeIndex node;
    NodeState state;
    // Pixels per logical unit: a tree.scale of 150 gives 1.5.
    float s;
    float t;
    UiRect r;  // the node's rect in pixels

    const Theme& theme() const { return paint.skin.theme; }

    UiRect rounded() const {
        return {std::round(r.x), std::round(r.y), std::round(r.w), std::round(r.h)};
    }
    // d is in logical units and comes off each side. At s 1.5, inset(2) of a 100 pixel wide rect
    // moves the left edge by 3 and leaves 94. A rect too small for the inset gets size 0, not a
    // negative one.
    UiRect inset(float d) const {
        return {std::round(r.x + d * s), std::round(r.y + d * s),
                std::round(std::max(r.w - 2 * d * s, 0.0f)),
                std::round(std::max(r.h - 2 * d * s, 0.0f))};
    }
    void outline(const UiRect& rect, std::uint32_t color) const {
        push_outline(layer, paint, rect, t, color);
    }
    // row is the index of the list item or text line, or -1 for a text without rows.
    void text(std::string text, std::int32_t row, const UiRect& rect, const UiRect& clip,
              const TextStyle& style, std::uint32_t color, bool wrap, bool shadow,
              TextAlign align) const {
        TextItem item;
        item.text = style.uppercase ? to_upper_text(text) : std::move(text);
        item.node = node;
        item.row = row;
        item.rect = rect;
        item.clip = clip;
        item.size = std::round(style.size * s);
        item.weight = style.weight;
        item.family = style.family;
        item.color = color;
        item.wrap = wrap;
        item.shadow = shadow;
        item.align = align;
        layer.texts.push_back(std::move(item));
    }
};

// floor(v) as a count: negative and NaN give 0, too large gives the maximum;
// at least 1.
std::size_t whole_rows(float v) {
    const float f = std::floor(v);
    std::size_t n = 0;
    // The limit is tested before the cast, as converting a float beyond the range of size_t is
    // undefined. A row height of 0 ends up here: a positive height over 0 is infinity and gives
    // the maximum, while 0 / 0 is NaN, fails both comparisons and comes out as 1.
    if (f >= static_cast<float>(std::numeric_limits<std::size_t>::max()))
        n = std::numeric_limits<std::size_t>::max();
    else if (f > 0.0f)
        n = static_cast<std::size_t>(f);
    // With a minimum of one, a box lower than a single row still shows that row, clipped.
    return std::max<std::size_t>(n, 1);
}

std::array<float, 4> whole(const AtlasRegion& region) {
    return {region.u0, region.v0, region.u1, region.v1};
}

void draw_panel(const Pen& p, const PanelFill& fill) {
    switch (fill.kind) {
        case PanelFillKind::None:
            return;
        case PanelFillKind::Frame:
            if (p.paint.skin.panel_frame) {
                draw_nine_slice(p.layer, p.paint, p.r, *p.paint.skin.panel_frame, p.s, kWhite);
            } else {
                const std::uint32_t border = p.theme()[ThemeColor::PanelBorder];
                draw_box(p.layer, p.paint, p.r, p.theme()[ThemeColor::PanelFill], border, 1.0f,
                         p.s);
                p.outline(p.inset(3), (border & 0x00FFFFFFu) | 0x50000000u);
            }
            return;
        case PanelFillKind::Solid:
        case PanelFillKind::Overlay:
            push_rect(p.layer, p.paint, p.r, fill.color);
            return;
        case PanelFillKind::Outline:
            p.outline(p.rounded(), fill.color);
            return;
        case PanelFillKind::Diamond: {
            // Written as a negation so that a NaN size is turned away along with zero and negative
            // ones.
            if (!(p.r.w > 0.0f && p.r.h > 0.0f)) return;
            const auto c = vertex_color(fill.color, p.paint.srgb);
            const auto uv = p.paint.skin.white_uv;
            const float x = p.r.x, y = p.r.y, w = p.r.w, h = p.r.h;
            // Two triangles that share the vertical diagonal. A 10 by 6 rect at the origin gives
            // (5,0) (10,3) (5,6) and (5,0) (5,6) (0,3).
            for (const std::array<float, 2> pos : {std::array{x + w / 2, y},
                                                   {x + w, y + h / 2},
                                                   {x + w / 2, y + h},
                                                   {x + w / 2, y},
                                                   {x + w / 2, y + h},
                                                   {x, y + h / 2}})
                p.layer.vertices.push_back({pos, uv, c});
            return;
        }
    }
}

void draw_image(const Pen& p, const Image& image) {
    const AtlasRegion* region = p.paint.region(image.image);
    if (!region) return;
    const float x = p.r.x, y = p.r.y, w = p.r.w, h = p.r.h;
    const float iw = region->width, ih = region->height;
    const auto [u0, v0, u1, v1] = whole(*region);
    switch (image.fit.kind) {
        case ImageFitKind::Stretch:
            push_textured(p.layer, p.r, whole(*region), kWhite);
            return;
        case ImageFitKind::Cover:
        case ImageFitKind::CoverBottom: {
            float k = std::max(w / iw, h / ih);
            if (std::isnan(h / ih)) k = w / iw;
            // fx and fy are the shares of the image that stay visible. A 100 by 100 image in a 200
            // by 100 rect gets k 2, fx 1 and fy 0.5, so dy is a quarter of the texture height, cut
            // at the top and again at the bottom.
            const float fx = w / (k * iw), fy = h / (k * ih);
            const float dx = (1 - fx) / 2 * (u1 - u0);
            const float dy = (1 - fy) / 2 * (v1 - v0);
            const bool bottom = image.fit.kind == ImageFitKind::CoverBottom;
            // CoverBottom keeps the top edge and takes both cuts off the bottom, which in that
            // example shows the upper half.
            push_textured(p.layer, p.r,
                          {u0 + dx, bottom ? v0 : v0 + dy, u1 - dx, bottom ? v1 - 2 * dy : v1 - dy},
                          kWhite);
            return;
        }
        case ImageFitKind::Contain: {
            // The smaller ratio lets the whole image fit: 100 by 100 in a 200 by 100 rect gets k 1
            // and 50 free pixels on the left and right.
            float k = std::min(w / iw, h / ih);
            if (std::isnan(h / ih)) k = w / iw;
            const float dw = k * iw, dh = k * ih;
            if (!(dw > 0.0f && dh > 0.0f)) return;
            push_textured(p.layer, {x + (w - dw) / 2, y + (h - dh) / 2, dw, dh}, whole(*region),
                          kWhite);
            return;
        }
        case ImageFitKind::Tiled: {
            const float tw = iw * static_cast<float>(image.fit.percent) / 100.0f * p.s;
            const float th = ih * static_cast<float>(image.fit.percent) / 100.0f * p.s;
            // The tile sizes are the steps of the loops below: a step of 0 would never end, and
            // one under a pixel would add a huge number of quads.
            if (tw < 1.0f || th < 1.0f || w <= 0.01f || h <= 0.01f) return;
            for (float oy = 0; oy < h - 0.01f; oy += th) {
                const float rh = std::min(th, h - oy);
                for (float ox = 0; ox < w - 0.01f; ox += tw) {
                    const float cw = std::min(tw, w - ox);
                    // A tile cut by the edge takes the same share of the texture, so it is not
                    // squeezed. With 64 pixel tiles and w 150 the columns are 64, 64 and 22 wide,
                    // and the last shows 22/64 of the image.
                    push_textured(p.layer, {x + ox, y + oy, cw, rh},
                                  {u0, v0, u0 + (u1 - u0) * cw / tw, v0 + (v1 - v0) * rh / th},
                                  kWhite);
                }
            }
            return;
        }
    }
}

void draw_art_button(const Pen& p, const ArtButton& button) {
    // Only the image for the current state is looked up, so a button with just an up image turns
    // into the skinned one while it is pressed or selected.
    const std::optional<std::uint32_t> id =
        p.state.pressed || button.selected ? button.image_down : button.image_up;
    const AtlasRegion* region = id ? p.paint.region(*id) : nullptr;
    if (!region) {
        draw_button(p.layer, p.paint, p.node, p.r, p.state, button.label, button.style, true,
                    button.selected, p.s);
        return;
    }
    const float b = p.state.hovered || p.state.focused ? 1.18f : 1.0f;
    push_textured(p.layer, p.r, whole(*region), {b, b, b, 1.0f});
    if (p.state.focused) p.outline(p.inset(1), p.theme()[ThemeColor::Accent]);
}

void draw_hotspot(const Pen& p, const Hotspot& hotspot) {
    if (hotspot.enabled && p.state.hovered) push_rect(p.layer, p.paint, p.r, kHotspotHover);
    if (hotspot.selected) p.outline(p.rounded(), p.theme()[ThemeColor::Accent]);
    // One unit further in than the selection outline, so the two do not coincide on a node that is
    // both selected and focused.
    if (p.state.focused) p.outline(p.inset(1), p.theme()[ThemeColor::Accent]);
}

void draw_list(const Pen& p, const List& list) {
    const float s = p.s, x = p.r.x, y = p.r.y, w = p.r.w, h = p.r.h;
    draw_box(p.layer, p.paint, p.r, kListBackground, p.theme()[ThemeColor::PanelBorder], 1.0f, s);
    if (p.state.focused) p.outline(p.inset(2), p.theme()[ThemeColor::Accent]);
    const float rh = list.row_height * s;
    const std::size_t n = whole_rows(h / rh);
    const std::size_t c = list.items.size(), f = list.first_row;
    // The scroll bar takes its width from the rows only when there are more items than rows.
    const float sb = c > n ? 8 * s : 0;
    const float xr = x + s, wr = w - 2 * s - sb;
    // The tree holds the pointer in logical units, so it is scaled like the rects before the two
    // are compared.
    const float px = p.tree.pointer.first * s, py = p.tree.pointer.second * s;
    const bool list_hovered = p.state.hovered;
    for (std::size_t k = 0; k < n && f + k < c; ++k) {
        const std::size_t i = f + k;
        const float yk = y + s + static_cast<float>(k) * rh;
        const bool selected = list.selection == i;
        const UiRect row{xr, yk, wr, rh};
        // The selected row gets its own colour in both branches, so hovering never hides the
        // selection. Another row is lit only while it holds the pointer; its lower edge is
        // excluded, so a pointer on a shared edge lights one row.
        if (list_hovered && xr <= px && px < xr + wr && py >= yk) {
            if (selected)
                push_rect(p.layer, p.paint, row, p.theme()[ThemeColor::SelectedRow]);
            else if (py < yk + rh)
                push_rect(p.layer, p.paint, row, p.theme()[ThemeColor::HoveredRow]);
        } else if (selected) {
            push_rect(p.layer, p.paint, row, p.theme()[ThemeColor::SelectedRow]);
        }
        // Cuts the row to the list's rect. Rows start one unit below the top, so the last can
        // reach past the bottom: with s 1, h 100 and rows of 20, row 4 spans 81 to 101 and is
        // clipped to a height of 19.
        const float cx = std::max(xr, x), cy = std::max(yk, y);
        const UiRect clip{cx, cy, std::max(std::min(xr + wr, x + w) - cx, 0.0f),
                          std::max(std::min(yk + rh, y + h) - cy, 0.0f)};
        p.text(list.items[i], static_cast<std::int32_t>(i), {xr + 6 * s, yk, wr - 12 * s, rh}, clip,
               list.style, p.theme()[ThemeColor::Text], false, false, TextAlign::Left);
    }
    if (sb > 0) {
        push_rect(p.layer, p.paint, {x + w - sb - s, y + s, sb, h - 2 * s}, kScrollTrack);
        // The thumb takes the visible share of the track, but at least 12 units. With s 1, h 102,
        // 5 rows and 20 items, the track is 100 and the thumb 25.
        const float th =
            std::max((h - 2 * s) * static_cast<float>(n) / static_cast<float>(c), 12 * s);
        // Maps a first_row of 0 to c - n onto the travel the thumb has left. In the same example
        // that is 0 to 15 onto 75 pixels: row 6 puts the thumb 30 below the top of the track, row
        // 15 at its bottom.
        const float ty = y + s +
                         static_cast<float>(f) /
                             static_cast<float>(std::max<std::size_t>(c - n, 1)) * (h - 2 * s - th);
        push_rect(p.layer, p.paint, {x + w - sb - s, ty, sb, th},
                  p.theme()[ThemeColor::PanelBorder]);
    }
}

void draw_picture(const Pen& p, const Picture& picture) {
    const std::uint32_t pw = picture.width, ph = picture.height;
    // at() below reads without a bounds check, so the buffer must hold 4 bytes for each of the pw
    // * ph pixels before anything is drawn.
    if (pw == 0 || ph == 0 || !picture.pixels ||
        picture.pixels->size() / 4 < static_cast<std::size_t>(pw) * ph)
        return;
    const std::uint8_t* px = picture.pixels->data();
    auto at = [&](std::uint32_t col, std::uint32_t row) {
        const std::uint8_t* q = px + (static_cast<std::size_t>(row) * pw + col) * 4;
        return static_cast<std::uint32_t>(q[0]) | static_cast<std::uint32_t>(q[1]) << 8 |
               static_cast<std::uint32_t>(q[2]) << 16 | static_cast<std::uint32_t>(q[3]) << 24;
    };
    const float x = p.r.x, y = p.r.y, w = p.r.w, h = p.r.h;
    for (std::uint32_t j = 0; j < ph; ++j) {
        // A row's lower edge comes from the same formula as the next row's upper edge, so the two
        // meet without a gap or overlap. Three rows over 10 pixels from y 0 get the edges 0, 3, 7
        // and 10.
        const float y0 = std::round(y + static_cast<float>(j) * h / static_cast<float>(ph));
        const float y1 = std::round(y + static_cast<float>(j + 1) * h / static_cast<float>(ph));
        std::uint32_t a = 0;
        // Joins neighbouring pixels of equal colour into one quad, so a row of 100 equal pixels
        // adds one quad instead of 100.
        while (a < pw) {
            const std::uint32_t color = at(a, j);
            std::uint32_t b = a + 1;
            while (b < pw && at(b, j) == color)
                ++b;
            const float x0 = std::round(x + static_cast<float>(a) * w / static_cast<float>(pw));
            const float x1 = std::round(x + static_cast<float>(b) * w / static_cast<float>(pw));
            // In a picture shown smaller than its pixel size, a run can round to no width or a row
            // to no height; such quads are left out.
            if (x1 - x0 > 0 && y1 - y0 > 0)
                push_rect(p.layer, p.paint, {x0, y0, x1 - x0, y1 - y0}, color);
            a = b;
        }
    }
}

void draw_text_box(const Pen& p, const TextBox& box) {
    const float s = p.s, x = p.r.x, y = p.r.y, w = p.r.w, h = p.r.h;
    const float lh = box.line_height * s;
    const std::size_t n = whole_rows(h / lh);
    const std::size_t c = box.lines.size(), f = box.scroll;
    // Scrolls as draw_list does, but without its one unit margin: lines start at the top edge and
    // the track spans the full height.
    const float sb = c > n ? 6 * s : 0;
    for (std::size_t k = 0; k < n && f + k < c; ++k) {
        const std::size_t i = f + k;
        const float yk = y + static_cast<float>(k) * lh;
        const float cy = std::max(yk, y);
        const UiRect clip{x, cy, std::max(std::min(x + w - sb, x + w) - x, 0.0f),
                          std::max(std::min(yk + lh, y + h) - cy, 0.0f)};
        p.text(box.lines[i], static_cast<std::int32_t>(i), {x, yk, w - sb, lh}, clip, box.style,
               box.color, false, box.style.shadow, TextAlign::Left);
    }
    if (sb > 0) {
        push_rect(p.layer, p.paint, {x + w - sb, y, sb, h}, kScrollTrack);
        const float th = std::max(h * static_cast<float>(n) / static_cast<float>(c), 12 * s);
        const float ty = y + static_cast<float>(f) /
                                 static_cast<float>(std::max<std::size_t>(c - n, 1)) * (h - th);
        push_rect(p.layer, p.paint, {x + w - sb, ty, sb, th}, p.theme()[ThemeColor::PanelBorder]);
    }
}

}  // namespace

std::vector<UiLayer> build_layers(const UiTree& tree, const PaintContext& paint) {
    // Sized once up front, because each Pen refers to an element and growing the vector would
    // invalidate that reference.
    std::vector<UiLayer> layers(tree.roots.size());
    const float s = static_cast<float>(tree.scale) / 100.0f;
    const float t = line_thickness(s);
    for (const auto& [root, node] : tree.visible_nodes()) {
        if (!tree.visible.at(node)) continue;
        const UiRect lr = tree.rects.at(node);
        NodeState state;
        state.hovered = tree.hovered == node;
        // Pressed also needs the pointer over the node, so a button held while the pointer slides
        // off is drawn up again.
        state.pressed = state.hovered && tree.pressed == node;
        state.focused = tree.focused == node;
        const Pen p{layers[root], paint, tree, node,
                    state,        s,     t,    UiRect{lr.x * s, lr.y * s, lr.w * s, lr.h * s}};
        std::visit(
            [&](const auto& w) {
                using W = std::decay_t<decltype(w)>;
                // The chain has no final else: a new widget kind without a branch here still
                // compiles and draws nothing.
                if constexpr (std::is_same_v<W, Panel>) {
                    draw_panel(p, w.fill);
                } else if constexpr (std::is_same_v<W, Image>) {
                    draw_image(p, w);
                } else if constexpr (std::is_same_v<W, Label>) {
                    p.text(w.text, -1, p.r, p.r, w.style, w.color, w.wrap, w.style.shadow, w.align);
                } else if constexpr (std::is_same_v<W, Button>) {
                    draw_button(p.layer, paint, node, p.r, state, w.text, w.style, w.enabled, false,
                                s, w.color);
                } else if constexpr (std::is_same_v<W, ToggleButton>) {
                    draw_button(p.layer, paint, node, p.r, state, w.text, w.style, w.enabled,
                                w.selected, s);
                } else if constexpr (std::is_same_v<W, ArtButton>) {
                    draw_art_button(p, w);
                } else if constexpr (std::is_same_v<W, Hotspot>) {
                    draw_hotspot(p, w);
                } else if constexpr (std::is_same_v<W, List>) {
                    draw_list(p, w);
                } else if constexpr (std::is_same_v<W, Picture>) {
                    draw_picture(p, w);
                } else if constexpr (std::is_same_v<W, TextBox>) {
                    draw_text_box(p, w);
                }
            },
            tree.node(node).widget);
    }
    return layers;
}

}  // namespace kelbo::ui
