#pragma once
// PALT####.PAL palette files: the colours that sprite frames may take from
// their record's palette number.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::formats {

inline constexpr std::size_t PALETTE_FILE_HEADER_LEN = 39;
inline constexpr std::size_t PALETTE_LEN = 512;  // 256 colours of 2 bytes

// A colour in 5-5-5 form: red in bits 10..14, green 5..9, blue 0..4.
struct Rgb555 {
    std::uint16_t word = 0;

    std::uint8_t red() const { return static_cast<std::uint8_t>((word >> 10) & 0x1F); }
    std::uint8_t green() const { return static_cast<std::uint8_t>((word >> 5) & 0x1F); }
    std::uint8_t blue() const { return static_cast<std::uint8_t>(word & 0x1F); }
    friend bool operator==(const Rgb555&, const Rgb555&) = default;
};

using Palette = std::array<Rgb555, 256>;

struct PaletteFile {
    std::array<std::uint8_t, PALETTE_FILE_HEADER_LEN - 4> header{};  // kept as read
    std::vector<Palette> palettes;
};

// The file was shorter than its palette count needs.
struct PaletteTooShort {
    std::uint64_t needed = 0;
    std::uint64_t found = 0;

    std::string message() const;
    friend bool operator==(const PaletteTooShort&, const PaletteTooShort&) = default;
};

// "PALT" + the number in decimal, zero-filled to at least four digits, + ".PAL".
std::string palette_file_name(std::int32_t number);

std::expected<PaletteFile, PaletteTooShort> palette_file_parse(ByteView file);

}  // namespace kelbo::formats
