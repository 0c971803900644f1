#pragma once
// Writers of synthetic .imb sprite banks and of the frame pixel data they
// carry (raw rows and run-length rows).

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::support {

using formats::Bytes;

struct ImbFrame {
    std::uint8_t flags = 0;
    std::uint32_t encoding = 2;
    std::int32_t offset_x = 0;
    std::int32_t offset_y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Bytes pixels;
    // Written as the stored pixel length instead of pixels.size() when set,
    // to build files whose frames run past the end.
    std::optional<std::uint32_t> stored_len;
};

struct ImbGroup {
    Bytes data;
    // Stored data length; defaults to data.size(). A length of 0 or 1 is
    // followed by no data bytes, as the reader expects.
    std::optional<std::uint32_t> stored_len;
    std::vector<ImbFrame> frames;
};

struct ImbRecord {
    std::array<std::int32_t, 16> header{};
    std::vector<ImbGroup> groups;
};

Bytes write_imb(const std::vector<ImbRecord>& records);

// One run-length row: its header (one byte when the whole row is below 0x80
// bytes, else two) followed by `codes`.
Bytes rle_row(const Bytes& codes);

// Run-length rows of an image given as colour indices and an opacity mask
// (width * height each): skips for transparent pixels, literal runs of at
// most 0x7F for opaque ones, each row ended by 0x00. Both decoders read
// these rows alike.
Bytes rle_encode(std::int32_t width, std::int32_t height, const Bytes& indices, const Bytes& mask);

}  // namespace kelbo::support
