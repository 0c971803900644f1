#pragma once
// Synthetic classic interface pictures: picture files of frames with a
// known colour-index pattern, and a whole interface set under the names the
// artwork loader asks for.
//
//   ClassicArtKit kit;
//   kit.add("setup.imb", kit_picture_file({KitPicture{.width = 64, .height = 48}}));

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/bytes.hpp"
#include "support/classic_art_kit.hpp"
#include "support/win_writer.hpp"

namespace kelbo::support {

// A transparent rectangle of a picture: x, y, width, height in pixels.
struct KitHole {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// One frame. Pixel (x, y) holds colour index `fill` when set; else, for a
// `panel`, a dark grey tone (set by seed) with a faint grain and a one-pixel
// bevel; else 1 + (seed + x + 2 y) % 255. No index is 0. Pixels within
// `border` of the edge or inside a hole are transparent (skipped rows of the
// run-length encoding).
struct KitPicture {
    std::int32_t width = 8;
    std::int32_t height = 8;
    std::int32_t offset_x = 0;
    std::int32_t offset_y = 0;
    std::int32_t palette = -1;  // palette file number; negative: no palette flag
    std::uint8_t seed = 0;
    std::optional<std::uint8_t> fill{};
    std::int32_t border = 0;
    bool panel = false;
    std::int32_t panel_tone = 7;  // the panel's level on the grey ramp, 0 to 31
    std::vector<KitHole> holes{};
};

std::uint8_t kit_picture_index(const KitPicture& picture, std::int32_t x, std::int32_t y);
bool kit_picture_opaque(const KitPicture& picture, std::int32_t x, std::int32_t y);

// One record per frame number, its picture the first frame of its first
// group; an absent frame is a record without groups.
// A picture control of a window file: frame `frame` of `name` at (x, y).
WinControlSpec kit_picture_control(std::string name, std::uint16_t frame, std::uint16_t x = 0,
                                   std::uint16_t y = 0, std::uint16_t id = 0,
                                   std::uint8_t overlay = 0);
// A window file of that size with these controls.
formats::Bytes kit_window(std::uint32_t width, std::uint32_t height,
                          std::vector<WinControlSpec> controls);

formats::Bytes kit_picture_file(const std::vector<std::optional<KitPicture>>& frames);

// `count` frames of w x h with seeds 0, 1, 2, ...
formats::Bytes kit_picture_frames(std::size_t count, std::int32_t width, std::int32_t height);

// `count` panel frames of w x h with seeds 0, 1, 2, ...
formats::Bytes kit_panel_frames(std::size_t count, std::int32_t width, std::int32_t height);

// Every interface picture and window file the loader reads, with the palette
// file PALT0000.PAL.
ClassicArtKit interface_art_kit();

}  // namespace kelbo::support
