#pragma once
// The font database of the text engine: the embedded faces registered under
// their family names, opened on first use, the choice of face for each
// character and the glyph rasteriser. Needs no GL.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/text/fonts.hpp"

struct hb_font_t;

namespace kelbo::ui {

using FaceId = std::uint32_t;

// One rasterised glyph: 8-bit coverage, rows top to bottom; `left` and `top`
// place its top-left pixel relative to the pen on the baseline (y up).
struct GlyphBitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::vector<std::uint8_t> pixels;
};

// Vertical metrics of a face in font units.
struct FaceMetrics {
    float units_per_em = 1000;
    float ascender = 800;   // above the baseline, positive
    float descender = 200;  // below the baseline, positive
};

class FontSystem {
  public:
    // Registers the faces; none is opened yet. Error: the font library could
    // not be started.
    static std::expected<FontSystem, std::string> create(std::span<const EmbeddedFont> fonts);

    FontSystem(FontSystem&&) noexcept;
    FontSystem& operator=(FontSystem&&) noexcept;
    ~FontSystem();

    // The face to draw a character with: the family's first face that has it,
    // then the other families in table order. None when no face has it.
    std::optional<FaceId> face_for(std::string_view family, char32_t c);
    // The family's first face that can be opened, for metrics of its lines.
    std::optional<FaceId> first_face(std::string_view family);

    // HarfBuzz font of a face at a weight (the wght axis where the face has
    // one, else its own weight), scaled to font units. Null when the face
    // cannot be opened. Owned by the font system.
    hb_font_t* shaping_font(FaceId face, std::uint16_t weight);
    FaceMetrics metrics(FaceId face);

    // The glyph at `size` pixels per em and weight; an empty bitmap for a
    // blank glyph, none when it cannot be rendered.
    std::optional<GlyphBitmap> rasterize(FaceId face, std::uint32_t glyph, std::uint16_t weight,
                                         float size);

    // The glyph's outline as SVG path data in font units, y pointing up;
    // empty for a blank glyph, none when it cannot be loaded.
    std::optional<std::string> outline(FaceId face, std::uint32_t glyph, std::uint16_t weight);

    std::size_t face_count() const;
    std::string_view family(FaceId face) const;
    // The family name the face file gives itself (empty until opened, or when
    // it cannot be opened).
    std::string file_family(FaceId face);
    // How many faces have been opened so far.
    std::size_t opened_count() const;

  private:
    struct Impl;
    explicit FontSystem(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kelbo::ui
