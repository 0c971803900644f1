/*
 * Serialises nested records, groups and frames into one byte buffer, and separately packs indexed
 * pixels into run-length rows. The two halves meet only through the caller, who may store
 * rle_encode's result as a frame's pixels. write_imb copies pixels as given, without checking them
 * against the frame's size or encoding.
 */
#include "support/imb_writer.hpp"

#include <algorithm>

namespace kelbo::support {

using formats::ByteWriter;

Bytes write_imb(const std::vector<ImbRecord>& records) {
    ByteWriter w;
    w.u16(static_cast<std::uint16_t>(records.size()));
    w.u16(0);
    for (const ImbRecord& rec : records) {
        for (std::int32_t v : rec.header)
            w.i32(v);
        w.u32(static_cast<std::uint32_t>(rec.groups.size()));
        for (const ImbGroup& g : rec.groups) {
            const std::uint32_t len =
                g.stored_len.value_or(static_cast<std::uint32_t>(g.data.size()));
            w.u32(len);
            w.u16(static_cast<std::uint16_t>(g.frames.size()));
            // The stored length decides this, not data.size(): a single data byte with no override
            // is dropped, while an override of 5 over 3 bytes still writes just 3.
            if (len >= 2) w.bytes(g.data);
            for (const ImbFrame& f : g.frames) {
                w.u8(f.flags);
                w.u32(0);
                w.u32(f.encoding);
                w.i32(f.offset_x);
                w.i32(f.offset_y);
                w.i32(f.width);
                w.i32(f.height);
                w.u32(0);
                w.u32(f.stored_len.value_or(static_cast<std::uint32_t>(f.pixels.size())));
                w.bytes(f.pixels);
            }
        }
    }
    return w.take();
}

Bytes rle_row(const Bytes& codes) {
    Bytes out;
    // The row length counts its own header, so 126 codes give 0x7F in one byte, but 127 codes need
    // two: 129, written 0x80 0x81.
    const std::size_t one = codes.size() + 1;
    if (one < 0x80) {
        out.push_back(static_cast<std::uint8_t>(one));
    } else {
        const std::size_t two = codes.size() + 2;
        out.push_back(static_cast<std::uint8_t>(0x80 | ((two >> 8) & 0x7F)));
        out.push_back(static_cast<std::uint8_t>(two & 0xFF));
    }
    out.insert(out.end(), codes.begin(), codes.end());
    return out;
}

Bytes rle_encode(std::int32_t width, std::int32_t height, const Bytes& indices, const Bytes& mask) {
    Bytes out;
    for (std::int32_t r = 0; r < height; ++r) {
        Bytes codes;
        std::int32_t x = 0;
        const std::size_t base = static_cast<std::size_t>(r) * width;
        while (x < width) {
            std::int32_t run = 0;
            while (x + run < width && mask[base + x + run] == 0)
                ++run;
            x += run;
            // A gap of 150 becomes 0xFF 0xFF 0xD8 (63 + 63 + 24).
            while (run > 0) {  // skips of 1..63 (0xC1..0xFF)
                const std::int32_t n = std::min(run, 63);
                codes.push_back(static_cast<std::uint8_t>(0xC0 + n));
                run -= n;
            }
            // Going on after a trailing gap would emit a literal count of 0, which reads as the
            // row's end.
            if (x >= width) break;
            run = 0;
            // A longer opaque run resumes on the next pass with no skip between: 200 pixels give
            // literals of 127 and 73.
            while (x + run < width && mask[base + x + run] != 0 && run < 0x7F)
                ++run;
            codes.push_back(static_cast<std::uint8_t>(run));
            codes.insert(codes.end(), indices.begin() + static_cast<std::ptrdiff_t>(base + x),
                         indices.begin() + static_cast<std::ptrdiff_t>(base + x + run));
            x += run;
        }
        codes.push_back(0x00);
        const Bytes row = rle_row(codes);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace kelbo::support
