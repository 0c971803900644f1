#pragma once
// Screenshots and thumbnails as PNG files: an RGBA picture read back from
// the GPU, rows top to bottom, 4 bytes a pixel (R, G, B, A).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace kelbo::render {

// Checks the size and the pixel count before touching any file, writes
// "<path>.tmp" and renames it over the target, so that a failed write keeps
// the previous file. The caller creates the folder and reports the result.
std::expected<void, std::string> write_png(const std::filesystem::path& path, std::uint32_t width,
                                           std::uint32_t height,
                                           std::span<const std::uint8_t> pixels);

}  // namespace kelbo::render
