/*
 * Encodes palettes as a count, a header and 512 bytes of colour words each. A given `stored_count`
 * changes only the count word, so it can disagree with the palettes that follow.
 */
#include "support/palette_writer.hpp"

namespace kelbo::support {

formats::Bytes write_palette_file(const std::vector<PaletteColours>& palettes,
                                  const std::array<std::uint8_t, 35>& header,
                                  std::optional<std::uint32_t> stored_count) {
    formats::ByteWriter w;
    w.u32(stored_count.value_or(static_cast<std::uint32_t>(palettes.size())));
    w.bytes(header);
    for (const auto& p : palettes)
        for (std::uint16_t c : p)
            w.u16(c);
    return w.take();
}

}  // namespace kelbo::support
