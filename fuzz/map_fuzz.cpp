// Map::parse on arbitrary bytes: it must return a Map or a MapError without
// crashing, and whatever it accepts must survive a write and a second read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/map/map.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kelbo::formats::ByteView;
    using kelbo::formats::Map;
    auto map = Map::parse(ByteView(data, size));
    if (!map) {
        if (map.error().message().empty()) std::abort();
        return 0;
    }
    const auto bytes = map->to_bytes();
    auto again = Map::parse(bytes);
    if (!again) std::abort();
    // Only the checksum may differ, field and header bytes: layout 0x2348
    // writes a fresh one over whatever the file held.
    again->checksum = map->checksum;
    if (again->header.size() >= kelbo::formats::HEADER_CHECKSUM_OFFSET + 4)
        kelbo::formats::store_le(again->header, kelbo::formats::HEADER_CHECKSUM_OFFSET,
                                 map->checksum);
    if (!(*again == *map)) std::abort();
    if (again->to_bytes() != bytes) std::abort();
    return 0;
}
