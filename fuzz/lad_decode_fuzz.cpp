// One sprite frame from outside bytes: encoding (u8), width and height (i16
// each), then the pixel data, through both decoders.
#include <cstddef>
#include <cstdint>

#include "formats/images/lad_decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::formats;
    const ByteView in(data, size);
    if (size < 5) return 0;
    SpriteFrame f;
    f.encoding = in[0];
    f.width = load_i16(in, 1).value_or(0);
    f.height = load_i16(in, 3).value_or(0);
    f.data = in.subspan(5);
    // Sizes between a sane picture and the decoders' own limits would only
    // make each run slow; above the limits both must refuse without
    // allocating.
    const std::int64_t pixels = std::int64_t{f.width} * f.height;
    if (pixels > (1 << 20) && pixels <= LAD_IMAGE_MAX_PIXELS) return 0;
    auto img = decode_sprite_frame(f);
    auto lad = lad_decode(f);
    if (!lad) (void)lad.error().message();
    // The pixel planes always match the frame size.
    if (img && img->pixels.size() != 2 * static_cast<std::size_t>(pixels)) __builtin_trap();
    if (lad && lad->indices.size() != lad->mask.size()) __builtin_trap();
    return 0;
}
