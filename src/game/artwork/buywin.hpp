#pragma once
// The pictures of the purchase and build windows: the window backgrounds
// assembled from their layout files, the engine picture with its cars along
// the background's diagonal, and the frame lists of those windows.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "game/artwork/frames.hpp"
#include "render/assets.hpp"
#include "render/atlas.hpp"
#include "ui/skin.hpp"

namespace kelbo::game {

inline constexpr std::size_t SIDE_PIECE_COUNT = 139;
inline constexpr std::size_t STATION_PICTURE_COUNT = 23;
inline constexpr std::size_t ADD_STATION_PIECE_COUNT = 7;
inline constexpr std::uint64_t ENGINE_PICTURE_WIDTH = 293;
inline constexpr std::uint64_t ENGINE_PICTURE_HEIGHT = 153;
// The add-station form: its upper picture and the strip below it.
inline constexpr std::uint64_t ADD_STATION_WIDTH = 458;
inline constexpr std::uint64_t ADD_STATION_PICTURE_HEIGHT = 166;
inline constexpr std::uint64_t ADD_STATION_STRIP_HEIGHT = 50;
// The largest window a composed background may have: doubled, it still
// fits into the skin.
inline constexpr std::uint32_t WIN_PICTURE_MAX_WIDTH = 2046;
inline constexpr std::uint32_t WIN_PICTURE_MAX_HEIGHT = 4094;

// The station buildings' picture names ("bm" + name + ".imb"); empty: none.
inline constexpr std::array<std::string_view, STATION_PICTURE_COUNT> STATION_PICTURE_NAMES{
    "statna", "statnb", "statnc", "telep", "telegr", "rests", "restl", "saloo",
    "post",   "custom", "sand",   "water", "",       "",      "",      "hotell",
    "hotels", "liquid", "refrig", "grain", "wareh",  "round", "engin"};

struct BuyArt {
    std::array<ArtPiece, SIDE_PIECE_COUNT> side_pieces{};
    std::array<std::optional<std::uint32_t>, STATION_PICTURE_COUNT> station_pictures{};
    std::array<ArtPiece, ADD_STATION_PIECE_COUNT> add_station_pieces{};  // 0 and 5 never
    std::optional<std::uint32_t> train_window;
    std::optional<std::uint32_t> building_window;
    std::optional<std::uint32_t> purchase_canvas;
    std::optional<std::uint32_t> add_station_picture;           // the upper 458 x 166 picture
    std::optional<std::uint32_t> add_station_strip;             // the lower 458 x 50 strip
    std::optional<std::array<std::uint32_t, 4>> train_buttons;  // up, down; up, down
    std::optional<std::array<std::uint32_t, 4>> train_extras;
    std::optional<std::array<ArtPiece, 4>> trainblb_pieces;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> building_buttons;
    friend bool operator==(const BuyArt&, const BuyArt&) = default;
};

// A blank canvas of that size, offset (0, 0).
SpriteImage blank_canvas(std::uint64_t width, std::uint64_t height);

// Draws the image over the canvas at (x, y) plus its own offset, blending by
// its alpha; pixels outside the canvas are skipped.
void blend_onto(SpriteImage& canvas, const SpriteImage& image, std::int32_t x, std::int32_t y);

// The background of a window ("trainbuy.win", "buildbuy.win"); none without
// a picture drawn directly, or for a window too large for the skin.
std::optional<SpriteImage> compose_win_picture(const ArchiveSet& archives, std::string_view window);

// The 293 x 153 engine picture with the first car picture (and the second,
// when named) along the diagonal; none only without its background.
std::optional<SpriteImage> compose_trainbuy_window(const ArchiveSet& archives,
                                                   std::string_view first,
                                                   std::optional<std::string_view> second,
                                                   std::uint32_t a, std::uint32_t b);

// Frames a and b of "trainbuy.imb", doubled and appended; the pair only when
// both loaded.
std::optional<std::pair<std::uint32_t, std::uint32_t>> load_trainbuy_frames(
    const ArchiveSet& archives, ui::UiImageList& images, std::uint64_t a, std::uint64_t b);

// The purchase screen's picture of a car: group 3 of "cr1" + name + ".imb".
std::optional<SpriteImage> load_car_picture(const ArchiveSet& archives, std::string_view name);

// The frame lists of the purchase and build windows, in load order.
void load_buy_frames(const ArchiveSet& archives, ui::UiImageList& images, BuyArt& buy);
void load_build_frames(const ArchiveSet& archives, ui::UiImageList& images, BuyArt& buy);

}  // namespace kelbo::game
