#pragma once
// Writers of the classic data area 0x535000..0x565000 by classic address:
// `ClassicDataWriter` holds the bytes and the setters, `DataImageBuilder`
// turns them into a bare `DataImage` (no link fields derived) for tests of
// code that reads classic tables.

#include <cstdint>

#include "formats/bytes.hpp"
#include "formats/exe/data_image.hpp"

namespace kelbo::test {

class ClassicDataWriter {
  public:
    ClassicDataWriter() : data_(formats::DATA_IMAGE_SIZE, 0) {}

    // Each setter writes little endian at a classic address inside the data
    // area; an address outside it is a fault of the test and aborts it.
    ClassicDataWriter& set_u8(std::uint32_t va, std::uint8_t v);
    ClassicDataWriter& set_u16(std::uint32_t va, std::uint16_t v);
    ClassicDataWriter& set_i16(std::uint32_t va, std::int16_t v);
    ClassicDataWriter& set_u32(std::uint32_t va, std::uint32_t v);
    ClassicDataWriter& set_i32(std::uint32_t va, std::int32_t v);
    ClassicDataWriter& set_f32(std::uint32_t va, float v);
    ClassicDataWriter& set_f64(std::uint32_t va, double v);
    ClassicDataWriter& set_bytes(std::uint32_t va, formats::ByteView bytes);
    ClassicDataWriter& fill(std::uint32_t va, std::size_t len, std::uint8_t v);

    // The car type table rows that tie cars to engines: row k with its kind
    // (0 locomotive, 1 second row of an engine, other values cars), engine
    // index and loaded value.
    ClassicDataWriter& set_car_row(std::uint32_t k, std::uint8_t kind, std::int8_t engine,
                                   std::int16_t loaded);
    // Makes every car row a plain car (kind 2), so that only the rows set up
    // afterwards name an engine.
    ClassicDataWriter& plain_cars();

    // The data area, offset = classic address - 0x535000.
    const formats::Bytes& data() const { return data_; }

  private:
    std::size_t offset(std::uint32_t va, std::size_t len) const;
    formats::Bytes data_;
};

class DataImageBuilder : public ClassicDataWriter {
  public:
    formats::DataImage image() const;
};

}  // namespace kelbo::test
