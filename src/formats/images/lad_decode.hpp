#pragma once
// The two decoders of sprite frames. Both read the same raw and run-length
// row formats but differ in the row codes they know and in their limits:
//  - decode_sprite_frame gives (kind, value) pixels and knows level runs,
//    marked runs and 0xC0 as an end of row; it is the interface artwork's
//    decoder;
//  - lad_decode gives a colour plane and an opacity mask and reads every code
//    below 0xC0 as a literal run; the map renderer and the window picture
//    composer use it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "formats/bytes.hpp"
#include "formats/images/lad.hpp"

namespace kelbo::formats {

// Largest pixel counts each decoder allocates for.
inline constexpr std::int64_t SPRITE_IMAGE_MAX_PIXELS = 0x1000000;
inline constexpr std::int64_t LAD_IMAGE_MAX_PIXELS = 0x4000000;

enum class SpritePixelKind : std::uint8_t {
    Transparent = 0,
    Marked = 1,  // value from the data
    Level = 2,   // value is a level 0..3
    Colour = 3,  // value is a palette index
};

struct SpriteImage {
    Bytes pixels;  // width * height pairs (kind, value), row by row
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t offset_x = 0;
    std::int32_t offset_y = 0;

    SpritePixelKind kind(std::int32_t x, std::int32_t y) const;
    std::uint8_t value(std::int32_t x, std::int32_t y) const;
};

struct LadImage {
    Bytes indices;  // width * height colour indices
    Bytes mask;     // width * height, 1 = opaque
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct LadError {
    enum class Kind : std::uint8_t { BadSize, UnsupportedEncoding, RawLengthMismatch };
    Kind kind = Kind::BadSize;
    std::int32_t width = 0;      // BadSize
    std::int32_t height = 0;     // BadSize
    std::uint32_t encoding = 0;  // UnsupportedEncoding
    std::uint64_t data_len = 0;  // RawLengthMismatch
    std::uint64_t expected = 0;  // RawLengthMismatch: width * height

    static LadError bad_size(std::int32_t w, std::int32_t h);
    static LadError unsupported_encoding(std::uint32_t encoding);
    static LadError raw_length_mismatch(std::uint64_t len, std::uint64_t expected);

    std::string message() const;
    friend bool operator==(const LadError&, const LadError&) = default;
};

// None for a negative or oversized frame, an unknown encoding, or a raw frame
// of the wrong length. Truncated run-length data decodes as far as it goes.
std::optional<SpriteImage> decode_sprite_frame(const SpriteFrame& frame);

std::expected<LadImage, LadError> lad_decode(const SpriteFrame& frame);

}  // namespace kelbo::formats
