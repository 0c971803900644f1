#pragma once
// The drawing primitives of the interface: solid and textured quads, outlines,
// bordered boxes, nine-slice skin frames and complete skinned buttons. They
// work in pixels and append to the vertex and text lists of one layer; the
// GPU work is left to the frame's single upload.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/skin.hpp"
#include "ui/text/text_style.hpp"
#include "ui/ui.hpp"

namespace kelbo::ui {

// One vertex of the interface's vertex buffer; 32 bytes, no padding.
struct UiVertex {
    std::array<float, 2> pos;    // pixels from the top-left corner of the target
    std::array<float, 2> uv;     // atlas coordinate (the white texel for solid fills)
    std::array<float, 4> color;  // multiplied with the atlas sample
};
static_assert(sizeof(UiVertex) == 32);
static_assert(offsetof(UiVertex, uv) == 8 && offsetof(UiVertex, color) == 16);

// A text to draw, gathered while the tree is walked and shaped later.
struct TextItem {
    std::string text;  // as shown: upper-cased already when the style asks
    NodeIndex node = 0;
    std::int32_t row = -1;  // -1 the node's single text; else the list row or text line
    UiRect rect;            // pixels: the box the text is laid out in
    UiRect clip;            // pixels: glyphs outside are not drawn
    float size = 0;         // pixels, rounded
    std::uint16_t weight = 400;
    std::uint8_t family = 0;
    std::uint32_t color = 0;
    bool wrap = false;
    bool shadow = false;
    TextAlign align = TextAlign::Left;
};

// The quads and texts of one root of the tree.
struct UiLayer {
    std::vector<UiVertex> vertices;  // six a quad
    std::vector<TextItem> texts;
};

// What the primitives read of the renderer: the skin and whether the target
// stores sRGB, in which case colours are linearised before they reach vertices.
struct PaintContext {
    const Skin& skin;
    bool srgb = false;
    // When given, every image id whose region is looked up, so that the
    // renderer can bring images into its atlas before the frame draws them.
    std::vector<std::uint32_t>* drawn_images = nullptr;

    const AtlasRegion* region(std::uint32_t image) const {
        if (drawn_images) drawn_images->push_back(image);
        return skin.region(image);
    }
};

// How a node is drawn this frame.
struct NodeState {
    bool hovered = false;
    bool pressed = false;  // pressed and still under the pointer
    bool focused = false;
};

// The colour of a packed 0xAABBGGRR value, linearised on sRGB targets.
std::array<float, 4> vertex_color(std::uint32_t packed, bool srgb);

// Pixels per logical unit s gives lines of max(round(s), 1) pixels.
float line_thickness(float s);

void push_rect(UiLayer& layer, const PaintContext& paint, const UiRect& rect, std::uint32_t color);
// A quad over `rect` textured with atlas coordinates (u0, v0, u1, v1); left
// out when its width or height is 0 or less.
void push_textured(UiLayer& layer, const UiRect& rect, const std::array<float, 4>& uv,
                   const std::array<float, 4>& color);
// Up to four edges inside R (whole pixels), thickness t.
void push_outline(UiLayer& layer, const PaintContext& paint, const UiRect& r, float t,
                  std::uint32_t color);
// A filled box (fill brightened by `brightness`) with a one-line border.
void draw_box(UiLayer& layer, const PaintContext& paint, const UiRect& rect, std::uint32_t fill,
              std::uint32_t border, float brightness, float s);
// A nine-slice frame stretched over `rect`, every vertex in `tint`.
void draw_nine_slice(UiLayer& layer, const PaintContext& paint, const UiRect& rect,
                     const FrameSpec& frame, float s, const std::array<float, 4>& tint);
// A complete button: face, ring and centred caption. An enabled caption is
// drawn in `color` when given, else in the skin's button text colour.
void draw_button(UiLayer& layer, const PaintContext& paint, NodeIndex node, const UiRect& rect,
                 const NodeState& state, std::string_view text, const TextStyle& style,
                 bool enabled, bool selected, float s,
                 std::optional<std::uint32_t> color = std::nullopt);

}  // namespace kelbo::ui
