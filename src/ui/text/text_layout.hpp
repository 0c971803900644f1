#pragma once
// Text layout without GL: shaping with HarfBuzz through the font system,
// per-character font fallback, line wrapping and alignment, the fit of
// one-line texts to their box, the cache of shaped texts between frames and
// the text areas each layer hands to the GL text pass.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/text/font_system.hpp"
#include "ui/render.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::ui {

struct ShapedGlyph {
    FaceId face = 0;
    std::uint32_t glyph = 0;  // glyph index in the face
    float x = 0;              // pixels from the line's left edge (alignment included)
    float y = 0;              // pixels below the line's baseline
};

struct TextLine {
    float width = 0;     // pixels, without the spaces a wrap broke at
    float baseline = 0;  // pixels from the buffer's top
    std::vector<ShapedGlyph> glyphs;
};

// A shaped text: its glyphs line by line, at one font size and weight.
struct TextBuffer {
    float font_size = 0;    // pixels per em
    float line_height = 0;  // pixels
    std::uint16_t weight = 400;
    std::vector<TextLine> lines;
};

struct TextLayoutOptions {
    float font_size = 0;
    float line_height = 0;
    float width = 0;  // of the box, for wrapping and alignment
    bool wrap = false;
    TextAlign align = TextAlign::Left;
    std::string_view family;
    std::uint16_t weight = 400;
};

// Shapes a text: paragraphs at "\n", lines broken between words when `wrap`
// is set (between characters for a word wider than the box).
TextBuffer shape_text(FontSystem& fonts, std::u32string_view text,
                      const TextLayoutOptions& options);

struct BuiltText {
    TextBuffer buffer;
    float line_height = 0;
    float widest = 0;  // the widest line's width (0 for no lines)
};

// The size factor of a family in a script: Cyrillic display faces run small
// and CJK glyphs need more room than Latin ones at the same nominal size.
float script_size_factor(FontScript script, std::uint8_t family);

// Shapes `text` (the item's own or a shortened copy) for an item at size
// factor q: font size item size x script factor x q, line height
// round(q x item size x 1.25).
BuiltText build_text_buffer(FontSystem& fonts, const TextItem& item, std::u32string_view text,
                            float q, FontScript script);

struct CachedText {
    TextBuffer buffer;
    std::string text;  // the item's text, not the shortened one
    std::string family;
    float size = 0;
    std::uint16_t weight = 0;
    float box_width = 0;
    float box_height = 0;
    bool wrap = false;
    TextAlign align = TextAlign::Left;
    std::uint64_t last_frame = 0;
    float text_height = 0;  // line height x max(lines, 1)
};

using TextKey = std::pair<NodeIndex, std::int32_t>;  // node, row
using TextCache = std::map<TextKey, CachedText>;

// One text to draw: a shaped buffer placed with its top-left corner at
// (left, top), glyphs outside `bounds` (left, top, right, bottom) left out.
struct TextArea {
    const TextBuffer* buffer = nullptr;
    float left = 0;
    float top = 0;
    std::array<std::int32_t, 4> bounds{};
    std::uint32_t color = 0;  // packed 0xAABBGGRR, as the interface packs colours
};

// What preparing the text of a frame did, for tests and benchmarks.
struct TextPrepareStats {
    std::size_t shaped = 0;  // items that needed a new cache entry
};

// Shapes every layer's items through the cache (entries not used in this
// frame are dropped) and returns the text areas of each layer, shadows
// before their text.
std::vector<std::vector<TextArea>> prepare_text(FontSystem& fonts, TextCache& cache,
                                                const std::vector<UiLayer>& layers,
                                                std::uint64_t frame, FontScript script,
                                                std::uint32_t ui_scale, const Theme& theme,
                                                TextPrepareStats* stats = nullptr);

// Whole pixels covering a clip rect, saturated to i32 (NaN gives 0).
std::array<std::int32_t, 4> clip_bounds(const UiRect& clip);

}  // namespace kelbo::ui
