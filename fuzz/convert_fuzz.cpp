// Loading an older map on arbitrary bytes: whatever parses as 0x233C is
// converted, built into a World (which runs the post-load passes) and saved;
// the saved bytes, and those of the bare conversion, must read back as 0x2348.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "sim/convert/upgrade/upgrade.hpp"
#include "sim/world/world.hpp"

namespace {

void require_reads_as_2348(const kelbo::formats::Bytes& bytes) {
    auto again = kelbo::formats::Map::parse(bytes);
    if (!again || again->version != kelbo::formats::MAP_VERSION_2348) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo;
    auto map = formats::Map::parse(formats::ByteView(data, size));
    if (!map || map->version != formats::MAP_VERSION_233C) return 0;

    std::uint32_t seed = 1;
    const formats::Map converted = sim::convert_233c(*map, seed);
    require_reads_as_2348(converted.to_bytes());

    auto tables = std::make_shared<const formats::ExeTables>();
    sim::World world = sim::World::from_loaded(*map, tables, 1);
    require_reads_as_2348(world.to_save().to_bytes());
    return 0;
}
