#pragma once
// The chrome of the in-game main window: the left column, the two wide
// strips cut so that the layout can widen them, the frames, list-box tabs
// and backdrop, the compass of each view rotation and a few small pieces.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "render/assets.hpp"
#include "render/atlas.hpp"
#include "ui/skin.hpp"

namespace kelbo::game {

struct MainWindowArt {
    std::optional<std::uint32_t> left_column;
    std::optional<std::array<std::uint32_t, 3>> strip_upper;  // left, middle, right
    std::optional<std::array<std::uint32_t, 3>> strip_lower;
    std::optional<std::array<std::uint32_t, 3>> frames;  // radar, list box, messages
    std::optional<std::uint32_t> list_backdrop;
    std::optional<std::uint32_t> tab_left;
    std::optional<std::array<std::uint32_t, 4>> tab_strip;
    std::optional<std::array<std::uint32_t, 4>> compass;  // by view rotation
    std::optional<std::uint32_t> message_backdrop;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> mainmisc;
    friend bool operator==(const MainWindowArt&, const MainWindowArt&) = default;
};

inline constexpr std::uint64_t COMPASS_WIDTH = 80;
inline constexpr std::uint64_t COMPASS_HEIGHT = 46;

MainWindowArt load_mainwin_art(const render::ArchiveSet& archives, ui::UiImageList& images);

// Doubles a 1024-wide picture and appends its three full-height pieces
// (native columns 0..a-1, a..b-1, b..1023) with scale 2. None, and nothing
// appended, for any other width.
std::optional<std::array<std::uint32_t, 3>> split_three(ui::UiImageList& images,
                                                        const render::SpriteImage& image,
                                                        std::uint64_t a, std::uint64_t b);

// Rows y..y+height-1, columns x..x+width-1 of the image, offset (0, 0);
// the part outside the source is left out (the result is clipped).
render::SpriteImage crop_image(const render::SpriteImage& image, std::uint64_t x, std::uint64_t y,
                               std::uint64_t width, std::uint64_t height);

// The doubled image's rows and columns as crop_image gives them, doubling
// only the part of the source they come from.
render::SpriteImage crop_doubled(const render::SpriteImage& image, std::uint64_t x, std::uint64_t y,
                                 std::uint64_t width, std::uint64_t height);

// The tile twice as wide and high: the right half mirrors the left, the
// bottom half the top.
render::SpriteImage mirror_expand(const render::SpriteImage& tile);

// The five compass frames of a rotation copied onto an 80 x 46 picture.
std::optional<render::SpriteImage> compose_compass(const render::ArchiveSet& archives,
                                                   std::uint64_t rotation);

}  // namespace kelbo::game
