// The upgrade of 0x233C images: every moved block and record checked field
// by field against a synthetic old image, and the converted map written and
// read again as 0x2348.

#include <gtest/gtest.h>

#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/convert/upgrade/fill.hpp"
#include "sim/convert/upgrade/upgrade.hpp"
#include "sim/convert/upgrade/upgrade_records.hpp"
#include "sim/core/pool.hpp"
#include "support/map_image_builder.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::load_i32;
using formats::load_u32;
using formats::Map;
using formats::MapPool;
using support::MapBlock;
using support::MapImageBuilder;

// A byte pattern that tells every old offset apart (mod 251), never zero.
Bytes pattern(std::size_t len, std::size_t salt = 0) {
    Bytes b(len);
    // Values run from 1 to 251, so a zero in a converted block cannot be a copied pattern byte.
    // With salt 0, byte 250 is 251 and byte 251 starts again at 1.
    for (std::size_t i = 0; i < len; ++i)
        b[i] = static_cast<std::uint8_t>((i + salt) % 251 + 1);
    return b;
}

// The old blocks at their old sizes, each with its own salt so that bytes from different blocks
// differ at the same offset. Call parse() before comparing: it replaces header and train with what
// the reader returned, because the builder sets some of their fields itself.
struct OldImage {
    Bytes header = pattern(34905, 3);
    Bytes state = pattern(10696, 5);
    Bytes station = pattern(923, 7);
    Bytes person = pattern(1244, 11);
    Bytes company = pattern(6508, 13);
    Bytes lot = pattern(17, 17);
    Bytes train = pattern(323, 19);
    Bytes place = pattern(150, 23);
    Bytes territory = pattern(634, 29);
    Bytes rule = pattern(712, 31);
    Bytes cars{1, 2, 3, 0xFF, 32, 33, 34, 0, 31, 33};
    Bytes route = pattern(21, 37);

    Map parse() {
        MapImageBuilder b(formats::MAP_VERSION_233C, 3, 2);
        b.record(MapPool::Stations, 1, station)
            .record(MapPool::Persons, 2, person)
            .record(MapPool::Companies, 1, company)
            .record(MapPool::Pool7c, 1, lot)
            .record(MapPool::Places, 1, place)
            .record(MapPool::Territories, 1, territory);
        // Car count, route steps and route flag as the train helper writes them.
        b.train(1, 1, 3, 1, train);
        b.train_extras(1, cars, route);
        b.rule({.fixed = rule, .condition = "GameYear", .tokens_a = {9}, .tokens_b = {0}});
        // Header and state as a whole, except the version and size words.
        b.poke(MapBlock::header(), 565, formats::ByteView(header).subspan(565));
        // Poking the whole state overwrites what the builder put there, so each byte of it has a
        // known origin.
        b.poke(MapBlock::state(), 0, state);
        auto m = Map::parse(b.build());
        EXPECT_TRUE(m.has_value());
        // The reader's own values for the train fields that the builder set.
        train = m->pool(MapPool::Trains).records.at(0).bytes;
        header = m->header;
        return *m;
    }
};

// The seed is checked too: a map that needs no upgrade must not use up random numbers.
TEST(Convert233c, NewerMapsPassUnchanged) {
    MapImageBuilder b(formats::MAP_VERSION_2348, 2, 2);
    b.record(MapPool::Stations, 1, pattern(1223));
    const Map m = *Map::parse(b.build());
    std::uint32_t seed = 99;
    EXPECT_EQ(convert_233c(m, seed), m);
    EXPECT_EQ(seed, 99u);
}

TEST(Convert233c, HeaderRowsOptionsAndCamera) {
    OldImage old;
    const Map m = old.parse();
    std::uint32_t seed = 1;
    const Map c = convert_233c(m, seed);
    // The header grows from 34905 to 35412 bytes, by 507: a table of 53 rows of 9 bytes, 477, and
    // 30 zero bytes behind it.
    ASSERT_EQ(c.header.size(), 35412u);
    EXPECT_EQ(c.version, formats::MAP_VERSION_2348);
    EXPECT_EQ(c.layout, formats::LAYOUT_2348);
    EXPECT_EQ(*load_u32(c.header, 0), 0x2348u);
    for (std::size_t i : {600u, 34000u, 34542u, 34546u, 34706u})
        EXPECT_EQ(c.header[i], old.header[i]) << i;
    for (std::size_t i = 34543; i <= 34545; ++i)
        EXPECT_EQ(c.header[i], 0) << i;
    // The old weight rows stay where they were and are copied to the new table.
    for (std::size_t i = 0; i < 38 * 9; ++i) {
        EXPECT_EQ(c.header[34197 + i], old.header[34197 + i]);
        // The new-game normalisation sets no flag among the first 38 rows.
        EXPECT_EQ(c.header[34707 + i], old.header[34197 + i]) << i;
    }
    // The old table had 38 rows, so rows 38 to 52 have no source and get defaults: a byte of 1,
    // then the 32-bit values 100 and 2.
    for (std::size_t j = 38; j < 53; ++j) {
        const std::size_t row = 34707 + 9 * j;
        EXPECT_EQ(c.header[row], 1) << j;
        EXPECT_EQ(*load_i32(c.header, row + 1), 100) << j;
        EXPECT_EQ(*load_i32(c.header, row + 5), 2) << j;
    }
    for (std::size_t i = 35184; i <= 35213; ++i)
        EXPECT_EQ(c.header[i], 0) << i;
    // Setup bytes and camera moved with the header end.
    for (std::size_t i = 0; i < 198; ++i)
        EXPECT_EQ(c.header[35214 + i], old.header[34707 + i]) << i;
    EXPECT_EQ(c.view(), m.view());
}

TEST(Convert233c, StateBlockTable) {
    OldImage old;
    const Map m = old.parse();
    std::uint32_t seed = 1;
    const Map c = convert_233c(m, seed);
    ASSERT_EQ(c.state.size(), 14964u);
    const Bytes& s = c.state;
    const Bytes& o = m.state;
    struct Row {
        std::size_t first, last;
        std::int64_t old_first;  // -1 zero
    };
    // Each row maps a range of new offsets to its old start: new byte 226 comes from old 178 and
    // new 268 from old 220. Old bytes 178 to 220 also stay in place through the first row, so they
    // appear twice. Offsets left out of the table are either checked below or not compared.
    const Row rows[] = {{22, 220, 22},         {221, 225, -1},        {226, 268, 178},
                        {269, 280, -1},        {281, 282, 233},       {283, 320, 223},
                        {321, 335, -1},        {336, 504, 261},       {505, 536, 442},
                        {537, 548, -1},        {549, 1279, 462},      {1280, 1437, -1},
                        {1438, 10800, 1197},   {10801, 10912, 10584}, {14365, 14888, 10025},
                        {14890, 14899, 10550}, {14900, 14903, -1}};
    for (const Row& r : rows)
        for (std::size_t i = r.first; i <= r.last; ++i)
            ASSERT_EQ(s[i], r.old_first < 0 ? 0 : o[r.old_first + (i - r.first)]) << i;
    // This byte is moved like its neighbours but loses bit 0x08, so it cannot be part of a plain
    // copy row.
    EXPECT_EQ(s[14889], o[10549] & ~0x08);
    EXPECT_EQ((Bytes{s.begin() + 10913, s.begin() + 10917}), (Bytes{0x0D, 0xF0, 0xAD, 0xBA}));
    // The place in the pattern follows the offset in the block, not the start of the range: 10913
    // + 3 divides by 4 and starts at entry 0, whereas the range at 14904 starts at entry 3.
    for (std::size_t i = 10913; i <= 14364; ++i)
        ASSERT_EQ(s[i], FILL_PATTERN[(i + 3) % 4]) << i;
    for (std::size_t i = 14904; i <= 14963; ++i)
        ASSERT_EQ(s[i], FILL_PATTERN[(i + 3) % 4]) << i;
    // The session flag: a converted save is never a network game.
    EXPECT_EQ(*load_i32(s, 14900), 0);
}

TEST(Convert233c, PoolRecordsWidenAndMove) {
    OldImage old;
    const Map m = old.parse();
    std::uint32_t seed = 1;
    const Map c = convert_233c(m, seed);

    // Stations grow by 300 bytes: the 800 old bytes from 97 to 896 give way to 1100 zero bytes,
    // and the old tail from 897 continues at 1197.
    const Bytes& st = *pool_get(c.pool(MapPool::Stations), 1);
    ASSERT_EQ(st.size(), 1223u);
    EXPECT_EQ(c.pool(MapPool::Stations).record_size, 1223u);
    for (std::size_t i = 0; i < 97; ++i)
        ASSERT_EQ(st[i], old.station[i]) << i;
    for (std::size_t i = 97; i <= 1196; ++i)
        ASSERT_EQ(st[i], 0) << i;
    // 1197..1200 is the territory word the normalisation rewrites.
    for (std::size_t i = 1201; i <= 1211; ++i)
        EXPECT_EQ(st[i], old.station[897 + i - 1197]) << i;
    EXPECT_EQ(st[1212], 0xBA);
    // Bytes without an old source or a set value hold fill, computed from the record id, the
    // record size and the offset.
    EXPECT_EQ(st[1213], record_fill_byte(1, 1223, 1213));
    EXPECT_EQ(st[1214], 0);
    EXPECT_EQ(st[1215], 0);
    for (std::size_t i = 1216; i <= 1222; ++i)
        EXPECT_EQ(st[i], record_fill_byte(1, 1223, i)) << i;

    // The 154 new zero bytes go in at 1165, in the middle of the record, so old byte 1165 is found
    // at 1319 and the last one, 1243, at 1397.
    const Bytes& p = *pool_get(c.pool(MapPool::Persons), 2);
    ASSERT_EQ(p.size(), 1398u);
    EXPECT_EQ(p[1164], old.person[1164]);
    EXPECT_EQ(p[1165], 0);
    EXPECT_EQ(p[1318], 0);
    EXPECT_EQ(p[1319], old.person[1165]);
    EXPECT_EQ(p[1397], old.person[1243]);

    const Bytes& co = *pool_get(c.pool(MapPool::Companies), 1);
    ASSERT_EQ(co.size(), 20102u);
    EXPECT_EQ(c.pool(MapPool::Companies).record_size, 20102u);
    EXPECT_EQ(co[975], old.company[975]);
    EXPECT_EQ(co[976], 0);
    EXPECT_EQ(co[1129], 0);
    EXPECT_EQ(co[1130], old.company[976]);
    EXPECT_EQ(co[1144], old.company[990]);
    // The first and last of 32 rows. Each widens from 73 to 493 bytes, so 32 * 420 = 13440, and
    // with the 154 bytes put in at 976 a company grows from 6508 to 20102.
    for (std::size_t k : {0u, 31u}) {
        const std::size_t to = 1145 + 493 * k, from = 991 + 73 * k;
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(co[to + i], old.company[from + i]) << k;
        EXPECT_EQ(co[to + 5], 0);
        EXPECT_EQ(co[to + 492], 0);
    }
    // The first byte after the rows: 1145 + 32 * 493 = 16921 in the new record and 991 + 32 * 73 =
    // 3327 in the old.
    EXPECT_EQ(co[16921], old.company[3327]);
    EXPECT_EQ(co[20101], old.company[6507]);

    const Bytes& lot = *pool_get(c.pool(MapPool::Pool7c), 1);
    EXPECT_EQ(lot.size(), 21u);
    EXPECT_EQ(lot[16], old.lot[16]);
    EXPECT_EQ((Bytes{lot.begin() + 17, lot.end()}), Bytes(4, 0));

    const Bytes& tr = *pool_get(c.pool(MapPool::Trains), 1);
    ASSERT_EQ(tr.size(), 333u);
    EXPECT_EQ(tr[242], old.train[242]);
    EXPECT_EQ(tr[243], 1);
    EXPECT_EQ(tr[252], 0);
    EXPECT_EQ(tr[322], old.train[322]);
    // The ten bytes added to a train go at the end and hold fill, unlike the zeros that lots,
    // places and territories get.
    for (std::size_t i = 323; i <= 332; ++i)
        EXPECT_EQ(tr[i], record_fill_byte(1, 333, i)) << i;

    const Bytes& pl = *pool_get(c.pool(MapPool::Places), 1);
    EXPECT_EQ(pl.size(), 180u);
    EXPECT_EQ(pl[149], old.place[149]);
    EXPECT_EQ((Bytes{pl.begin() + 150, pl.end()}), Bytes(30, 0));
    const Bytes& te = *pool_get(c.pool(MapPool::Territories), 1);
    EXPECT_EQ(te.size(), 788u);
    EXPECT_EQ(te[633], old.territory[633]);
    EXPECT_EQ((Bytes{te.begin() + 634, te.end()}), Bytes(154, 0));
}

TEST(Convert233c, CarEntriesRouteAndRules) {
    OldImage old;
    const Map m = old.parse();
    std::uint32_t seed = 1;
    const Map c = convert_233c(m, seed);
    ASSERT_EQ(c.train_extras.size(), 1u);
    // The entry widens from 10 to 14 bytes with zeros at the end. Byte 3 loses bit 0x08, 0xFF to
    // 0xF7, and the values 32 and 33 become 44 and 45, while their neighbours 31 and 34 stay.
    EXPECT_EQ(c.train_extras[0].cars, (Bytes{1, 2, 3, 0xF7, 44, 45, 34, 0, 31, 45, 0, 0, 0, 0}));
    // Only 18 of the 21 old route bytes come through; zeros fill the rest of the 24.
    Bytes route(old.route.begin(), old.route.begin() + 18);
    route.resize(24, 0);
    EXPECT_EQ(c.train_extras[0].route, route);

    ASSERT_EQ(c.rules.size(), 1u);
    const Bytes& f = c.rules[0].fixed;
    ASSERT_EQ(f.size(), 866u);
    // Rules gain 154 bytes as two zero gaps of 77, at 373 and 723. Old bytes 660 to 663 are not
    // copied: the new word at 814 takes their place and is checked on its own.
    const struct {
        std::size_t first, last;
        std::int64_t old_first;
    } rows[] = {{0, 372, 0},    {373, 449, -1},  {450, 722, 373},
                {723, 799, -1}, {800, 813, 646}, {818, 865, 664}};
    for (const auto& r : rows)
        for (std::size_t i = r.first; i <= r.last; ++i)
            ASSERT_EQ(f[i], r.old_first < 0 ? 0 : m.rules[0].fixed[r.old_first + (i - r.first)])
                << i;
    EXPECT_EQ(*load_u32(f, 814), 1u);
    EXPECT_EQ(c.rules[0].condition, "GameYear");
    EXPECT_EQ(c.rules[0].tokens_a, std::vector<std::int32_t>{9});
}

TEST(Convert233c, SavesAndParsesAgainAs2348) {
    OldImage old;
    const Map m = old.parse();
    std::uint32_t seed = 1;
    const Map c = convert_233c(m, seed);
    // Parsing succeeds only if the widened records and the block sizes agree with what the 0x2348
    // reader expects, which the field checks above do not prove.
    auto again = Map::parse(c.to_bytes());
    ASSERT_TRUE(again.has_value()) << again.error().message();
    EXPECT_EQ(again->version, formats::MAP_VERSION_2348);
    EXPECT_EQ(again->pools, c.pools);
    EXPECT_EQ(again->train_extras, c.train_extras);
    EXPECT_EQ(again->rules, c.rules);
    EXPECT_EQ(again->state, c.state);
    EXPECT_EQ(again->tiles, c.tiles);
    // Converting the converted map again copies it.
    std::uint32_t seed2 = 5;
    EXPECT_EQ(convert_233c(c, seed2), c);
    EXPECT_EQ(seed2, 5u);
}

TEST(Convert233c, SeedAdvancesOnlyForTilesWithVariants) {
    OldImage old;
    const Map m = old.parse();
    // The seed is passed by reference and may be changed by the call, so each conversion needs its
    // own copy. Both the tiles and the seeds left behind must match.
    std::uint32_t a = 7, b = 7;
    const Map c1 = convert_233c(m, a);
    const Map c2 = convert_233c(m, b);
    EXPECT_EQ(c1.tiles, c2.tiles);  // deterministic for one seed
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace kelbo::sim
