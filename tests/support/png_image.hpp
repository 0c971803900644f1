#pragma once
// A small PNG reader and writer for golden images: 8-bit RGBA only.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace kelbo::test {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA, rows top to bottom
};

std::expected<RgbaImage, std::string> read_png(const std::string& path);
std::expected<void, std::string> write_png(const std::string& path, const RgbaImage& image);

// Compares a drawn frame with another image: at most `max_share` of the
// pixels may differ by more than `tolerance` in a channel. Returns the
// failure, empty when they match.
std::string compare_images(const RgbaImage& frame, const RgbaImage& want, int tolerance = 2,
                           double max_share = 0.001);

// Compares a drawn frame with the golden image tests/<dir>/golden/<name>.png
// (relative to the working directory): at most `max_share` of the pixels may
// differ by more than `tolerance` in a channel. With KELBO_UPDATE_GOLDENS set
// in the environment the golden is rewritten instead. Returns the failure,
// empty when it matches.
std::string compare_golden(const std::string& name, const RgbaImage& frame, int tolerance = 2,
                           double max_share = 0.001);

}  // namespace kelbo::test
