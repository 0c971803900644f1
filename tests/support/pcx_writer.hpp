#pragma once
// Writes PCX images as the relief import reads them: a 128-byte header with
// the size and plane count, run-length encoded rows, and for one-plane
// images the palette block after them.

#include <cstdint>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::support {

struct PcxPicture {
    std::uint16_t xmax = 0;
    std::uint16_t ymax = 0;
    // Per plane, (ymax + 1) rows of line_len bytes, line_len being the width
    // rounded up to an even count.
    std::vector<formats::Bytes> planes;
    // 768 bytes; written only for one-plane pictures (empty: a grey ramp).
    formats::Bytes palette;
};

// The line length of a picture xmax + 1 pixels wide.
std::uint32_t pcx_line_len(std::uint16_t xmax);

// A picture of one value everywhere.
PcxPicture pcx_flat(std::uint16_t xmax, std::uint16_t ymax, std::uint8_t planes,
                    std::uint8_t value);

formats::Bytes pcx_file(const PcxPicture& picture);

// Run-length encodes one line: runs of equal bytes, and single bytes of
// 192 or more, as count-prefixed pairs.
formats::Bytes pcx_rle(formats::ByteView line);

}  // namespace kelbo::support
