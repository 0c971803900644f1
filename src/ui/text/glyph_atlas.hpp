#pragma once
// Where rasterised glyphs live between frames: a square single-channel atlas,
// 1024 pixels on a side at first and doubled up to 4096 when a frame needs
// more. When a glyph does not fit, the glyphs the frame does not use go
// first; a glyph that still does not fit is left out of that frame, never
// written outside the atlas. Keeps the atlas pixels on the CPU and says what
// the GPU copy needs; needs no GL itself.

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "ui/text/font_system.hpp"

namespace kelbo::ui {

struct GlyphKey {
    FaceId face = 0;
    std::uint32_t glyph = 0;
    std::uint16_t weight = 400;
    std::uint32_t size = 0;  // pixels per em in 1/64
    friend auto operator<=>(const GlyphKey&, const GlyphKey&) = default;
};

// A placed glyph: its pixels in the atlas and their offset from the pen.
struct GlyphSlot {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    std::int32_t left = 0, top = 0;
};

struct AtlasRect {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
};

using Rasterizer = std::function<std::optional<GlyphBitmap>(const GlyphKey&)>;

class GlyphAtlas {
  public:
    explicit GlyphAtlas(std::uint32_t initial_size = 1024, std::uint32_t max_size = 4096);

    // Makes room for the glyphs of one frame (each key once) and returns
    // their slots in the same order; none for a glyph left out this frame or
    // one that cannot be rendered.
    std::vector<std::optional<GlyphSlot>> place(std::span<const GlyphKey> keys, std::uint64_t frame,
                                                const Rasterizer& raster);

    std::uint32_t size() const { return size_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::size_t glyph_count() const { return entries_.size(); }

    // Since the last call: whether the whole atlas changed (grown or
    // repacked), else the rectangles written.
    bool take_full_upload();
    std::vector<AtlasRect> take_dirty();

  private:
    struct Entry {
        GlyphBitmap bitmap;
        std::optional<GlyphSlot> slot;
        std::uint64_t last_frame = 0;
    };
    struct Shelf {
        std::uint32_t y = 0, height = 0, x = 0;
    };

    std::optional<std::pair<std::uint32_t, std::uint32_t>> allocate(std::uint32_t w,
                                                                    std::uint32_t h);
    bool try_place(Entry& entry);
    void repack(std::uint64_t frame);

    std::uint32_t size_;
    std::uint32_t max_size_;
    std::vector<std::uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    std::map<GlyphKey, Entry> entries_;
    bool full_upload_ = true;
    std::vector<AtlasRect> dirty_;
};

}  // namespace kelbo::ui
