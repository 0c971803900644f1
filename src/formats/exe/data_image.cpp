#include "formats/exe/data_image.hpp"

#include <algorithm>

namespace kelbo::formats {

namespace {

// The data area comes from the file in two runs; they may lie in different
// sections.
constexpr std::uint64_t FIRST_RUN_LEN = 0x4000;
constexpr std::uint32_t SECOND_RUN_VA = 0x539000;
constexpr std::uint64_t SECOND_RUN_LEN = 0x2C000;

// The classic executable offers engine 3 from this year, whatever its row says.
constexpr std::size_t CORRECTED_ENGINE = 3;
constexpr std::uint16_t CORRECTED_FIRST_YEAR = 1955;

constexpr std::size_t engine_at(std::size_t row) {
    return engine_row_va(static_cast<std::uint32_t>(row)) - DATA_IMAGE_BASE;
}
constexpr std::size_t car_at(std::size_t row) {
    return car_row_va(static_cast<std::uint32_t>(row)) - DATA_IMAGE_BASE;
}

// The image is a fixed-size buffer and every offset below is computed from a
// table base and a row index of at most 255, so each access lies inside it;
// the checked loads and stores still refuse anything else.
std::uint8_t get8(const Bytes& b, std::size_t at) {
    return load_u8(b, at).value_or(0);
}
std::uint16_t get16(const Bytes& b, std::size_t at) {
    return load_u16(b, at).value_or(0);
}

void link_car_rows(Bytes& image) {
    for (std::size_t k = 0; k < CAR_ROW_COUNT; ++k) {
        const std::size_t car = car_at(k);
        std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(car + 8), 16, std::uint8_t{0});
        std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(car + 34), 4, std::uint8_t{0});
        const std::uint8_t kind = get8(image, car + CAR_KIND);
        if (kind > 1) continue;
        const auto e = static_cast<std::int8_t>(get8(image, car + CAR_ENGINE));
        // No classic row names an engine outside the table; such a row is
        // skipped rather than written into the neighbouring tables.
        if (e < 0 || static_cast<std::size_t>(e) >= ENGINE_ROW_COUNT) continue;
        const std::size_t engine = engine_at(static_cast<std::size_t>(e));
        const auto row = static_cast<std::uint8_t>(k);
        if (kind == 1) {
            store_le(image, engine + ENGINE_SECOND_CAR, row);
            store_le(image, engine + ENGINE_HAS_SECOND, std::uint8_t{1});
        } else {
            store_le(image, engine + ENGINE_FIRST_CAR, row);
        }
        store_le(image, car + CAR_FIRST_YEAR, get16(image, engine + ENGINE_FIRST_YEAR));
        store_le(image, car + CAR_LAST_YEAR, get16(image, engine + ENGINE_LAST_YEAR));
    }
}

void total_engine_weights(Bytes& image) {
    for (std::size_t j = 0; j < ENGINE_ROW_COUNT; ++j) {
        const std::size_t engine = engine_at(j);
        std::uint32_t w =
            get16(image, car_at(get8(image, engine + ENGINE_FIRST_CAR)) + CAR_LOADED_VALUE);
        if (get8(image, engine + ENGINE_HAS_SECOND) != 0)
            w += get16(image, car_at(get8(image, engine + ENGINE_SECOND_CAR)) + CAR_LOADED_VALUE);
        store_le(image, engine + ENGINE_TOTAL, w);
    }
}

void correct_engine_year(Bytes& image) {
    const std::size_t engine = engine_at(CORRECTED_ENGINE);
    store_le(image, engine + ENGINE_FIRST_YEAR, CORRECTED_FIRST_YEAR);
    store_le(image, car_at(get8(image, engine + ENGINE_FIRST_CAR)) + CAR_FIRST_YEAR,
             CORRECTED_FIRST_YEAR);
}

}  // namespace

std::optional<DataImage> DataImage::from_bytes(Bytes bytes) {
    if (bytes.size() != DATA_IMAGE_SIZE) return std::nullopt;
    return DataImage(std::move(bytes));
}

ExeResult<DataImage> build_data_image(const ExeImage& exe) {
    auto first = exe.read_bytes(DATA_IMAGE_BASE, FIRST_RUN_LEN);
    if (!first) return std::unexpected(first.error());
    auto second = exe.read_bytes(SECOND_RUN_VA, SECOND_RUN_LEN);
    if (!second) return std::unexpected(second.error());

    Bytes image;
    image.reserve(DATA_IMAGE_SIZE);
    image.insert(image.end(), first->begin(), first->end());
    image.insert(image.end(), second->begin(), second->end());

    link_car_rows(image);
    total_engine_weights(image);
    correct_engine_year(image);
    return *DataImage::from_bytes(std::move(image));
}

}  // namespace kelbo::formats
