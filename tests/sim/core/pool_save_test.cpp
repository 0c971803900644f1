// Pools changed by allocation and freeing must still make a readable image.

#include <gtest/gtest.h>

#include "formats/map/map.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/record_lengths.hpp"
#include "support/map_image_builder.hpp"

namespace {

using namespace kelbo::sim;
using kelbo::formats::Bytes;
using kelbo::formats::Map;
using kelbo::formats::MapPool;
using kelbo::support::MapBlock;
using kelbo::support::MapImageBuilder;

// Serialises the map and parses the bytes again. A parse failure is recorded without stopping the
// test, and the empty Map returned makes the later comparisons fail instead of dereferencing an
// error.
Map reread(const Map& m) {
    auto parsed = Map::parse(m.to_bytes());
    EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().message());
    return parsed ? *parsed : Map{};
}

TEST(PoolSave, GrownPoolsWriteAndReadBack) {
    for (std::uint32_t version :
         {kelbo::formats::MAP_VERSION_2348, kelbo::formats::MAP_VERSION_233C}) {
        MapImageBuilder b(version, 2, 2);
        const auto link_len = static_cast<std::uint32_t>(sim_record_len(MapPool::Pool58));
        b.record_size(MapPool::Pool58, link_len).record(MapPool::Pool58, 1, Bytes(link_len, 1));
        // Slot 0 is never handed out and slot 1 is taken, so the first link allocation has to grow
        // the pool, from 2 slots to 2 + 5 = 7.
        b.section(MapPool::Pool58).slots = 2;
        b.section(MapPool::Pool58).grow_step = 5;
        b.link(MapPool::Pool58, {1});
        b.slots(MapPool::Pool80, 0);  // no slots at all
        b.record(MapPool::Stations, 1);
        b.section(MapPool::Stations).slots = 2;
        // The offset comes from a first build of the same image; the poke then applies to the
        // build that is parsed.
        const std::size_t bitmap_at =
            b.build_image().range(MapBlock::pool(MapPool::Pool58)).begin + 36;
        // 0x01 marks only slot 0 free. Growth must set bits 2 to 6, or the new slots would look
        // used.
        b.poke_le<std::uint8_t>(MapBlock::file(), bitmap_at, 0x01);  // spare bits left clear
        auto parsed = Map::parse(b.build());
        ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
        Map m = *parsed;

        const auto link = pool_alloc(m, PoolKind::Link, Bytes{9}).value();
        EXPECT_EQ(link, 2u);
        // Six bytes too long: the record is cut to the pool's length, as the one-byte record above
        // is padded.
        EXPECT_EQ(pool_alloc(m, PoolKind::Link, Bytes(link_len + 6, 3)).value(), 3u);
        const auto p80 = pool_alloc(m, PoolKind::P80, Bytes{}).value();
        EXPECT_EQ(p80, 1u);
        const auto station = pool_alloc(m, PoolKind::Station, Bytes{1, 2, 3}).value();
        EXPECT_EQ(pool_get(kind_pool(m, PoolKind::Station), station)->size(),
                  pool_read_len(m, MapPool::Stations));
        // Frees the head of the chain, leaving 2 -> 3.
        pool_free(kind_pool(m, PoolKind::Link), 1);

        Map back = reread(m);
        for (MapPool p : {MapPool::Pool58, MapPool::Pool80, MapPool::Stations}) {
            EXPECT_EQ(back.pool(p), m.pool(p)) << static_cast<int>(p) << " " << version;
        }
        EXPECT_EQ(back.pool(MapPool::Pool58).order, (std::vector<std::uint64_t>{2, 3}));
        // Slot 6 was added by growth but never allocated, so its filler link must survive the
        // round trip.
        EXPECT_EQ(back.pool(MapPool::Pool58).next[6], 0xF00D);
    }
}

}  // namespace
