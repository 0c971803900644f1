// The walk along a station's links: it follows the chain, not the count.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formats/map/map.hpp"
#include "sim/cargo/link_create.hpp"
#include "sim/cargo/link_walk.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::MapPool;
using S = StationRecord;

TEST(StationLinkWalk, EndsAtTheChainWhateverTheCountSays) {
    struct Case {
        const char* what;
        std::int32_t count;   // written over the station's own count
        bool loop;            // the last link leads back to the first
        std::size_t visited;  // links of the chain, head first
    };
    // The station is linked to a colliery, then a farm; the farm's link is
    // first in the list.
    for (const Case& k : {
             Case{"as built", 2, false, 2},
             Case{"count below the chain", 1, false, 1},
             Case{"count far past the chain's end", 20'000'000, false, 2},
             Case{"count past the end of a looping chain", 500'000'000, true, 2},
             Case{"negative count", -3, false, 0},
         }) {
        formats::Map m = testing::tile_map(4, 4);
        m.pool(MapPool::Stations).record_size = S::size;
        m.pool(MapPool::Pool58).record_size = LinkRecord::size;
        const auto station =
            static_cast<std::int32_t>(*pool_alloc(m, PoolKind::Station, Bytes(S::size, 0)));
        const std::uint16_t colliery = testing::add_building(m);
        const std::uint16_t farm = testing::add_building(m);
        const std::int32_t first = *link_create(m, colliery, station, 3);
        ASSERT_TRUE(link_create(m, farm, station, 5));
        if (k.loop) {
            find_record_mut<LinkRecord>(m, first)->set(
                LinkRecord::next_of_station, find_record<S>(m, station)->get(S::link_head));
        }
        find_record_mut<S>(m, station)->set(S::link_count, k.count);

        std::vector<std::uint16_t> visited;
        for_each_station_link(m, station, [&](const RecordView<LinkRecord>& l) {
            visited.push_back(l.get(LinkRecord::industry));
        });
        const std::vector<std::uint16_t> chain{farm, colliery};
        EXPECT_EQ(visited, std::vector<std::uint16_t>(chain.begin(), chain.begin() + k.visited))
            << k.what;
    }
}

}  // namespace
}  // namespace kelbo::sim
