/*
 * Turns rectangles, skin frames and buttons into triangles appended to one layer, and queues
 * button captions as text items on the same layer. Solid fills and textured art go through the
 * same quad writer: a fill samples the skin's white texel, a frame samples its atlas region.
 * Packed colours become floats, linearised on sRGB targets, on their way into vertices, while text
 * items keep the packed value. Quads are appended in call order, so a button's face comes before
 * its ring.
 */
#include "ui/render.hpp"

#include <algorithm>
#include <cmath>

#include "ui/text/text_case.hpp"

namespace kelbo::ui {
namespace {

constexpr std::uint32_t kPlainButtonDown = 0xff222c2a;

// The sRGB decoding curve for a channel in 0..1: a straight line near black, a power above it. An
// input of 0.5 gives about 0.214.
float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

struct UvRect {
    float u0, v0, u1, v1;
};

// Two triangles: (x0, y0), (x1, y0), (x0, y1), then (x1, y0), (x1, y1), (x0, y1).
void push_quad(UiLayer& layer, float x0, float y0, float x1, float y1, const UvRect& uv,
               const std::array<float, 4>& color) {
    // No reserve here: reserving six more each time would grow the list by
    // exactly one quad, copying it whole for every quad of a frame.
    layer.vertices.push_back({{x0, y0}, {uv.u0, uv.v0}, color});
    layer.vertices.push_back({{x1, y0}, {uv.u1, uv.v0}, color});
    layer.vertices.push_back({{x0, y1}, {uv.u0, uv.v1}, color});
    layer.vertices.push_back({{x1, y0}, {uv.u1, uv.v0}, color});
    layer.vertices.push_back({{x1, y1}, {uv.u1, uv.v1}, color});
    layer.vertices.push_back({{x0, y1}, {uv.u0, uv.v1}, color});
}

void push_solid(UiLayer& layer, const PaintContext& paint, const UiRect& r,
                const std::array<float, 4>& color) {
    // Written as a negated test so that a NaN size is dropped along with zero and negative ones.
    if (!(r.w > 0.0f && r.h > 0.0f)) return;
    // All four corners get the same texture coordinate, so the sample stays white over the whole
    // quad and the vertex colour alone shows.
    const auto [u, v] = paint.skin.white_uv;
    push_quad(layer, r.x, r.y, r.x + r.w, r.y + r.h, {u, v, u, v}, color);
}

// Position and size are rounded separately, so the right edge can differ from a rounded x + w: x
// 0.4 and w 10.4 end at 10, not at 11.
UiRect rounded(const UiRect& r) {
    return {std::round(r.x), std::round(r.y), std::round(r.w), std::round(r.h)};
}

}  // namespace

// Red is the lowest byte: 0xff222c2a gives red 0x2a / 255, about 0.165, before any linearising.
std::array<float, 4> vertex_color(std::uint32_t packed, bool srgb) {
    std::array<float, 4> c{};
    for (int i = 0; i < 4; ++i)
        c[i] = static_cast<float>((packed >> (8 * i)) & 0xff) / 255.0f;
    // Only red, green and blue are converted; alpha is coverage and stays linear.
    if (srgb)
        for (int i = 0; i < 3; ++i)
            c[i] = srgb_to_linear(c[i]);
    return c;
}

float line_thickness(float s) {
    // For example 1.25 gives 1, 1.5 gives 2, and 0.25 is raised to 1 so that a line never
    // vanishes.
    return std::max(std::round(s), 1.0f);
}

void push_rect(UiLayer& layer, const PaintContext& paint, const UiRect& rect, std::uint32_t color) {
    push_solid(layer, paint, rect, vertex_color(color, paint.srgb));
}

void push_textured(UiLayer& layer, const UiRect& r, const std::array<float, 4>& uv,
                   const std::array<float, 4>& color) {
    if (!(r.w > 0.0f && r.h > 0.0f)) return;
    push_quad(layer, r.x, r.y, r.x + r.w, r.y + r.h, {uv[0], uv[1], uv[2], uv[3]}, color);
}

void push_outline(UiLayer& layer, const PaintContext& paint, const UiRect& r, float t,
                  std::uint32_t color) {
    const std::array<float, 4> c = vertex_color(color, paint.srgb);
    // Top and bottom take the full width and the sides fit between them, so a translucent colour
    // is not laid twice on the corners. When the height is 2t or less the sides have no height and
    // push_solid drops them.
    push_solid(layer, paint, {r.x, r.y, r.w, t}, c);
    push_solid(layer, paint, {r.x, r.y + r.h - t, r.w, t}, c);
    push_solid(layer, paint, {r.x, r.y + t, t, r.h - 2 * t}, c);
    push_solid(layer, paint, {r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
}

void draw_box(UiLayer& layer, const PaintContext& paint, const UiRect& rect, std::uint32_t fill,
              std::uint32_t border, float brightness, float s) {
    // Brightness scales the already linearised channels and leaves alpha alone. A factor above 1
    // can push a channel past 1; nothing clamps it here.
    std::array<float, 4> c = vertex_color(fill, paint.srgb);
    for (int i = 0; i < 3; ++i)
        c[i] *= brightness;
    push_solid(layer, paint, rect, c);
    push_outline(layer, paint, rounded(rect), line_thickness(s), border);
}

void draw_nine_slice(UiLayer& layer, const PaintContext& paint, const UiRect& rect,
                     const FrameSpec& frame, float s, const std::array<float, 4>& tint) {
    // The lookup also records the image as drawn, even when it has no region yet and nothing is
    // pushed this time.
    const AtlasRegion* region = paint.region(frame.image);
    if (!region) return;
    const float g = s * paint.skin.frame_scale;
    const float l = frame.left * g, r = frame.right * g, t = frame.top * g, b = frame.bottom * g;
    // A rect smaller than its corners shrinks both sides and their texture
    // insets in proportion.
    const float kx = rect.w < l + r ? rect.w / (l + r) : 1.0f;
    // With top and bottom corners of 10 pixels each and a height of 10, ky is 0.5: both rows get 5
    // pixels and the middle row none.
    const float ky = rect.h < t + b ? rect.h / (t + b) : 1.0f;
    // Insets are logical units, so the region's scale turns them into atlas pixels first: an inset
    // of 8 at scale 2 is 16 pixels, or 16 / 4096 in u.
    const float ux = region->scale / static_cast<float>(paint.skin.atlas_width);
    const float vy = region->scale / static_cast<float>(paint.skin.atlas_height);
    const std::array<float, 4> xs = {rect.x, rect.x + l * kx, rect.x + rect.w - r * kx,
                                     rect.x + rect.w};
    const std::array<float, 4> us = {region->u0, region->u0 + frame.left * kx * ux,
                                     region->u1 - frame.right * kx * ux, region->u1};
    const std::array<float, 4> ys = {rect.y, rect.y + t * ky, rect.y + rect.h - b * ky,
                                     rect.y + rect.h};
    const std::array<float, 4> vs = {region->v0, region->v0 + frame.top * ky * vy,
                                     region->v1 - frame.bottom * ky * vy, region->v1};
    for (int row = 0; row < 3; ++row) {
        // Bands without extent are skipped, such as the middle of a shrunken frame or a side whose
        // inset is 0.
        if (!(ys[row + 1] - ys[row] > 0.0f)) continue;
        for (int col = 0; col < 3; ++col) {
            if (!(xs[col + 1] - xs[col] > 0.0f)) continue;
            push_quad(layer, xs[col], ys[row], xs[col + 1], ys[row + 1],
                      {us[col], vs[row], us[col + 1], vs[row + 1]}, tint);
        }
    }
}

void draw_button(UiLayer& layer, const PaintContext& paint, NodeIndex node, const UiRect& rect,
                 const NodeState& state, std::string_view text, const TextStyle& style,
                 bool enabled, bool selected, float s, std::optional<std::uint32_t> color) {
    const Theme& theme = paint.skin.theme;
    const bool down = state.pressed || selected;
    float b = 0.5f;  // disabled
    // A press outranks hover and focus, and a disabled button stays at 0.5 whatever the pointer
    // does.
    if (state.pressed && enabled)
        b = 0.8f;
    else if (enabled)
        b = state.hovered || state.focused ? 1.2f : 1.0f;

    const auto& frames = paint.skin.button_frames;
    if (frames)
        draw_nine_slice(layer, paint, rect, down ? frames->second : frames->first, s,
                        {b, b, b, 1.0f});
    else
        draw_box(layer, paint, rect, down ? kPlainButtonDown : theme[ThemeColor::ButtonFace],
                 theme[ThemeColor::ButtonBorder], b, s);

    // Insetting by 2 units on each side takes 4 off the size; the max keeps a tiny button from
    // getting a negative one.
    if (selected || state.focused)
        push_outline(layer, paint,
                     rounded({rect.x + 2 * s, rect.y + 2 * s, std::max(rect.w - 4 * s, 0.0f),
                              std::max(rect.h - 4 * s, 0.0f)}),
                     line_thickness(s), theme[ThemeColor::Accent]);

    TextItem item;
    // The item owns a copy because texts are shaped later, when the caller's view may be gone.
    item.text = style.uppercase ? to_upper_text(text) : std::string(text);
    item.node = node;
    item.row = -1;
    item.rect = {rect.x + 6 * s, rect.y, std::max(rect.w - 12 * s, 0.0f), std::max(rect.h, 0.0f)};
    // The clip is the whole button, so a long caption may run into the 6 unit padding but not past
    // the button's edge.
    item.clip = rect;
    item.size = std::round(style.size * s);
    item.weight = style.weight;
    item.family = style.family;
    // The disabled colour wins even over a colour passed by the caller.
    item.color = !enabled ? theme[ThemeColor::DisabledText]
                 : color  ? *color
                 : frames ? theme[ThemeColor::SkinButtonText]
                          : theme[ThemeColor::Text];
    item.wrap = false;
    item.shadow = !frames && style.shadow;
    item.align = TextAlign::Centre;
    layer.texts.push_back(std::move(item));
}

}  // namespace kelbo::ui
