// PCX images from outside bytes: decoded, then sampled onto a small map's
// corner grid as the relief import does.
#include <cstddef>
#include <cstdint>

#include "formats/pcx.hpp"
#include "sim/editor/editor_pcx.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo;
    auto image = formats::pcx_decode(formats::ByteView(data, size));
    if (!image) {
        (void)image.error().message();
        return 0;
    }
    (void)sim::heightmap_from_image(*image, 7, 5, 150);
    return 0;
}
