// PCX images from outside bytes: decoded, then sampled onto a small map's
// corner grid as the relief import does. The planes hold the same whole
// rows each, no more than the header gives (all of them for one plane,
// whose palette follows them), and what the file did not give reads as zero.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/images/pcx.hpp"
#include "sim/editor/newmap/editor_pcx.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo;
    auto image = formats::pcx_decode(formats::ByteView(data, size));
    if (!image) {
        (void)image.error().message();
        return 0;
    }
    const std::uint32_t stored = formats::pcx_stored_rows(*image);
    if (stored > image->rows) std::abort();
    // One plane needs its palette after the rows: every row was there.
    if (image->planes.size() == 1 && stored != image->rows) std::abort();
    for (std::uint32_t k = 0; k < image->planes.size(); ++k) {
        if (image->planes[k].size() != std::size_t{stored} * image->line_len) std::abort();
        if (stored < image->rows && formats::pcx_pixel(*image, k, stored, 0) != 0) std::abort();
    }
    (void)sim::heightmap_from_image(*image, 7, 5, 150);
    return 0;
}
