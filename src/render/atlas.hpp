#pragma once
// Decoded RGBA sprite frames, the Scale2x pixel doubling every classic image
// goes through, and the sprite atlas: one texture page with the doubled
// sprites of one view rotation, packed on shelves, with its mip levels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::render {

using formats::Bytes;
using formats::ByteView;

// One decoded frame: RGBA bytes, rows top to bottom, width x height pixels.
// The offsets place the top-left corner relative to the sprite's anchor
// point in native pixels, y down.
struct SpriteImage {
    Bytes pixels;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::int32_t offset_x = 0;
    std::int32_t offset_y = 0;
    friend bool operator==(const SpriteImage&, const SpriteImage&) = default;
};

// Every atlas image is stored doubled; the sprite shader divides by it.
inline constexpr std::uint32_t BAKE_SCALE = 2;

inline constexpr std::uint64_t ATLAS_WIDTH = 4096;
inline constexpr std::uint64_t ATLAS_MAX_HEIGHT = 8192;
inline constexpr std::uint64_t ATLAS_MARGIN = 4;  // transparent pixels around each image
inline constexpr std::size_t ATLAS_LEVELS = 4;

// The place of one image in the page.
struct AtlasSprite {
    std::uint32_t present = 0;
    std::array<float, 4> uv{};    // u0, v0, u1, v1 of the doubled rectangle
    std::array<float, 4> rect{};  // offset x, offset y, width, height, undoubled
    friend bool operator==(const AtlasSprite&, const AtlasSprite&) = default;
};

struct SpriteAtlas {
    // Levels 0..3, premultiplied RGBA; level k is (4096 >> k) x max(height >> k, 1).
    std::array<Bytes, ATLAS_LEVELS> levels;
    std::vector<std::optional<AtlasSprite>> sprites;  // one per input image
    std::uint64_t width = ATLAS_WIDTH;
    std::uint64_t height = 16;

    // Doubles every image and packs the doubled images, tallest first, on
    // shelves of the 4096-wide page. An image that cannot be placed gets an
    // absent entry; one that could never fit is refused before it is doubled.
    static SpriteAtlas build(const std::vector<SpriteImage>& images);
};

// An atlas being sent to the GL in steps: the level and row sent next.
struct AtlasUpload {
    SpriteAtlas atlas;
    std::size_t level = 0;
    std::uint64_t row = 0;
};

// Twice the width and height with the same offsets. Outside pixels and
// transparent pixels compare equal, and transparent output is all zero.
SpriteImage scale2x(const SpriteImage& image);

struct RgbaLevel {
    Bytes pixels;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// The box-filtered half-size image: max(w / 2, 1) x max(h / 2, 1); the last
// column and row stand in for those beyond the edge. Missing source bytes
// read as 0.
RgbaLevel downsample_half(ByteView rgba, std::uint64_t width, std::uint64_t height);

// (c x a + 127) / 255 for R, G and B of every pixel; A is kept.
void premultiply(formats::MutableByteView rgba);

}  // namespace kelbo::render
