/*
 * Builds simple pictures and encodes them as PCX files in memory. `pcx_file` cuts each plane into
 * lines of `pcx_line_len` bytes and compresses them one by one, so no run crosses a line or plane.
 */
#include "support/pcx_writer.hpp"

#include "formats/bytes.hpp"

namespace kelbo::support {

// Rounds the width, xmax + 1, up to an even number: xmax 4 and xmax 5 both give 6.
std::uint32_t pcx_line_len(std::uint16_t xmax) {
    return (std::uint32_t{xmax} / 2) * 2 + 2;
}

PcxPicture pcx_flat(std::uint16_t xmax, std::uint16_t ymax, std::uint8_t planes,
                    std::uint8_t value) {
    PcxPicture p{xmax, ymax, {}, {}};
    for (std::uint8_t k = 0; k < planes; ++k)
        p.planes.emplace_back(std::size_t{pcx_line_len(xmax)} * (std::size_t{ymax} + 1), value);
    return p;
}

formats::Bytes pcx_rle(formats::ByteView line) {
    formats::Bytes out;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t j = i;
        // A run stops at 63 because the count has six bits below the two marker bits. Seventy
        // bytes of 5 become 255, 5, 199, 5.
        while (j < line.size() && line[j] == line[i] && j - i < 63)
            ++j;
        const std::size_t n = j - i;
        // A single byte of 192 or more would read as a run marker, so it is written as a run of
        // one.
        if (n > 1 || line[i] >= 192) {
            out.push_back(static_cast<std::uint8_t>(192 | n));
            out.push_back(line[i]);
        } else {
            out.push_back(line[i]);
        }
        i = j;
    }
    return out;
}

formats::Bytes pcx_file(const PcxPicture& picture) {
    formats::Bytes out(128, 0);
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    formats::store_le<std::uint16_t>(out, 8, picture.xmax);
    formats::store_le<std::uint16_t>(out, 10, picture.ymax);
    out[65] = static_cast<std::uint8_t>(picture.planes.size());
    const std::size_t len = pcx_line_len(picture.xmax);
    // Each plane must hold (ymax + 1) lines, padding included.
    for (std::size_t r = 0; r <= picture.ymax; ++r)
        for (const formats::Bytes& plane : picture.planes) {
            const formats::Bytes enc = pcx_rle(formats::ByteView(plane).subspan(r * len, len));
            out.insert(out.end(), enc.begin(), enc.end());
        }
    if (picture.planes.size() == 1) {
        out.push_back(12);
        // A palette of any other size, such as the empty one from `pcx_flat`, gives a grey ramp.
        if (picture.palette.size() == 768) {
            out.insert(out.end(), picture.palette.begin(), picture.palette.end());
        } else {
            for (int k = 0; k < 256; ++k)
                for (int c = 0; c < 3; ++c)
                    out.push_back(static_cast<std::uint8_t>(k));
        }
    }
    return out;
}

}  // namespace kelbo::support
