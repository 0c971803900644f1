/*
 * Turns the compressed bytes of one sprite frame into pixels, for two kinds of output image. Both
 * decoders check the frame's size first, copy raw data straight through, and otherwise walk the
 * run-length rows: read a row header, cut out the row's content as a cursor, hand it to the
 * decoder's own row function, then step to the next header. The row functions work on a copy of
 * the cursor, so where a row's codes stop has no effect on where the next row starts. Output
 * buffers start zeroed, so skipped pixels and rows the data does not reach stay transparent.
 */
#include "formats/images/lad_decode.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace kelbo::formats {

namespace {

// The content of one run-length row: [pos, end) of the frame's data, with the
// pixel column it has reached.
struct RowCursor {
    ByteView data;
    std::size_t pos = 0;
    std::size_t end = 0;
    std::int64_t x = 0;

    bool done() const { return pos >= end; }
    // Has no bounds check of its own: callers test done() first.
    std::uint8_t next() { return data[pos++]; }
};

// Checked pixel count of a frame, or none for a negative or oversized one.
std::optional<std::size_t> pixel_count(const SpriteFrame& f, std::int64_t limit) {
    if (f.width < 0 || f.height < 0) return std::nullopt;
    // Two 32-bit sides cannot overflow a 64-bit product. A zero side gives a count of 0, which is
    // accepted and yields an empty image.
    const std::int64_t n = std::int64_t{f.width} * std::int64_t{f.height};
    if (n > limit) return std::nullopt;
    return static_cast<std::size_t>(n);
}

// A row header: below 0x80 one byte holding the row length, else two bytes
// holding a 15-bit length. The length counts the header.
struct RowHeader {
    std::size_t header = 1;
    std::size_t length = 0;
};

// None when a two-byte header's second byte is missing.
std::optional<RowHeader> read_row_header(ByteView data, std::size_t pos) {
    // Needs pos < data.size(), which the row loops of both decoders test.
    const std::uint8_t b = data[pos];
    if (b < 0x80) return RowHeader{1, b};
    if (pos + 1 >= data.size()) return std::nullopt;
    // The first byte gives the high 7 bits: 0x81 0x05 is 1 * 256 + 5 = 261 bytes.
    return RowHeader{2, (std::size_t{b & 0x7Fu} << 8) + data[pos + 1]};
}

// The row content [content start, min(row start + length, data end)); empty
// when the length does not even cover the header.
RowCursor row_content(ByteView data, std::size_t start, const RowHeader& row) {
    const std::size_t begin = std::min(start + row.header, data.size());
    // The max keeps the range from running backwards: with start 10, a one-byte header and length
    // 0, begin is 11 but start + length is 10, so end is raised to 11.
    const std::size_t end = std::max(begin, std::min(start + row.length, data.size()));
    return RowCursor{data, begin, end, 0};
}

class SpritePainter {
  public:
    SpritePainter(SpriteImage& img, std::int32_t row) : img_(img), row_(row) {}

    void put(std::int64_t x, SpritePixelKind kind, std::uint8_t value) {
        // Clips to the image's width only; the row is not checked here, since the frame loop keeps
        // it below the height.
        if (x < 0 || x >= img_.width) return;
        const std::size_t i = 2 * (static_cast<std::size_t>(row_) * img_.width + x);
        img_.pixels[i] = static_cast<std::uint8_t>(kind);
        img_.pixels[i + 1] = value;
    }

  private:
    SpriteImage& img_;
    std::int32_t row_;
};

// A count taken from the code's low bits, or from the next byte when those
// are 0; none when that byte is missing.
std::optional<std::uint32_t> run_count(RowCursor& row, std::uint32_t low) {
    // The count byte can itself be 0, which gives an empty run, and reaches 255.
    if (low != 0) return low;
    if (row.done()) return std::nullopt;
    return row.next();
}

// Codes 0x01..0x7F copy that many colour bytes, 0x80..0x9F repeat a level without reading pixel
// bytes, 0xA0..0xBF copy marked values, and 0xC1..0xFF skip 1 to 63 columns. The end codes must be
// tested first, or 0xC0 would fall through to the marked branch.
void decode_sprite_row(RowCursor row, SpritePainter paint) {
    while (!row.done()) {
        const std::uint8_t c = row.next();
        if (c == 0x00 || c == 0xC0) return;
        if (c > 0xC0) {
            row.x += c & 0x3F;
        } else if (c < 0x80) {
            for (std::uint32_t i = 0; i < c; ++i) {
                if (row.done()) return;
                paint.put(row.x++, SpritePixelKind::Colour, row.next());
            }
        } else if (c < 0xA0) {
            // Bits 3..4 are the level and bits 0..2 the count: 0x8D gives level 1 for 5 pixels,
            // while 0x88 gives level 1 with its count in the next byte.
            const auto level = static_cast<std::uint8_t>((c >> 3) & 3);
            auto n = run_count(row, c & 7u);
            if (!n) return;
            for (std::uint32_t i = 0; i < *n; ++i)
                paint.put(row.x++, SpritePixelKind::Level, level);
        } else {
            auto n = run_count(row, c & 0x1Fu);
            if (!n) return;
            for (std::uint32_t i = 0; i < *n; ++i) {
                if (row.done()) return;
                const std::uint8_t v = row.next();
                // A stored 0 becomes 255, so a marked pixel does not carry the value 0.
                paint.put(row.x++, SpritePixelKind::Marked, v == 0 ? 255 : v);
            }
        }
    }
}

void decode_lad_row(RowCursor row, LadImage& img, std::int32_t r) {
    while (!row.done()) {
        const std::uint8_t c = row.next();
        if (c == 0x00) return;
        // 0xC0 is a skip of zero columns here, and the row goes on after it.
        if (c >= 0xC0) {
            row.x += c - 0xC0;
            continue;
        }
        for (std::uint32_t i = 0; i < c; ++i) {
            if (row.done()) return;
            const std::uint8_t v = row.next();
            // The byte is already consumed, so a run past the right edge is clipped while the
            // codes after it stay aligned. The column only grows from 0, so it needs no lower
            // bound.
            if (row.x < img.width) {
                const std::size_t at = static_cast<std::size_t>(r) * img.width + row.x;
                img.indices[at] = v;
                img.mask[at] = 1;
            }
            ++row.x;
        }
    }
}

}  // namespace

SpritePixelKind SpriteImage::kind(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return SpritePixelKind::Transparent;
    return static_cast<SpritePixelKind>(pixels[2 * (static_cast<std::size_t>(y) * width + x)]);
}

std::uint8_t SpriteImage::value(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[2 * (static_cast<std::size_t>(y) * width + x) + 1];
}

LadError LadError::bad_size(std::int32_t w, std::int32_t h) {
    LadError e;
    e.kind = Kind::BadSize;
    e.width = w;
    e.height = h;
    return e;
}

LadError LadError::unsupported_encoding(std::uint32_t encoding) {
    LadError e;
    e.kind = Kind::UnsupportedEncoding;
    e.encoding = encoding;
    return e;
}

LadError LadError::raw_length_mismatch(std::uint64_t len, std::uint64_t expected) {
    LadError e;
    e.kind = Kind::RawLengthMismatch;
    e.data_len = len;
    e.expected = expected;
    return e;
}

std::string LadError::message() const {
    switch (kind) {
        case Kind::BadSize:
            return fmt::format("bad sprite size {} x {}", width, height);
        case Kind::UnsupportedEncoding:
            return fmt::format("unsupported sprite encoding {}", encoding);
        case Kind::RawLengthMismatch:
            return fmt::format("raw sprite data has {} bytes, expected {}", data_len, expected);
    }
    // Reached only when kind holds a value outside its enumerators.
    return "sprite decoding failed";
}

std::optional<SpriteImage> decode_sprite_frame(const SpriteFrame& frame) {
    const auto count = pixel_count(frame, SPRITE_IMAGE_MAX_PIXELS);
    if (!count) return std::nullopt;
    SpriteImage img;
    img.width = frame.width;
    img.height = frame.height;
    img.offset_x = frame.offset_x;
    img.offset_y = frame.offset_y;
    img.pixels.assign(2 * *count, 0);
    const ByteView data = frame.data;

    // A raw frame of the wrong length skips this branch and is refused by the encoding test below.
    if (frame.encoding == SPRITE_ENCODING_RAW && data.size() == *count) {
        for (std::size_t i = 0; i < *count; ++i) {
            img.pixels[2 * i] = static_cast<std::uint8_t>(SpritePixelKind::Colour);
            img.pixels[2 * i + 1] = data[i];
        }
        return img;
    }
    if (frame.encoding != SPRITE_ENCODING_RLE_ROWS) return std::nullopt;

    std::size_t pos = 0;
    for (std::int32_t r = 0; r < frame.height && pos < data.size(); ++r) {
        const auto row = read_row_header(data, pos);
        if (!row) break;
        decode_sprite_row(row_content(data, pos, *row), SpritePainter(img, r));
        // A length of 0 would leave pos on the same header, so it steps one byte. A two-byte
        // header with length 2 steps over both bytes here, whereas lad_decode steps one.
        pos += row->length == 0 ? 1 : row->length;
    }
    return img;
}

std::expected<LadImage, LadError> lad_decode(const SpriteFrame& frame) {
    const auto count = pixel_count(frame, LAD_IMAGE_MAX_PIXELS);
    if (!count) return std::unexpected(LadError::bad_size(frame.width, frame.height));
    const ByteView data = frame.data;
    if (frame.encoding == SPRITE_ENCODING_RAW) {
        if (data.size() != *count)
            return std::unexpected(LadError::raw_length_mismatch(data.size(), *count));
        LadImage img;
        img.width = frame.width;
        img.height = frame.height;
        img.indices.assign(data.begin(), data.end());
        // Raw frames have no transparent pixels: colour index 0 is opaque too.
        img.mask.assign(*count, 1);
        return img;
    }
    if (frame.encoding != SPRITE_ENCODING_RLE_ROWS)
        return std::unexpected(LadError::unsupported_encoding(frame.encoding));

    LadImage img;
    img.width = frame.width;
    img.height = frame.height;
    img.indices.assign(*count, 0);
    img.mask.assign(*count, 0);
    std::size_t pos = 0;
    for (std::int32_t r = 0; r < frame.height && pos < data.size(); ++r) {
        const auto row = read_row_header(data, pos);
        if (!row) break;
        // Rows too short for any content advance by one byte only, whatever
        // their header's size: the second byte of such a two-byte header is
        // read as the next row's header.
        if (row->length <= row->header) {
            pos += 1;
            continue;
        }
        decode_lad_row(row_content(data, pos, *row), img, r);
        // The length exceeds the header's size here, so this moves at least two bytes.
        pos += row->length;
    }
    return img;
}

}  // namespace kelbo::formats
