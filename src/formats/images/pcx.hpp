#pragma once
// PCX images, the subset the New Map window imports as relief: run-length
// encoded rows of 8-bit planes, one plane with a 256-colour palette after the
// rows, or up to four colour planes (24-bit images have three). Xmin, Ymin,
// the bits per pixel and the header palette are not read.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::formats {

// Bounds checked before anything is allocated: no image side above this,
// and no more than PCX_MAX_PIXEL_BYTES of plane bytes in all.
inline constexpr std::uint32_t PCX_MAX_SIDE = 8192;
inline constexpr std::uint64_t PCX_MAX_PIXEL_BYTES = 64ull << 20;
inline constexpr std::size_t PCX_HEADER_LEN = 128;
inline constexpr std::size_t PCX_PALETTE_LEN = 768;

// The planes hold the rows the file gave, the same count in each (at most
// `rows`, row-major, line_len bytes a row); the rows after them are zero and
// take no memory, so a header cannot make the reader allocate what the file
// never fills. Read pixels through pcx_pixel.
struct PcxImage {
    std::vector<Bytes> planes;   // 1..4
    Bytes palette;               // 256 RGB triples; one-plane images only
    std::uint32_t line_len = 0;  // the width rounded up to an even count
    std::uint32_t rows = 0;      // as the header gives them
    friend bool operator==(const PcxImage&, const PcxImage&) = default;
};

// The rows every plane holds: the count the accessor reads from them.
std::uint32_t pcx_stored_rows(const PcxImage& image);

// The byte of the plane at the row and column; 0 for a row the file did not
// give and outside the image.
std::uint8_t pcx_pixel(const PcxImage& image, std::uint32_t plane, std::uint32_t row,
                       std::uint32_t col);

struct PcxError {
    enum class Kind : std::uint8_t {
        TooShort,   // no room for the 128-byte header
        BadPlanes,  // plane count 0 or above 4
        TooLarge,   // a side above PCX_MAX_SIDE or too many plane bytes
        NoPalette,  // one plane but no palette block after the rows
    };
    Kind kind = Kind::TooShort;
    std::uint64_t size = 0;    // TooShort: the file's length
    std::uint32_t planes = 0;  // BadPlanes, TooLarge
    std::uint32_t width = 0;   // TooLarge
    std::uint32_t height = 0;  // TooLarge

    std::string message() const;
    friend bool operator==(const PcxError&, const PcxError&) = default;
};

// Decodes a whole file. Missing bytes read as 0, so a file whose rows end
// early gives zero rows from there on; it never reads outside the file. The
// memory taken grows with the rows decoded, not with the header's size.
std::expected<PcxImage, PcxError> pcx_decode(ByteView file);

}  // namespace kelbo::formats
