#pragma once
// Screenshots as PNG files' bytes: an RGBA picture read back from the GPU,
// rows top to bottom, 4 bytes a pixel (R, G, B, A). The game writes them
// through its atomic file writer, like every file it keeps.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace kelbo::render {

// The 8-bit RGBA PNG of the frame, encoded for speed. The size and the pixel count are checked
// before any pixel is copied, and a mismatch says both.
std::expected<std::vector<std::uint8_t>, std::string> encode_frame_png(
    std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels);

}  // namespace kelbo::render
