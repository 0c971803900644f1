#pragma once
// Writes .win window layout files for tests.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::support {

struct WinControlSpec {
    std::uint8_t kind = 2;  // 2: a picture
    std::uint16_t id = 0;
    std::uint8_t overlay = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::string name;         // for a picture: the sprite bank, such as "trainbuy.imb"
    std::string text;         // written for the kinds that carry a text
    std::uint16_t frame = 0;  // a picture's frame index, the first extra u16
    // Overrides for broken files: the kind mask written in place of
    // 1 << kind, and the tag of the text field (0 writes none) in place of
    // the kind's own.
    std::optional<std::uint32_t> mask;
    std::optional<std::uint32_t> text_tag;
};

struct WinSpec {
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<WinControlSpec> controls;
};

formats::Bytes write_win(const WinSpec& spec);

// One string field: tag, u32 length, then the text as Latin-1.
void put_win_string(formats::ByteWriter& w, std::uint32_t tag, std::string_view text);

}  // namespace kelbo::support
