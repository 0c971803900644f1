#pragma once
// The data image: one contiguous copy of the classic data area
// 0x535000..0x565000, through which the simulation and the interface read
// every classic table by its classic address. Built once per loaded
// executable and never changed afterwards.

#include <cstdint>
#include <optional>

#include "formats/bytes.hpp"
#include "formats/exe/exe.hpp"

namespace kelbo::formats {

inline constexpr std::uint32_t DATA_IMAGE_BASE = 0x535000;
inline constexpr std::uint32_t DATA_IMAGE_END = 0x565000;
inline constexpr std::size_t DATA_IMAGE_SIZE = DATA_IMAGE_END - DATA_IMAGE_BASE;

// The engine and car tables whose link fields the image fills in.
inline constexpr std::uint32_t ENGINE_TABLE_VA = 0x53CEC0;
inline constexpr std::size_t ENGINE_ROW_LEN = 58;
inline constexpr std::size_t ENGINE_ROW_COUNT = 66;
inline constexpr std::uint32_t CAR_TABLE_VA = 0x53DDB8;
inline constexpr std::size_t CAR_ROW_LEN = 57;
inline constexpr std::size_t CAR_ROW_COUNT = 175;

// Engine row bytes.
inline constexpr std::size_t ENGINE_FIRST_YEAR = 1;
inline constexpr std::size_t ENGINE_LAST_YEAR = 3;
inline constexpr std::size_t ENGINE_RELIABILITY = 8;
inline constexpr std::size_t ENGINE_PRICE = 12;
inline constexpr std::size_t ENGINE_RUNNING_COST = 16;
inline constexpr std::size_t ENGINE_POWER = 24;
inline constexpr std::size_t ENGINE_ACCELERATION = 28;
inline constexpr std::size_t ENGINE_HAUL_ALLOWANCE = 32;
inline constexpr std::size_t ENGINE_FUEL_RATE = 36;
inline constexpr std::size_t ENGINE_CLASS = 40;
inline constexpr std::size_t ENGINE_HAS_SECOND = 43;
inline constexpr std::size_t ENGINE_FIRST_CAR = 44;
inline constexpr std::size_t ENGINE_SECOND_CAR = 45;
inline constexpr std::size_t ENGINE_TOTAL = 46;
// The engine exists (non-zero), and its top speed, the year's engine
// benchmark figure.
inline constexpr std::size_t ENGINE_FLAG = 0;
inline constexpr std::size_t ENGINE_TOP_SPEED = 20;
// Car row bytes: the row opens with the car's five-character code, which the
// map scenes use to name its sprites.
inline constexpr std::size_t CAR_CODE = 0;
inline constexpr std::size_t CAR_CODE_LEN = 5;
inline constexpr std::size_t CAR_LOADED_VALUE = 26;
inline constexpr std::size_t CAR_FIRST_YEAR = 28;
inline constexpr std::size_t CAR_LAST_YEAR = 30;
inline constexpr std::size_t CAR_KIND = 46;
inline constexpr std::size_t CAR_ENGINE = 47;

constexpr std::uint32_t engine_row_va(std::uint32_t engine) {
    return ENGINE_TABLE_VA + static_cast<std::uint32_t>(ENGINE_ROW_LEN) * engine;
}
constexpr std::uint32_t car_row_va(std::uint32_t car) {
    return CAR_TABLE_VA + static_cast<std::uint32_t>(CAR_ROW_LEN) * car;
}

class DataImage {
  public:
    // An image of zero bytes.
    DataImage() : bytes_(DATA_IMAGE_SIZE, 0) {}
    // Wraps exactly DATA_IMAGE_SIZE bytes (offset = classic address - base);
    // none for any other length.
    static std::optional<DataImage> from_bytes(Bytes bytes);

    // Little-endian reads by classic address; none when the value does not lie
    // wholly inside the image (below the base or running past the end).
    std::optional<std::uint8_t> u8_at(std::uint32_t va) const {
        return load_u8(bytes_, offset(va));
    }
    std::optional<std::uint16_t> u16_at(std::uint32_t va) const {
        return load_u16(bytes_, offset(va));
    }
    std::optional<std::uint32_t> u32_at(std::uint32_t va) const {
        return load_u32(bytes_, offset(va));
    }
    std::optional<double> f64_at(std::uint32_t va) const { return load_f64(bytes_, offset(va)); }

    ByteView bytes() const { return bytes_; }
    friend bool operator==(const DataImage&, const DataImage&) = default;

  private:
    explicit DataImage(Bytes bytes) : bytes_(std::move(bytes)) {}
    // An address below the base maps past the end, which every load refuses.
    static std::size_t offset(std::uint32_t va) {
        return va >= DATA_IMAGE_BASE ? va - DATA_IMAGE_BASE : SIZE_MAX;
    }

    Bytes bytes_;
};

// The signed 32-bit value at a classic address; 0 where the image has none,
// as the game reads an absent table entry.
inline std::int32_t i32_at(const DataImage& image, std::uint32_t va) {
    return static_cast<std::int32_t>(image.u32_at(va).value_or(0));
}

// Copies the data area out of the executable and fills in the derived link
// fields of the engine and car tables.
ExeResult<DataImage> build_data_image(const ExeImage& exe);

}  // namespace kelbo::formats
