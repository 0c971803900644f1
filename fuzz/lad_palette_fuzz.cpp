// Palette files from outside bytes.
#include <cstddef>
#include <cstdint>

#include "formats/images/lad_palette.hpp"

// Runs the palette parser on the raw input and, when it refuses, fetches the error's message too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::formats;
    auto pal = palette_file_parse(ByteView(data, size));
    if (!pal) (void)pal.error().message();
    return 0;
}
