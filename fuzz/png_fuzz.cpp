// Decodes PNG files within the thumbnail limits; a decoded image must hold
// exactly its size in samples, and a thumbnail read from it must be an 8-bit
// RGB picture no larger than a thumbnail's sides.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/saves/png.hpp"
#include "game/saves/saves.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::game;
    const std::span<const std::uint8_t> bytes(data, size);
    auto image = decode_png(bytes, THUMBNAIL_PNG_LIMITS);
    const auto thumbnail = decode_thumbnail(bytes);
    if (!image) {
        if (thumbnail) std::abort();
        return 0;
    }
    const std::size_t expected = std::size_t{image->width} * image->height *
                                 png_channels(image->color) * (image->bit_depth / 8u);
    if (image->pixels.size() != expected) std::abort();
    if (image->width > THUMBNAIL_MAX_SIDE || image->height > THUMBNAIL_MAX_SIDE) std::abort();
    if (thumbnail &&
        thumbnail->pixels.size() != std::size_t{thumbnail->width} * thumbnail->height * 3)
        std::abort();
    return 0;
}
