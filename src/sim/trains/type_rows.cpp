/*
 * Turns a car or engine type number into a bounds-checked view of its table row. The row's address
 * is the table's start plus the row size times the type number, and row_at cuts those bytes out of
 * the image. Each view also takes the caller's fault counter.
 */
#include "sim/trains/type_rows.hpp"

#include <algorithm>

namespace kelbo::sim {

namespace {

// The `len` bytes of a table row at a classic address; shorter (or empty)
// where the row would leave the image.
formats::ByteView row_at(const formats::DataImage& image, std::int64_t va, std::size_t len) {
    const formats::ByteView all = image.bytes();
    const std::int64_t at = va - formats::DATA_IMAGE_BASE;
    if (at < 0 || static_cast<std::uint64_t>(at) >= all.size()) return {};
    const auto from = static_cast<std::size_t>(at);
    // With 20 bytes left in the image, a 57-byte row comes back as a 20-byte view.
    return all.subspan(from, std::min(len, all.size() - from));
}

}  // namespace

formats::RecordView<CarTypeRow> car_type_row(const formats::DataImage& image, std::int64_t car_type,
                                             formats::RecordFaults& faults) {
    const std::int64_t va = formats::CAR_TABLE_VA + std::int64_t{CarTypeRow::size} * car_type;
    return {row_at(image, va, CarTypeRow::size), faults};
}

formats::RecordView<EngineTypeBytes> engine_type_bytes(const formats::DataImage& image,
                                                       std::int64_t engine_type,
                                                       formats::RecordFaults& faults) {
    const std::int64_t va =
        formats::ENGINE_TABLE_VA + std::int64_t{EngineTypeBytes::size} * engine_type;
    return {row_at(image, va, EngineTypeBytes::size), faults};
}

formats::RecordView<TrainConstants> train_constants(const formats::DataImage& image,
                                                    formats::RecordFaults& faults) {
    // No row is cut here, because the constants' offsets count from the start of the image.
    return {image.bytes(), faults};
}

}  // namespace kelbo::sim
