#pragma once
// Writer of synthetic PALT####.PAL palette files.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::support {

using PaletteColours = std::array<std::uint16_t, 256>;  // 5-5-5 words

// u32 count (or `stored_count` when set), 35 header bytes, then the palettes.
formats::Bytes write_palette_file(const std::vector<PaletteColours>& palettes,
                                  const std::array<std::uint8_t, 35>& header = {},
                                  std::optional<std::uint32_t> stored_count = std::nullopt);

constexpr std::uint16_t rgb555(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint16_t>(((r & 0x1F) << 10) | ((g & 0x1F) << 5) | (b & 0x1F));
}

}  // namespace kelbo::support
