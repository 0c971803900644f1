// Decodes PNG files within the thumbnail limits; a decoded image must hold
// exactly its size in samples.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/saves/png.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::game;
    auto image = decode_png(std::span(data, size), PngLimits{4096});
    if (!image) return 0;
    const std::size_t expected = std::size_t{image->width} * image->height *
                                 png_channels(image->color) * (image->bit_depth / 8u);
    if (image->pixels.size() != expected) std::abort();
    return 0;
}
