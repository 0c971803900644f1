#pragma once
// An empty square map of the newest layout for the benchmarks and the busy
// world: flat tiles, blocks of their full lengths and pools of the
// simulation's record lengths growing 256 slots at a time. Its bytes read
// back as the same map.

#include <cstdint>

#include "formats/map.hpp"
#include "sim/core/record_lengths.hpp"
#include "sim/core/records.hpp"

namespace kelbo::support {

inline formats::Map empty_map(std::uint32_t side) {
    formats::Map m;
    m.version = formats::MAP_VERSION_2348;
    m.layout = formats::LAYOUT_2348;
    m.width = side;
    m.height = side;
    m.tiles.resize(std::size_t{side} * side);
    m.elevation.resize(std::size_t{side + 1} * (side + 1));
    m.header.resize(m.layout.header_len());
    m.state.resize(m.layout.state_len);
    m.trailer.resize(formats::TRAILER_LEN);
    // The header names the layout and the size, so the map's bytes read back.
    const auto header = sim::header_block(m);
    header.set(formats::HeaderBlock::version, formats::MAP_VERSION_2348);
    header.set(formats::HeaderBlock::width, static_cast<std::uint16_t>(side));
    header.set(formats::HeaderBlock::height, static_cast<std::uint16_t>(side));
    for (std::size_t i = 0; i < m.pools.size(); ++i) {
        m.pools[i].record_size = sim::sim_record_len(static_cast<formats::MapPool>(i));
        m.pools[i].grow_step = 256;
        // Slot 0 is never used, and its bit (set: free) is stored.
        m.pools[i].bitmap.assign(1, 0xFF);
    }
    return m;
}

}  // namespace kelbo::support
