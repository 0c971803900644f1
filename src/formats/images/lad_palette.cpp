#include "formats/images/lad_palette.hpp"

#include <fmt/format.h>

namespace kelbo::formats {

std::string PaletteTooShort::message() const {
    return fmt::format("palette file too short: needs {} bytes, has {}", needed, found);
}

std::string palette_file_name(std::int32_t number) {
    return fmt::format("PALT{:04}.PAL", number);
}

std::expected<PaletteFile, PaletteTooShort> palette_file_parse(ByteView file) {
    if (file.size() < PALETTE_FILE_HEADER_LEN)
        return std::unexpected(PaletteTooShort{PALETTE_FILE_HEADER_LEN, file.size()});
    const std::uint64_t count = load_u32(file, 0).value_or(0);
    // 64-bit arithmetic: a count near 2^32 cannot wrap the size check, and
    // the palettes are only allocated once the file is known to hold them.
    const std::uint64_t needed = PALETTE_FILE_HEADER_LEN + PALETTE_LEN * count;
    if (file.size() < needed) return std::unexpected(PaletteTooShort{needed, file.size()});

    PaletteFile out;
    for (std::size_t i = 0; i < out.header.size(); ++i)
        out.header[i] = file[4 + i];
    out.palettes.resize(static_cast<std::size_t>(count));
    for (std::size_t p = 0; p < out.palettes.size(); ++p) {
        const std::size_t base = PALETTE_FILE_HEADER_LEN + PALETTE_LEN * p;
        for (std::size_t c = 0; c < 256; ++c)
            out.palettes[p][c].word = load_u16(file, base + 2 * c).value_or(0);
    }
    return out;
}

}  // namespace kelbo::formats
