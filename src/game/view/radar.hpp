#pragma once
// The radar: a small picture of the whole map, each pixel a square block of
// tiles coloured by its dominant terrain, its height and its share of water,
// and the outline of what the main view shows drawn over a copy of it.

#include <array>
#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"
#include "render/camera.hpp"
#include "ui/widget.hpp"

namespace kelbo::game {

inline constexpr std::uint32_t RADAR_MAX_PIXELS = 112;
// The most pixels a side can have: the scale is a float quotient, and a side
// divided by it can round up one above RADAR_MAX_PIXELS (a 117-tile side
// gives 113).
inline constexpr std::uint32_t RADAR_MAX_SIDE = RADAR_MAX_PIXELS + 1;

struct RadarImage {
    std::vector<std::uint32_t> pixels;  // R in the lowest byte
    std::uint64_t width = 1;
    std::uint64_t height = 1;
    std::uint64_t map_width = 1;
    std::uint64_t map_height = 1;
    float scale = 1.0f;  // tiles per pixel along each axis

    friend bool operator==(const RadarImage&, const RadarImage&) = default;
};

struct Rgb {
    std::uint8_t r, g, b;
};

inline constexpr Rgb RADAR_SHALLOW_WATER{44, 86, 124};
inline constexpr Rgb RADAR_DEEP_WATER{28, 58, 90};
inline constexpr Rgb RADAR_VIEW_COLOUR{255, 240, 144};
inline constexpr std::array<Rgb, 18> RADAR_LAND_COLOURS{{
    {216, 200, 136},
    {208, 168, 96},
    {140, 124, 100},
    {140, 100, 60},
    {168, 160, 84},
    {88, 140, 64},
    {44, 108, 52},
    {64, 104, 88},
    {240, 240, 244},
    {204, 180, 68},
    {184, 200, 156},
    {112, 168, 72},
    {124, 120, 116},
    {88, 76, 68},
    {116, 84, 60},
    {144, 140, 136},
    {180, 164, 132},
    {156, 144, 120},
}};

constexpr std::uint32_t radar_pixel(Rgb c) {
    return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16 | 0xFF000000u;
}

RadarImage build_radar_image(const formats::Map& map);

// A copy of the image's pixels with the ground outline of the camera's view
// drawn on it, clipped at the image border.
std::vector<std::uint32_t> radar_with_view(const RadarImage& image, const render::Camera& camera,
                                           std::uint32_t view_width, std::uint32_t view_height);

// The image's pixels as the renderer takes them, R first.
ui::SharedPixels radar_pixels(const std::vector<std::uint32_t>& words);

}  // namespace kelbo::game
