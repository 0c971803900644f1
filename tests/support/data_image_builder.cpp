/*
 * Writes typed values into an in-memory copy of the data area by address. The typed setters,
 * set_bytes and fill pass through offset, which turns the address into an index and stops the test
 * if the range does not fit. Setters return the writer so that calls can be chained, and later
 * writes overwrite earlier ones.
 */
#include "support/data_image_builder.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kelbo::test {

std::size_t ClassicDataWriter::offset(std::uint32_t va, std::size_t len) const {
    // The lower bound is tested first because the unsigned subtraction would wrap for a smaller
    // address. The length counts too: four bytes at 0x564FFE start inside the area but end past
    // 0x565000, so they abort.
    if (va < formats::DATA_IMAGE_BASE ||
        !formats::in_bounds(data_.size(), va - formats::DATA_IMAGE_BASE, len)) {
        std::fprintf(stderr, "test writer: %zu bytes at %#x lie outside the data area\n", len, va);
        std::abort();
    }
    return va - formats::DATA_IMAGE_BASE;
}

ClassicDataWriter& ClassicDataWriter::set_u8(std::uint32_t va, std::uint8_t v) {
    formats::store_le(data_, offset(va, 1), v);
    return *this;
}
ClassicDataWriter& ClassicDataWriter::set_u16(std::uint32_t va, std::uint16_t v) {
    formats::store_le(data_, offset(va, 2), v);
    return *this;
}
ClassicDataWriter& ClassicDataWriter::set_i16(std::uint32_t va, std::int16_t v) {
    formats::store_le(data_, offset(va, 2), v);
    return *this;
}
ClassicDataWriter& ClassicDataWriter::set_u32(std::uint32_t va, std::uint32_t v) {
    formats::store_le(data_, offset(va, 4), v);
    return *this;
}
ClassicDataWriter& ClassicDataWriter::set_i32(std::uint32_t va, std::int32_t v) {
    formats::store_le(data_, offset(va, 4), v);
    return *this;
}
ClassicDataWriter& ClassicDataWriter::set_f32(std::uint32_t va, float v) {
    formats::store_f32(data_, offset(va, 4), v);
    return *this;
}
ClassicDataWriter& ClassicDataWriter::set_f64(std::uint32_t va, double v) {
    formats::store_f64(data_, offset(va, 8), v);
    return *this;
}
ClassicDataWriter& ClassicDataWriter::set_bytes(std::uint32_t va, formats::ByteView bytes) {
    std::copy(bytes.begin(), bytes.end(),
              data_.begin() + static_cast<std::ptrdiff_t>(offset(va, bytes.size())));
    return *this;
}
ClassicDataWriter& ClassicDataWriter::fill(std::uint32_t va, std::size_t len, std::uint8_t v) {
    std::fill_n(data_.begin() + static_cast<std::ptrdiff_t>(offset(va, len)), len, v);
    return *this;
}

ClassicDataWriter& ClassicDataWriter::set_car_row(std::uint32_t k, std::uint8_t kind,
                                                  std::int8_t engine, std::int16_t loaded) {
    const std::uint32_t row = formats::car_row_va(k);
    // Only these fields of the row change: the kind at byte 46, the engine at 47 and the loaded
    // value at 26 and 27. A negative engine keeps its bit pattern, so -1 is stored as 0xFF.
    set_u8(row + 46, kind);
    set_u8(row + 47, static_cast<std::uint8_t>(engine));
    return set_i16(row + 26, loaded);
}

ClassicDataWriter& ClassicDataWriter::plain_cars() {
    // Writes the kind byte alone; engine and loaded values set earlier stay in the row.
    for (std::uint32_t k = 0; k < formats::CAR_ROW_COUNT; ++k)
        set_u8(formats::car_row_va(k) + 46, 2);
    return *this;
}

formats::DataImage DataImageBuilder::image() const {
    // The result is dereferenced without a test, which relies on the setters writing in place and
    // never changing the length of the data.
    return *formats::DataImage::from_bytes(data());
}

}  // namespace kelbo::test
