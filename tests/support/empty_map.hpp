#pragma once
// An empty square map of the newest layout for the benchmarks and the busy
// world: flat tiles, blocks of their full lengths and pools of the
// simulation's record lengths growing 256 slots at a time.

#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/core/record_lengths.hpp"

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
    for (std::size_t i = 0; i < m.pools.size(); ++i) {
        m.pools[i].record_size = sim::sim_record_len(static_cast<formats::MapPool>(i));
        m.pools[i].grow_step = 256;
    }
    return m;
}

}  // namespace kelbo::support
