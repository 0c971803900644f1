// Parses PK2 archives and looks files up in them.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "formats/archives/pk2.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::formats;
    const ByteView bytes(data, size);
    auto archive = Pk2::parse(bytes);
    // The directory alone, as an archive read by its index is parsed, says
    // what the whole file says.
    const std::uint64_t count = size >= 4 ? std::uint64_t{data[0]} | std::uint64_t{data[1]} << 8 |
                                                std::uint64_t{data[2]} << 16 |
                                                std::uint64_t{data[3]} << 24
                                          : 0;
    const auto directory =
        Pk2::parse_directory(bytes.first(std::min<std::uint64_t>(size, 4 + 12 * count)), size);
    if (directory.has_value() != archive.has_value()) __builtin_trap();
    if (!archive) {
        if (directory.error() != archive.error()) __builtin_trap();
        (void)archive.error().message();
        return 0;
    }
    if (directory->entries != archive->entries) __builtin_trap();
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
