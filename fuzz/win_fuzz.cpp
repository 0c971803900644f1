// Parses .win window layouts and reads their pictures' frame numbers.
#include <cstddef>
#include <cstdint>

#include "formats/text/win.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::formats;
    auto win = win_parse(ByteView(data, size));
    if (!win) return 0;
    volatile std::uint32_t sum = win->width + win->height;
    for (const WinEntry& e : win->entries)
        if (auto frame = e.image_index()) sum = sum + *frame;
    return 0;
}
