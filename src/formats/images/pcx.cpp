/*
 * Decodes a PCX file into separate byte planes and gives bounds-checked access to them. The
 * header's plane count and size are checked before any allocation; then the rows are expanded one
 * at a time into a scratch line holding all planes end to end, which is cut up and appended plane
 * by plane. Decoding stops soon after the data runs out, so the planes may hold fewer rows than
 * the image states, and pcx_pixel answers 0 for the rest.
 */
#include "formats/images/pcx.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace kelbo::formats {
namespace {

constexpr std::size_t XMAX_AT = 8;
constexpr std::size_t YMAX_AT = 10;
constexpr std::size_t PLANES_AT = 65;
constexpr std::uint8_t PALETTE_MARK = 12;
constexpr std::uint8_t RUN_FLAG = 0xC0;
constexpr std::uint8_t RUN_COUNT = 0x3F;

// Lets the row loop run a little past the end of the file, reading zeros there.
std::uint8_t byte_at(ByteView file, std::size_t p) {
    return p < file.size() ? file[p] : 0;
}

}  // namespace

std::uint32_t pcx_stored_rows(const PcxImage& image) {
    // An empty image has no line length to divide by.
    if (image.line_len == 0 || image.planes.empty()) return 0;
    std::size_t stored = image.rows;
    for (const Bytes& plane : image.planes)
        stored = std::min(stored, plane.size() / image.line_len);
    return static_cast<std::uint32_t>(stored);
}

std::uint8_t pcx_pixel(const PcxImage& image, std::uint32_t plane, std::uint32_t row,
                       std::uint32_t col) {
    if (plane >= image.planes.size() || col >= image.line_len) return 0;
    const std::size_t at = std::size_t{row} * image.line_len + col;
    // A row can be inside the image yet not stored, so the plane's own size is tested as well.
    if (row >= image.rows || at >= image.planes[plane].size()) return 0;
    return image.planes[plane][at];
}

std::string PcxError::message() const {
    switch (kind) {
        case Kind::TooShort:
            return fmt::format("the PCX file is too short ({} bytes, a header needs {})", size,
                               PCX_HEADER_LEN);
        case Kind::BadPlanes:
            return fmt::format("the PCX image has {} colour planes (1 to 4 are read)", planes);
        case Kind::TooLarge:
            return fmt::format("the PCX image is too large ({} x {} pixels, {} planes)", width,
                               height, planes);
        case Kind::NoPalette:
            return "the PCX image has one plane but no 256-colour palette";
    }
    return "the PCX image could not be read";
}

std::expected<PcxImage, PcxError> pcx_decode(ByteView file) {
    if (file.size() < PCX_HEADER_LEN)
        return std::unexpected(PcxError{.kind = PcxError::Kind::TooShort, .size = file.size()});
    const std::uint32_t planes = file[PLANES_AT];
    if (planes == 0 || planes > 4)
        return std::unexpected(PcxError{.kind = PcxError::Kind::BadPlanes, .planes = planes});
    const std::uint32_t xmax = *load_u16(file, XMAX_AT);
    const std::uint32_t ymax = *load_u16(file, YMAX_AT);
    const std::uint32_t width = xmax + 1;
    const std::uint32_t rows = ymax + 1;
    // Rounds the width up to even: xmax 4 (width 5) and xmax 5 (width 6) both give 6.
    const std::uint32_t line_len = (xmax / 2) * 2 + 2;
    // The sides can each reach 65536 before they are checked, so the product needs 64 bits.
    const std::uint64_t total = std::uint64_t{planes} * line_len * rows;
    if (width > PCX_MAX_SIDE || rows > PCX_MAX_SIDE || total > PCX_MAX_PIXEL_BYTES)
        return std::unexpected(PcxError{
            .kind = PcxError::Kind::TooLarge, .planes = planes, .width = width, .height = rows});

    PcxImage image;
    image.line_len = line_len;
    image.rows = rows;
    const std::size_t line_total = std::size_t{line_len} * planes;
    // Room for the rows the data can fill at most: a pair of bytes gives a
    // run of up to RUN_COUNT, and the reader takes up to three zero bytes
    // after the end.
    const std::size_t data = file.size() - PCX_HEADER_LEN;
    // With 100 data bytes this is 51 * 63 + 3 = 3216, which caps the reservation however many rows
    // the header states.
    const std::size_t fillable = (data / 2 + 1) * RUN_COUNT + 3;
    const std::size_t reserved_rows = std::min<std::size_t>(rows, fillable / line_total + 1);
    image.planes.resize(planes);
    for (Bytes& plane : image.planes)
        plane.reserve(reserved_rows * line_len);
    Bytes line(line_total);
    std::size_t p = PCX_HEADER_LEN;
    // A row that starts past the data is zero, and so is every row after it.
    for (std::uint32_t r = 0; r < rows && p <= file.size() + 2; ++r) {
        std::fill(line.begin(), line.end(), std::uint8_t{0});
        std::size_t at = 0;
        while (at < line_total && p <= file.size() + 2) {
            const std::uint8_t b = byte_at(file, p);
            if (b >= RUN_FLAG) {
                // A run may cross from one plane into the next but is cut at the end of the row;
                // the excess is dropped, not carried over.
                const std::size_t n = std::min<std::size_t>(b & RUN_COUNT, line_total - at);
                std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(at), n,
                            byte_at(file, p + 1));
                at += n;
                // A run with count 0 fills nothing but still takes its two bytes, so the loop
                // moves on.
                p += 2;
            } else {
                line[at++] = b;
                p += 1;
            }
        }
        // This also runs for a row cut short by the end of the data, whose remaining bytes are the
        // zeros filled in above.
        for (std::uint32_t k = 0; k < planes; ++k) {
            const auto from = line.begin() + static_cast<std::ptrdiff_t>(std::size_t{k} * line_len);
            image.planes[k].insert(image.planes[k].end(), from, from + line_len);
        }
    }
    if (planes == 1) {
        // The mark must sit exactly where the rows stopped. The length tests come first so that
        // file[p] is read only inside the file; bytes after the palette are allowed.
        if (p >= file.size() || file.size() < p + 1 + PCX_PALETTE_LEN || file[p] != PALETTE_MARK)
            return std::unexpected(PcxError{.kind = PcxError::Kind::NoPalette});
        image.palette.assign(file.begin() + static_cast<std::ptrdiff_t>(p + 1),
                             file.begin() + static_cast<std::ptrdiff_t>(p + 1 + PCX_PALETTE_LEN));
    }
    return image;
}

}  // namespace kelbo::formats
