// Converts PCM samples: the first two bytes give the channel count and the
// bits per sample, the rest is the blob.
#include <cstddef>
#include <cstdint>

#include "formats/archives/pcm.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::formats;
    if (size < 2) return 0;
    const PcmFormat format{11025, data[0], data[1]};
    auto pcm = pcm_to_i16(format, ByteView(data + 2, size - 2));
    if (!pcm) {
        (void)pcm.error().message();
        return 0;
    }
    // Wide enough for any number of samples a file can hold.
    volatile std::int64_t sum = 0;
    for (std::int16_t s : pcm->samples)
        sum = sum + s;
    return 0;
}
