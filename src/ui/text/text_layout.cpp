/*
 * Turns strings into positioned glyphs and keeps the results between frames. A text is split at
 * newlines, shaped by HarfBuzz one face at a time, wrapped if asked, and its lines then get
 * baselines and pen positions. On top of this, prepare_text first brings the cache up to date for
 * every item, shrinking or cutting one-line texts that are too wide, and then builds the areas to
 * draw. Those areas point into the cache, so it must stay unchanged until they have been used.
 */
#include "ui/text/text_layout.hpp"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "formats/numeric.hpp"
#include "formats/text/utf8.hpp"

namespace kelbo::ui {
namespace {

constexpr char32_t kEllipsis = 0x2026;

struct HbBufferDeleter {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

// A glyph of a shaped paragraph, before it is placed on a line.
struct RunGlyph {
    FaceId face;
    std::uint32_t glyph;
    std::uint32_t cluster;  // index of its first character in the paragraph
    float advance;
    float x_offset;
    float y_offset;
};

// Only the plain space separates words. Chinese text without spaces therefore counts as one word
// and is broken between glyphs once it is wider than the box.
bool is_space(char32_t c) {
    return c == U' ';
}

// Shapes one paragraph run by run, a run being the longest stretch of
// characters drawn from one face.
std::vector<RunGlyph> shape_paragraph(FontSystem& fonts, std::u32string_view para,
                                      const TextLayoutOptions& options, FaceId fallback) {
    std::vector<RunGlyph> out;
    std::unique_ptr<hb_buffer_t, HbBufferDeleter> buffer(hb_buffer_create());
    std::size_t start = 0;
    while (start < para.size()) {
        const FaceId face = fonts.face_for(options.family, para[start]).value_or(fallback);
        std::size_t end = start + 1;
        while (end < para.size() &&
               fonts.face_for(options.family, para[end]).value_or(fallback) == face)
            ++end;
        hb_font_t* font = fonts.shaping_font(face, options.weight);
        // When the face cannot be opened, the characters of this run produce no glyphs.
        if (font) {
            hb_buffer_clear_contents(buffer.get());
            // The whole paragraph is passed with a start and a length, so HarfBuzz sees the
            // neighbouring characters as context and the clusters index the paragraph, as
            // break_lines needs.
            hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(para.data()),
                                static_cast<int>(para.size()), static_cast<unsigned>(start),
                                static_cast<int>(end - start));
            hb_buffer_guess_segment_properties(buffer.get());
            // Set after the guess, which picks right to left for some scripts, while the layout
            // moves its pen only rightwards through the glyphs.
            hb_buffer_set_direction(buffer.get(), HB_DIRECTION_LTR);
            hb_shape(font, buffer.get(), nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), &count);
            // From font units to pixels: at 20 pixels and 1000 units per em, an advance of 500
            // becomes 10. The y offset also changes sign, since HarfBuzz counts upwards.
            const float k = options.font_size / fonts.metrics(face).units_per_em;
            for (unsigned i = 0; i < count; ++i)
                out.push_back({face, info[i].codepoint, info[i].cluster,
                               static_cast<float>(pos[i].x_advance) * k,
                               static_cast<float>(pos[i].x_offset) * k,
                               -static_cast<float>(pos[i].y_offset) * k});
        }
        start = end;
    }
    return out;
}

struct PendingLine {
    std::vector<RunGlyph> glyphs;
    float width = 0;
};

// Greedy breaking: words move to the next line when they do not fit; a word
// wider than the box is broken between glyphs. Spaces at a break are dropped.
std::vector<PendingLine> break_lines(const std::vector<RunGlyph>& glyphs, std::u32string_view para,
                                     float width) {
    std::vector<PendingLine> lines(1);
    std::size_t i = 0;
    auto space_at = [&](std::size_t g) {
        return glyphs[g].cluster < para.size() && is_space(para[glyphs[g].cluster]);
    };
    while (i < glyphs.size()) {
        const bool spaces = space_at(i);
        std::size_t end = i;
        float seg = 0;
        while (end < glyphs.size() && space_at(end) == spaces)
            seg += glyphs[end++].advance;
        PendingLine* line = &lines.back();
        if (spaces) {
            // Spaces may run past the box edge here, as they are trimmed below if no word follows
            // them. At the start of a line they are dropped.
            if (!line->glyphs.empty())
                line->glyphs.insert(line->glyphs.end(), glyphs.begin() + i, glyphs.begin() + end);
            i = end;
            continue;
        }
        // The line's extent with its trailing spaces, where the word would start.
        float extent = 0;
        for (const RunGlyph& g : line->glyphs)
            extent += g.advance;
        // In a box of 100, a line at 60 and a word of 45 make 105, so the word starts a new line.
        if (!line->glyphs.empty() && extent + seg > width) {
            lines.emplace_back();
            // Adding a line may move the others in memory, so the pointer has to be taken again.
            line = &lines.back();
            extent = 0;
        }
        // A line that still has glyphs at this point has room for the word; only a too wide word
        // on an empty line is split.
        if (seg <= width || !line->glyphs.empty()) {
            line->glyphs.insert(line->glyphs.end(), glyphs.begin() + i, glyphs.begin() + end);
        } else {
            for (std::size_t g = i; g < end; ++g) {
                // Each line takes at least one glyph, even in a box narrower than that glyph.
                // Glyphs 10 wide in a box of 25 go two to a line.
                if (!line->glyphs.empty() && extent + glyphs[g].advance > width) {
                    lines.emplace_back();
                    line = &lines.back();
                    extent = 0;
                }
                line->glyphs.push_back(glyphs[g]);
                extent += glyphs[g].advance;
            }
        }
        i = end;
    }
    // Widths are summed after trimming, so trailing spaces do not shift centred or right-aligned
    // lines.
    for (PendingLine& line : lines) {
        while (!line.glyphs.empty() && line.glyphs.back().cluster < para.size() &&
               is_space(para[line.glyphs.back().cluster]))
            line.glyphs.pop_back();
        for (const RunGlyph& g : line.glyphs)
            line.width += g.advance;
    }
    return lines;
}

float widest_line(const TextBuffer& buffer) {
    float w = 0;
    for (const TextLine& line : buffer.lines)
        w = std::max(w, line.width);
    return w;
}

}  // namespace

TextBuffer shape_text(FontSystem& fonts, std::u32string_view text,
                      const TextLayoutOptions& options) {
    TextBuffer out;
    out.font_size = options.font_size;
    out.line_height = options.line_height;
    out.weight = options.weight;
    // The family's first face sets the metrics of all lines, even where other faces supply glyphs,
    // so the line spacing stays even.
    const std::optional<FaceId> primary = fonts.first_face(options.family);
    const FaceMetrics m = primary ? fonts.metrics(*primary) : FaceMetrics{};
    const float k = options.font_size / m.units_per_em;
    const float ascent = m.ascender * k, descent = m.descender * k;
    const float align = options.align == TextAlign::Centre  ? 0.5f
                        : options.align == TextAlign::Right ? 1.0f
                                                            : 0.0f;
    std::size_t start = 0;
    // The test includes the end of the text, so an empty text yields one empty line and a final
    // newline adds another.
    while (start <= text.size()) {
        std::size_t end = text.find(U'\n', start);
        if (end == std::u32string_view::npos) end = text.size();
        const std::u32string_view para = text.substr(start, end - start);
        const std::vector<RunGlyph> glyphs =
            shape_paragraph(fonts, para, options, primary.value_or(0));
        std::vector<PendingLine> lines;
        if (options.wrap) {
            lines = break_lines(glyphs, para, options.width);
        } else {
            PendingLine line{glyphs, 0};
            for (const RunGlyph& g : glyphs)
                line.width += g.advance;
            lines.push_back(std::move(line));
        }
        for (const PendingLine& pending : lines) {
            TextLine line;
            line.width = pending.width;
            const float top = static_cast<float>(out.lines.size()) * options.line_height;
            // Centres ascent plus descent in the line height: with height 25, ascent 16 and
            // descent 4 the baselines lie at 18.5, 43.5 and so on.
            line.baseline = top + (options.line_height - (ascent + descent)) * 0.5f + ascent;
            // A line wider than its box starts left of it unless left-aligned: 120 in a box of 100
            // starts at -10 when centred.
            float pen = (options.width - pending.width) * align;
            for (const RunGlyph& g : pending.glyphs) {
                line.glyphs.push_back({g.face, g.glyph, pen + g.x_offset, g.y_offset});
                pen += g.advance;
            }
            out.lines.push_back(std::move(line));
        }
        start = end + 1;
    }
    return out;
}

float script_size_factor(FontScript script, std::uint8_t family) {
    switch (script) {
        case FontScript::Cyrillic:
            return family == 0 ? 1.3f : family == 2 ? 0.95f : 1.0f;
        case FontScript::Cjk:
            return 1.12f;
        case FontScript::Latin:
            break;
    }
    return 1.0f;
}

// The factor q scales font size and line height but not the box. Size 20 with a script factor of
// 1.3 and q at 1 gives a 26-pixel font on 25-pixel lines.
BuiltText build_text_buffer(FontSystem& fonts, const TextItem& item, std::u32string_view text,
                            float q, FontScript script) {
    TextLayoutOptions options;
    options.font_size = item.size * script_size_factor(script, item.family) * q;
    // The line height follows the nominal size, not the script's factor.
    options.line_height = std::round(q * item.size * 1.25f);
    options.width = std::max(item.rect.w, 0.0f);
    options.wrap = item.wrap;
    options.align = item.align;
    options.family = font_family_name(script, item.family);
    options.weight = item.weight;
    BuiltText out;
    out.buffer = shape_text(fonts, text, options);
    out.line_height = options.line_height;
    out.widest = widest_line(out.buffer);
    return out;
}

// Rounds outwards so that partly covered pixels are kept: x 10.4 and width 20.3 give 10 and 31.
std::array<std::int32_t, 4> clip_bounds(const UiRect& clip) {
    return {formats::trunc_i32(std::floor(static_cast<double>(clip.x))),
            formats::trunc_i32(std::floor(static_cast<double>(clip.y))),
            formats::trunc_i32(std::ceil(static_cast<double>(clip.x) + clip.w)),
            formats::trunc_i32(std::ceil(static_cast<double>(clip.y) + clip.h))};
}

namespace {

// Position, colour, clip and shadow are not compared, because prepare_text reads them afresh from
// the item each frame; moving or recolouring a text needs no new shaping.
bool matches(const CachedText& e, const TextItem& item, std::string_view family) {
    return e.size == item.size && e.weight == item.weight && e.box_width == item.rect.w &&
           e.box_height == item.rect.h && e.wrap == item.wrap && e.align == item.align &&
           e.text == item.text && e.family == family;
}

// A one-line text wider than its box: shrunk down to 0.55 of its size, then
// cut on whole characters with a trailing ellipsis and no space before it.
BuiltText fit_text(FontSystem& fonts, const TextItem& item, std::u32string_view text,
                   FontScript script, BuiltText built) {
    const float w = item.rect.w;
    if (!(w > 0.0f && w < built.widest)) return built;
    // Aims at 98 percent of the box. A text 200 wide in a box of 150 gets 0.735; in a box of 100
    // it would need 0.49, stops at 0.55 and is left to the loop below.
    const float q = std::min(std::max(0.98f * w / built.widest, 0.55f), 1.0f);
    built = build_text_buffer(fonts, item, text, q, script);
    std::u32string kept(text);
    // Each pass removes at least one character and shapes again, so the loop ends: "AB CD" is
    // tried as "AB C" and then "AB", each with the ellipsis. It gives up below two characters even
    // if the result is still too wide.
    while (w < built.widest && kept.size() >= 2) {
        kept.pop_back();
        while (!kept.empty() && kept.back() == U' ')
            kept.pop_back();
        std::u32string shown = kept;
        shown.push_back(kEllipsis);
        built = build_text_buffer(fonts, item, shown, q, script);
    }
    return built;
}

}  // namespace

std::vector<std::vector<TextArea>> prepare_text(FontSystem& fonts, TextCache& cache,
                                                const std::vector<UiLayer>& layers,
                                                std::uint64_t frame, FontScript script,
                                                std::uint32_t ui_scale, const Theme& theme,
                                                TextPrepareStats* stats) {
    for (const UiLayer& layer : layers) {
        for (const TextItem& item : layer.texts) {
            const std::string_view family = font_family_name(script, item.family);
            // Node and row alone identify a text, so each item of a frame needs its own pair; the
            // second pass finds the entry by nothing else.
            const TextKey key{item.node, item.row};
            if (auto it = cache.find(key); it != cache.end() && matches(it->second, item, family)) {
                it->second.last_frame = frame;
                continue;
            }
            if (stats) ++stats->shaped;
            const std::u32string text = formats::utf8_decode(item.text);
            BuiltText built = build_text_buffer(fonts, item, text, 1.0f, script);
            if (!item.wrap) built = fit_text(fonts, item, text, script, std::move(built));
            CachedText entry;
            entry.text_height = built.buffer.line_height * static_cast<float>(std::max<std::size_t>(
                                                               built.buffer.lines.size(), 1));
            entry.buffer = std::move(built.buffer);
            entry.text = item.text;
            entry.family = family;
            entry.size = item.size;
            entry.weight = item.weight;
            entry.box_width = item.rect.w;
            entry.box_height = item.rect.h;
            entry.wrap = item.wrap;
            entry.align = item.align;
            entry.last_frame = frame;
            cache.insert_or_assign(key, std::move(entry));
        }
    }
    // Drops the texts this frame did not use. This has to come before the areas are built, since
    // they hold pointers to the entries.
    std::erase_if(cache, [frame](const auto& entry) { return entry.second.last_frame != frame; });

    // The shadow's distance in whole pixels, at least 1: a scale of 100 gives 1 and 150 gives 2.
    const float offset = std::max(std::round(static_cast<float>(ui_scale) / 100.0f), 1.0f);
    const std::uint32_t shadow = theme[ThemeColor::Shadow];
    std::vector<std::vector<TextArea>> out(layers.size());
    for (std::size_t l = 0; l < layers.size(); ++l) {
        for (const TextItem& item : layers[l].texts) {
            const CachedText& entry = cache.at({item.node, item.row});
            float top = item.rect.y;
            // A text that does not wrap is centred in its box: 25 high in a box of 40 moves it
            // down by 7.5 before rounding.
            if (!item.wrap) top += (item.rect.h - entry.text_height) * 0.5f;
            top = std::round(top);
            const float left = std::round(item.rect.x);
            const std::array<std::int32_t, 4> bounds = clip_bounds(item.clip);
            if (item.shadow) {
                // Multiplying by 0x10102 and shifting by 24 amounts to dividing by 255, so the
                // shadow fades with its text: alphas 128 and 255 give 128, and 128 twice gives 64.
                const std::uint64_t alpha =
                    (static_cast<std::uint64_t>(shadow >> 24) * (item.color >> 24) * 0x10102) >> 24;
                // Pushed before the text itself, so that the text is drawn over its shadow.
                out[l].push_back(
                    {&entry.buffer, left + offset, top + offset, bounds,
                     (shadow & 0x00FFFFFFu) | static_cast<std::uint32_t>(alpha << 24)});
            }
            out[l].push_back({&entry.buffer, left, top, bounds, item.color});
        }
    }
    return out;
}

}  // namespace kelbo::ui
