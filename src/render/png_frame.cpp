/*
 * Checks a raw RGBA frame against its stated size and encodes it in memory with the fast settings.
 */
#include "render/png_frame.hpp"

#include <fmt/format.h>

#include "render/png.hpp"

namespace kelbo::render {

std::expected<std::vector<std::uint8_t>, std::string> encode_frame_png(
    std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels) {
    if (width < 1 || height < 1)
        return std::unexpected(fmt::format("the image is {} x {} pixels", width, height));
    // Counted in 64 bits; a 1920 x 1080 frame needs 8294400 bytes.
    const std::uint64_t expected = std::uint64_t{width} * height * 4;
    if (pixels.size() != expected)
        return std::unexpected(fmt::format("{} bytes of pixels for {} x {} (needs {})",
                                           pixels.size(), width, height, expected));
    // The pixels are copied because PngImage owns its buffer.
    return encode_png(PngImage{width, height, PngColor::Rgba, 8, {pixels.begin(), pixels.end()}},
                      PngEffort::Fast);
}

}  // namespace kelbo::render
