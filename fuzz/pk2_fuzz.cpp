// Parses PK2 archives and looks files up in them.
#include <cstddef>
#include <cstdint>

#include "formats/archives/pk2.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::formats;
    const ByteView bytes(data, size);
    auto archive = Pk2::parse(bytes);
    if (!archive) {
        (void)archive.error().message();
        return 0;
    }
    // The first and last byte of every entry: entries may share their bytes,
    // so summing each whole entry would cost entries times the file.
    volatile std::uint32_t sum = 0;
    for (const Pk2Entry& e : archive->entries) {
        const ByteView b = archive->entry_bytes(e);
        if (!b.empty()) sum = sum + b.front() + b.back();
    }
    const std::span<const Pk2> list(&*archive, 1);
    for (const char* name : {"setup.imb", "SETUP.IMB", "trainbuy.win", ""})
        if (auto found = Pk2::find(list, name))
            sum = sum + static_cast<std::uint32_t>(found->size());
    return 0;
}
