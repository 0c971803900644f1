// The post-load passes and the new-game normalisation on small in-memory
// maps: trailer option bits, roster summary, station and industry
// territories, field repairs, the scenario fixes and rule conditions.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "formats/map/map.hpp"
#include "sim/convert/normalize.hpp"
#include "sim/convert/rule_condition.hpp"
#include "sim/convert/save_roster.hpp"
#include "sim/convert/scenario_fixes.hpp"
#include "sim/convert/sim_post.hpp"
#include "sim/convert/trailer_options.hpp"
#include "sim/core/pool.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/world/world.hpp"
#include "support/data_image_builder.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::load_i32;
using formats::load_u32;
using formats::Map;
using formats::MapPool;
using formats::store_le;

// Builds a map in memory with zeroed blocks, sized so that the fixed offsets these tests write to
// exist. Elevation has one row and one column more than the tiles: the default 4 x 3 map has 12
// tiles and 20 elevation entries.
Map blank_map(std::uint32_t w = 4, std::uint32_t h = 3) {
    Map m;
    m.version = formats::MAP_VERSION_2348;
    m.layout = formats::LAYOUT_2348;
    m.width = w;
    m.height = h;
    m.tiles.resize(std::size_t{w} * h);
    m.elevation.resize(std::size_t{w + 1} * (h + 1));
    m.header.resize(35412);
    m.state.resize(14964);
    m.trailer.resize(formats::TRAILER_LEN);
    // Record sizes by pool index. Tests write at raw offsets, so each size must cover the highest
    // one used: a person write at 1357 ends at 1361, which needs the 1398-byte entry.
    const std::array<std::uint64_t, formats::POOL_COUNT> sizes{
        7, 1223, 1398, 64, 64, 160, 32, 14, 21, 32, 40, 333, 180, 788, 7};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        m.pools[i].record_size = sizes[i];
        m.pools[i].grow_step = 8;
    }
    return m;
}

// Allocates a record from an empty byte block and returns its id. Callers write at high offsets
// straight afterwards, so they count on the record having the pool's full record size.
std::uint64_t add(Map& m, MapPool pool) {
    return *pool_alloc(m, pool, Bytes{});
}
// The id must name a live record, because the lookup result is dereferenced directly. Tests look
// the record up again for each access instead of holding the reference across later allocations.
Bytes& pool_rec(Map& m, MapPool pool, std::uint64_t id) {
    return *pool_get_mut(m.pool(pool), id);
}

// One trailer byte, at 50, is spread over header byte 34543 and the seven state bytes from 14474.
// The last state byte follows the low three bits: 0x47 gives 7, 0x08 gives 0 and 0x31 gives 1.
TEST(TrailerOptions, BitsSpreadOverHeaderAndState) {
    const struct {
        std::uint8_t o;
        std::uint8_t header_34543;
        std::array<std::uint8_t, 7> state;
    } cases[] = {
        {0x47, 1, {0, 0, 0, 0, 1, 0, 7}},
        {0x08, 0, {0, 0, 1, 1, 0, 1, 0}},
        {0x31, 0, {1, 1, 1, 1, 0, 0, 1}},
    };
    // A fresh map for each case keeps bits written by the previous one from satisfying the next.
    for (const auto& c : cases) {
        Map m = blank_map();
        m.trailer[50] = c.o;
        sim_apply_trailer_options(m);
        EXPECT_EQ(m.header[34543], c.header_34543) << int(c.o);
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(m.state[14474 + i], c.state[i]) << int(c.o) << " " << i;
    }
    // Without bit 0x40 the header byte keeps what it had.
    Map m = blank_map();
    // The trailer byte is 0 here, so a pass that stored the bit's value instead of setting the
    // byte only when the bit is on would turn this 1 into 0.
    m.header[34543] = 1;
    sim_apply_trailer_options(m);
    EXPECT_EQ(m.header[34543], 1);
}

// The save summary is derived from the person list in the state block: a count at 653, then 16-bit
// ids from 657. A non-zero word at 290 in the person record makes that person count as human.
TEST(SaveRoster, CountsHumansAndClearsComputerPersons) {
    Map m = blank_map();
    const auto human = add(m, MapPool::Persons);
    const auto ai1 = add(m, MapPool::Persons);
    const auto ai2 = add(m, MapPool::Persons);
    store_le<std::uint32_t>(pool_rec(m, MapPool::Persons, human), 290, 1);
    // Everyone starts with the same value at 1357, so the checks below show whose was cleared and
    // whose was kept.
    for (auto id : {human, ai1, ai2})
        store_le<std::uint32_t>(pool_rec(m, MapPool::Persons, id), 1357, 77);
    store_le<std::uint32_t>(m.state, 653, 4);
    const std::uint16_t ids[] = {static_cast<std::uint16_t>(human), 40,
                                 static_cast<std::uint16_t>(ai1), static_cast<std::uint16_t>(ai2)};
    for (std::size_t i = 0; i < 4; ++i)
        store_le<std::uint16_t>(m.state, 657 + 2 * i, ids[i]);
    // Id 40 has no record: it is skipped but the count stays 4.
    m.header[34556] = 3;
    // A non-zero start value makes the reset of this byte to 0 visible.
    m.header[34557] = 9;
    World::to_save_roster(m);
    // Six words from 336: the roster count twice, the humans twice, then the remainder twice. The
    // remainder is 4 - 1 = 3, so it includes id 40 although that id has no record.
    const std::int32_t want[] = {4, 4, 1, 1, 3, 3};
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(*load_i32(m.header, 336 + 4 * k), want[k]) << k;
    EXPECT_EQ(*load_u32(pool_rec(m, MapPool::Persons, human), 1357), 77u);
    EXPECT_EQ(*load_u32(pool_rec(m, MapPool::Persons, ai1), 1357), 0u);
    EXPECT_EQ(*load_u32(pool_rec(m, MapPool::Persons, ai2), 1357), 0u);
    EXPECT_EQ(*formats::load_u16(m.header, 561), 4);
    EXPECT_EQ(*formats::load_u16(m.header, 563), 3);
    EXPECT_EQ(m.header[34555], 1);
    EXPECT_EQ(m.header[34557], 0);

    // A person the computer plays for a network player who left (its
    // controlling net id still that player's) keeps the player's identity.
    Map net = blank_map();
    // The three persons differ in the words at 290 and 294: `held` has 1 and 1, `released` has 0
    // and 2, `computer` has 0 and -1. A positive word at 294 saves the identity of `released` even
    // though it no longer counts as human.
    const auto held = add(net, MapPool::Persons);
    const auto released = add(net, MapPool::Persons);
    const auto computer = add(net, MapPool::Persons);
    store_le<std::uint32_t>(pool_rec(net, MapPool::Persons, held), 290, 1);
    store_le<std::int32_t>(pool_rec(net, MapPool::Persons, held), 294, 1);
    store_le<std::int32_t>(pool_rec(net, MapPool::Persons, released), 294, 2);
    store_le<std::int32_t>(pool_rec(net, MapPool::Persons, computer), 294, -1);
    store_le<std::uint32_t>(net.state, 653, 3);
    // Identities 5, 6 and 7 differ per person, so a value kept on the wrong record would show.
    for (std::size_t i = 0; i < 3; ++i) {
        const auto id = static_cast<std::uint16_t>(std::array{held, released, computer}[i]);
        store_le<std::uint16_t>(net.state, 657 + 2 * i, id);
        store_le<std::uint32_t>(pool_rec(net, MapPool::Persons, id), 1357, 5 + i);
    }
    World::to_save_roster(net);
    EXPECT_EQ(*load_u32(pool_rec(net, MapPool::Persons, held), 1357), 5u);
    EXPECT_EQ(*load_u32(pool_rec(net, MapPool::Persons, released), 1357), 6u);
    EXPECT_EQ(*load_u32(pool_rec(net, MapPool::Persons, computer), 1357), 0u);

    // An empty roster writes -1 as its last word; an old map gets no header words.
    Map empty = blank_map();
    // The last of the six words sits at 336 + 4 * 5 = 356.
    World::to_save_roster(empty);
    EXPECT_EQ(*load_i32(empty.header, 356), -1);
    Map old = blank_map();
    old.version = formats::MAP_VERSION_233C;
    // The count of 2 would give a non-zero first word if the summary were written for this version
    // too.
    store_le<std::uint32_t>(old.state, 653, 2);
    World::to_save_roster(old);
    EXPECT_EQ(*load_i32(old.header, 336), 0);
}

// Whatever the count word says, the save walks and counts at most the 32
// ids of the person list, and a negative count is an empty roster.
TEST(SaveRoster, TheCountIsHeldToThePersonList) {
    // `count` is the raw word stored at 653, `words` the six header words expected from 336, and
    // `computer_cleared` tells whether the walk got as far as the computer person in slot 1.
    struct Case {
        std::int32_t count;
        std::array<std::int32_t, 6> words;
        bool computer_cleared;
    };
    // In every row the last word is the first minus the third. An empty roster still has 1 as its
    // third word, hence 0 - 1 = -1, and a count of 33 is cut to 32, which gives 32 - 1 = 31.
    const Case cases[] = {
        {INT32_MIN, {0, 0, 1, 0, 0, -1}, false}, {-1, {0, 0, 1, 0, 0, -1}, false},
        {0, {0, 0, 1, 0, 0, -1}, false},         {1, {1, 1, 1, 1, 0, 0}, false},
        {2, {2, 2, 1, 1, 1, 1}, true},           {33, {32, 32, 1, 1, 31, 31}, true},
        {1000000, {32, 32, 1, 1, 31, 31}, true}, {INT32_MAX, {32, 32, 1, 1, 31, 31}, true},
    };
    for (const Case& c : cases) {
        Map m = blank_map();
        const auto human = add(m, MapPool::Persons);
        const auto computer = add(m, MapPool::Persons);
        const auto beyond = add(m, MapPool::Persons);
        // `beyond` is marked human as well, so a walk that read a 33rd id would report two humans
        // instead of one.
        for (auto id : {human, beyond})
            store_le<std::uint32_t>(pool_rec(m, MapPool::Persons, id), 290, 1);
        for (auto id : {human, computer})
            store_le<std::uint32_t>(pool_rec(m, MapPool::Persons, id), 1357, 77);
        store_le<std::uint16_t>(m.state, 657, static_cast<std::uint16_t>(human));
        store_le<std::uint16_t>(m.state, 659, static_cast<std::uint16_t>(computer));
        // The word after the 32 ids would name another human.
        store_le<std::uint16_t>(m.state, 657 + 2 * 32, static_cast<std::uint16_t>(beyond));
        // Slots 2 to 31 keep id 0. They add to the count but not to the humans, which is why a
        // full list gives 1 human and 31 others.
        store_le<std::int32_t>(m.state, 653, c.count);
        World::to_save_roster(m);
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ(*load_i32(m.header, 336 + 4 * k), c.words[k]) << c.count << " word " << k;
        // The computer person is in the second slot, so the identity goes only when the held count
        // is at least 2; with a count of 1 or less the 77 must survive.
        EXPECT_EQ(*load_u32(pool_rec(m, MapPool::Persons, computer), 1357),
                  c.computer_cleared ? 0u : 77u)
            << c.count;
        EXPECT_EQ(*load_u32(pool_rec(m, MapPool::Persons, human), 1357), 77u) << c.count;
    }
}

// Territory numbers come from byte 9 of a tile, and tiles are stored row by row, so (2, 1) on a
// map 4 wide is index 1 * 4 + 2 = 6. Stations, and objects through their own position or their
// station, must end up with the number of the tile they stand on.
TEST(NormalizeNewGame, TerritoriesOptionsAndFlags) {
    Map m = blank_map();
    m.tiles[1 * 4 + 2].bytes[9] = 5;  // (2, 1)
    // Tile 0 gets a territory of its own so that a position wrongly clamped or defaulted to (0, 0)
    // yields 3 and not the expected value.
    m.tiles[0].bytes[9] = 3;
    // The filler 0x11 differs from each value the pass writes here, 0 and 127, so untouched bytes
    // can be told from written ones.
    for (std::size_t i = 34567; i < 34567 + 128; ++i)
        m.header[i] = 0x11;
    const auto inside = add(m, MapPool::Stations);
    const auto outside = add(m, MapPool::Stations);
    // Stations keep x at 10 and y at 14. `inside` stands on (2, 1); `outside` is at (1, 3), one
    // row below a map of height 3, and its old territory 9 must become 0.
    store_le<std::uint32_t>(pool_rec(m, MapPool::Stations, inside), 10, 2);
    store_le<std::uint32_t>(pool_rec(m, MapPool::Stations, inside), 14, 1);
    store_le<std::uint32_t>(pool_rec(m, MapPool::Stations, outside), 10, 1);
    store_le<std::uint32_t>(pool_rec(m, MapPool::Stations, outside), 14, 3);
    store_le<std::uint32_t>(pool_rec(m, MapPool::Stations, outside), 1197, 9);
    // Industries: one on (2, 1), one at x = -1, two attached to the stations.
    const auto placed = add(m, MapPool::Objects);
    const auto negative = add(m, MapPool::Objects);
    const auto attached_in = add(m, MapPool::Objects);
    const auto attached_out = add(m, MapPool::Objects);
    // Both unattached objects have 4 in byte 7 and keep their position as signed 16-bit words at
    // 34 and 36. The 123 at 66 is there to be cleared.
    for (auto id : {placed, negative}) {
        pool_rec(m, MapPool::Objects, id)[7] = 4;
        store_le<std::uint32_t>(pool_rec(m, MapPool::Objects, id), 66, 123);
    }
    store_le<std::int16_t>(pool_rec(m, MapPool::Objects, placed), 34, 2);
    store_le<std::int16_t>(pool_rec(m, MapPool::Objects, placed), 36, 1);
    // The y of this object stays 0, so treating x = -1 as 0 would pick up territory 3 from the
    // first tile; the expected result is 0.
    store_le<std::int16_t>(pool_rec(m, MapPool::Objects, negative), 34, -1);
    store_le<std::uint16_t>(pool_rec(m, MapPool::Objects, attached_in), 8,
                            static_cast<std::uint16_t>(inside));
    // Attached objects hold their station's id at 8 and have no position set. Their own (0, 0)
    // would give 3, so the expected 5 and 0 can come only through the station.
    store_le<std::uint16_t>(pool_rec(m, MapPool::Objects, attached_out), 8,
                            static_cast<std::uint16_t>(outside));
    const auto train = add(m, MapPool::Trains);
    store_le<std::uint32_t>(pool_rec(m, MapPool::Trains, train), 171, 5);

    map_normalize_new_game(m);
    for (std::size_t at : {35148u, 35157u, 35166u, 35175u})
        EXPECT_EQ(m.header[at], 1);
    // The 128 filled bytes are four entries of 32, and this is the third. Within it byte 17
    // becomes 127, bytes 18 to 27 become 0, and the rest keep the filler.
    const std::size_t entry2 = 34567 + 64;
    for (std::size_t i = 0; i < 32; ++i) {
        const std::uint8_t want = i == 17 ? 127 : (i >= 18 && i <= 27) ? 0 : 0x11;
        EXPECT_EQ(m.header[entry2 + i], want) << i;
    }
    EXPECT_EQ(*load_u32(pool_rec(m, MapPool::Stations, inside), 1197), 5u);
    EXPECT_EQ(*load_u32(pool_rec(m, MapPool::Stations, outside), 1197), 0u);
    EXPECT_EQ(pool_rec(m, MapPool::Objects, placed)[157], 5);
    EXPECT_EQ(pool_rec(m, MapPool::Objects, negative)[157], 0);
    EXPECT_EQ(pool_rec(m, MapPool::Objects, attached_in)[157], 5);
    EXPECT_EQ(pool_rec(m, MapPool::Objects, attached_out)[157], 0);
    EXPECT_EQ(*load_u32(pool_rec(m, MapPool::Objects, placed), 66), 0u);
    EXPECT_EQ(*load_u32(pool_rec(m, MapPool::Trains, train), 171), 0u);
}

// Covers independent repairs made by one call: default state words, territory bytes, header years,
// tile marks and the copy of the first car. The second map carries all the inputs at once, so the
// repairs must not disturb one another.
TEST(ConvertSimPost, StateWordsTerritoriesYearsMarksAndFirstCar) {
    const formats::DataImage image;
    {
        // With the state words from 14486 to 14498 all zero, the pass fills in 9999, 9999, -1 and
        // -1.
        Map m = blank_map();
        convert_sim_post(m, image);
        EXPECT_EQ(*load_i32(m.state, 14486), 9999);
        EXPECT_EQ(*load_i32(m.state, 14490), 9999);
        EXPECT_EQ(*load_i32(m.state, 14494), -1);
        EXPECT_EQ(*load_i32(m.state, 14498), -1);
    }
    Map m = blank_map();
    // One non-zero word in that group is enough to stop the defaults: 14494 stays 5 and 14486
    // stays 0 instead of becoming 9999.
    store_le<std::int32_t>(m.state, 14494, 5);
    // Territories: t = 3 records.
    const auto t1 = add(m, MapPool::Territories);
    const auto t2 = add(m, MapPool::Territories);
    const auto t3 = add(m, MapPool::Territories);
    // Byte 42 must be below the number of territory records, here 3. So 7 and 3 are replaced by 1,
    // while 2 is kept.
    pool_rec(m, MapPool::Territories, t1)[36] = 1;
    pool_rec(m, MapPool::Territories, t1)[42] = 7;
    pool_rec(m, MapPool::Territories, t2)[42] = 2;
    pool_rec(m, MapPool::Territories, t3)[42] = 3;  // equals the count
    // The second year is kept because 1849 is not later than the first year, 1850. The third,
    // 2101, is cleared, while the 1900 used further down survives.
    store_le<std::int32_t>(m.header, 34185, 1850);
    store_le<std::int32_t>(m.header, 34189, 1849);
    store_le<std::int32_t>(m.header, 34193, 2101);
    // A kind-4 object with a ref on (1, 0), one with ref 0 on (2, 0); a stale
    // mark on (3, 0).
    tile_add_object(m, 1, 0, OBJECT_CREATED, 9);
    tile_add_object(m, 2, 0, OBJECT_CREATED, 0);
    // Bit 0x02 of byte 6 is worked out afresh from the objects, so a mark with no object behind it
    // must be removed as well as new marks set.
    m.tiles[3].bytes[6] = 0x02;
    // The first train and its first car entry.
    const auto train = add(m, MapPool::Trains);
    // The 28 car bytes make two entries of 14. They are numbered 1 to 28, so copying the wrong
    // entry or starting at the wrong byte changes the result.
    pool_rec(m, MapPool::Trains, train)[59] = 2;
    Bytes cars(28);
    for (std::size_t i = 0; i < cars.size(); ++i)
        cars[i] = static_cast<std::uint8_t>(i + 1);
    m.train_extras.push_back({cars, {}, train});

    convert_sim_post(m, image);
    EXPECT_EQ(*load_i32(m.state, 14486), 0);
    EXPECT_EQ(*load_i32(m.state, 14494), 5);
    EXPECT_EQ(pool_rec(m, MapPool::Territories, t1)[42], 1);
    EXPECT_EQ(pool_rec(m, MapPool::Territories, t2)[42], 2);
    EXPECT_EQ(pool_rec(m, MapPool::Territories, t3)[42], 1);
    EXPECT_EQ(*load_i32(m.header, 34189), 1849);
    EXPECT_EQ(*load_i32(m.header, 34193), 0);
    EXPECT_EQ(m.tiles[1].bytes[6] & 0x02, 0x02);
    EXPECT_EQ(m.tiles[2].bytes[6] & 0x02, 0);
    EXPECT_EQ(m.tiles[3].bytes[6] & 0x02, 0);
    // Exactly 14 bytes are compared, state 14886 up to but not including 14900, against the first
    // car entry.
    EXPECT_EQ((Bytes{m.state.begin() + 14886, m.state.begin() + 14900}),
              (Bytes{cars.begin(), cars.begin() + 14}));

    // A later year b is cleared.
    Map later = blank_map();
    store_le<std::int32_t>(later.header, 34185, 1850);
    store_le<std::int32_t>(later.header, 34189, 1851);
    store_le<std::int32_t>(later.header, 34193, 1900);
    convert_sim_post(later, image);
    EXPECT_EQ(*load_i32(later.header, 34189), 0);
    EXPECT_EQ(*load_i32(later.header, 34193), 1900);
}

// An empty rule with a zeroed fixed part, long enough for the highest word the tests use, at 804.
formats::Rule rule_block() {
    formats::Rule r;
    r.fixed.resize(866);
    return r;
}

// Rule numbers are 1-based here: 2 addresses `rules[1]`. Setting a condition stores the text, a
// zero-terminated copy, two parallel token lists, the token count at 4 and the scope words.
TEST(RuleSetCondition, TokensScopeWordsAndText) {
    std::vector<formats::Rule> rules{rule_block(), rule_block()};
    // Set beforehand to find out which scope words a new text resets: the word at 804 must survive
    // although this text does not mention a territory.
    store_le<std::uint32_t>(rules[1].fixed, 44, 1);
    store_le<std::uint32_t>(rules[1].fixed, 804, 1);
    rule_set_condition(rules, 2, "CompanyCash > 1000 AND PlayerId = 2");
    const Bytes& f = rules[1].fixed;
    EXPECT_EQ(*load_u32(f, 4), 7u);
    EXPECT_EQ(*load_u32(f, 36), 1u);
    EXPECT_EQ(*load_u32(f, 44), 1u);
    EXPECT_EQ(*load_u32(f, 40), 1u);
    EXPECT_EQ(*load_u32(f, 48), 1u);
    EXPECT_EQ(*load_u32(f, 800), 0u);
    EXPECT_EQ(*load_u32(f, 804), 1u);  // never cleared here
    EXPECT_EQ(rules[1].condition, "CompanyCash > 1000 AND PlayerId = 2");
    // The first raw blob is the text plus a closing zero byte, so the 35 characters give 36 bytes.
    EXPECT_EQ(rules[1].raw_blobs[0].back(), 0);
    EXPECT_EQ(rules[1].raw_blobs[0].size(), rules[1].condition.size() + 1);
    // The two lists run in step, one entry per token. Both number literals have code 90 in the
    // first list, and their values 1000 and 2 stand at the same positions, 2 and 6, in the second.
    EXPECT_EQ(rules[1].tokens_a, (std::vector<std::int32_t>{23, 78, 90, 84, 59, 80, 90}));
    EXPECT_EQ(rules[1].tokens_b, (std::vector<std::int32_t>{0, 0, 1000, 0, 0, 0, 2}));

    // Number 0, past the end, and an untokenizable text change nothing.
    const auto before = rules;
    rule_set_condition(rules, 0, "True");
    rule_set_condition(rules, 3, "True");
    // Rule 1 exists, so only the text can be refused. Tokenizing therefore has to succeed before
    // anything in the rule is written.
    rule_set_condition(rules, 1, "NoSuchWord > 1");
    EXPECT_EQ(rules, before);
}

// Puts each text at its classic address of the data image.
formats::DataImage image_with_texts(
    std::initializer_list<std::pair<std::uint32_t, std::string_view>> texts) {
    // No terminator is stored after a text: bytes the builder was not given read as zero. Texts
    // must therefore be placed with a gap between them, such as the 40 bytes from 0x5598BC to
    // 0x5598E4.
    test::DataImageBuilder b;
    for (const auto& [va, text] : texts)
        b.set_bytes(va, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return b.image();
}

// Runs the fixes on `fit`, which meets every test of its case, then on one
// copy per breaker, each failing one test: such a copy must stay as it was.
template <typename Breakers>
void expect_breakers_leave_alone(const Map& fit, const formats::DataImage& image,
                                 const Breakers& breakers) {
    for (const auto& [what, breaker] : breakers) {
        // Every breaker starts from its own copy, so failures do not pile up and each condition is
        // tested alone.
        Map m = fit;
        breaker(m);
        // The snapshot is taken after the breaker ran, so the comparison sees just what the fixes
        // did. It proves something only if the fitting map itself gets changed, which the callers
        // check first.
        const Map before = m;
        scenario_fixes_apply(m, image);
        EXPECT_EQ(m, before) << what;
    }
}

using Breaker = void (*)(Map&);
// A plain function pointer suffices because the breakers capture nothing; `what` names the broken
// condition in a failure message.
struct NamedBreaker {
    const char* what;
    Breaker breaker;
};

// A map of the given size whose state block holds the roster counts and the
// year that a scenario case tests, with `rules` empty rules.
Map scenario_map(std::uint32_t w, std::uint32_t h, std::uint32_t players, std::uint32_t companies,
                 std::uint16_t year, std::size_t rules) {
    // Player count and company count are 32-bit words at 653 and 577 of the state block, the year
    // a 16-bit word at 16. Cases then set the rule bytes they need on top.
    Map m = blank_map(w, h);
    store_le<std::uint32_t>(m.state, 653, players);
    store_le<std::uint32_t>(m.state, 577, companies);
    store_le<std::uint16_t>(m.state, 16, year);
    m.rules.assign(rules, rule_block());
    return m;
}

// Sets the rule's scope word at 36 and its word at 60.
void scope_both(formats::Rule& r) {
    store_le<std::uint32_t>(r.fixed, 36, 1);
    store_le<std::uint32_t>(r.fixed, 60, 1);
}

// A map that meets every test of the 360 x 350 case.
Map map_360() {
    // The 18 rules make index 17, whose byte 195 is tested, the last one.
    Map m = scenario_map(360, 350, 1, 0, 1960, 18);
    scope_both(m.rules[1]);
    m.rules[17].fixed[195] = 20;
    return m;
}

TEST(ScenarioFixes, Case360SetsTheConditionOfRule1) {
    const formats::DataImage image = image_with_texts({{0x559A98, "CompanyCash > 5000"}});
    Map m = map_360();
    const Map before = m;
    scenario_fixes_apply(m, image);
    EXPECT_EQ(m.rules[1].condition, "CompanyCash > 5000");
    // The token count is 3: the name, the comparison and the number.
    EXPECT_EQ(*load_u32(m.rules[1].fixed, 4), 3u);
    EXPECT_EQ(*load_u32(m.rules[1].fixed, 44), 1u);
    EXPECT_EQ(m.rules[1].tokens_a.size(), 3u);
    // Whole rules are compared, so a stray write to any rule other than `rules[1]` is caught.
    for (std::size_t k = 0; k < m.rules.size(); ++k) {
        if (k == 1) continue;
        EXPECT_EQ(m.rules[k], before.rules[k]) << k;
    }

    // The company count plays no part in this case.
    Map any_companies = map_360();
    store_le<std::uint32_t>(any_companies.state, 577, 7);
    scenario_fixes_apply(any_companies, image);
    EXPECT_EQ(any_companies.rules[1].condition, "CompanyCash > 5000");

    // Each entry upsets a single condition, mostly by one unit. Cutting the list to 17 rules also
    // removes `rules[17]`, so the rule count must be checked before that rule is read.
    const NamedBreaker breakers[] = {
        {"width", [](Map& m) { m.width = 361; }},
        {"players", [](Map& m) { store_le<std::uint32_t>(m.state, 653, 2); }},
        {"year", [](Map& m) { store_le<std::uint16_t>(m.state, 16, 1961); }},
        {"rules", [](Map& m) { m.rules.resize(17); }},
        {"rule 1 word 36", [](Map& m) { store_le<std::uint32_t>(m.rules[1].fixed, 36, 0); }},
        {"rule 1 word 60", [](Map& m) { store_le<std::uint32_t>(m.rules[1].fixed, 60, 0); }},
        {"rule 17 byte 195", [](Map& m) { m.rules[17].fixed[195] = 21; }},
    };
    expect_breakers_leave_alone(map_360(), image, breakers);
}

// A map that meets every test of the 400 x 300 case; every rule starts with
// its word at 52 set.
Map map_400() {
    Map m = scenario_map(400, 300, 5, 0, 1860, 24);
    // With the word at 52 set everywhere, clearing it on the five changed rules is visible, and so
    // would be clearing it on any other.
    for (formats::Rule& r : m.rules)
        store_le<std::uint32_t>(r.fixed, 52, 1);
    m.rules[23].fixed[349] = 100;
    return m;
}

TEST(ScenarioFixes, Case400SetsFiveConditionsAndClearsTheirWord52) {
    // Pairs of rule index and text address. The position in this list gives the year in the text:
    // `rules[23]` is entry 0 and gets 1870, `rules[13]` is entry 4 and gets 1874.
    const std::pair<std::size_t, std::uint32_t> fixed[] = {
        {23, 0x5598BC}, {0, 0x5598E4}, {1, 0x559964}, {2, 0x5599E4}, {13, 0x559A1C}};
    const formats::DataImage image = image_with_texts({{0x5598BC, "GameYear > 1870"},
                                                       {0x5598E4, "GameYear > 1871"},
                                                       {0x559964, "GameYear > 1872"},
                                                       {0x5599E4, "GameYear > 1873"},
                                                       {0x559A1C, "GameYear > 1874"}});
    Map m = map_400();
    const Map before = m;
    scenario_fixes_apply(m, image);
    for (std::size_t k = 0; k < m.rules.size(); ++k) {
        std::string want;
        for (std::size_t i = 0; i < std::size(fixed); ++i)
            if (fixed[i].first == k) want = "GameYear > 187" + std::to_string(i);
        // A rule that is not in the list must be identical to its state before the call, including
        // its word at 52.
        if (want.empty()) {
            EXPECT_EQ(m.rules[k], before.rules[k]) << k;
            continue;
        }
        EXPECT_EQ(m.rules[k].condition, want) << k;
        EXPECT_EQ(*load_u32(m.rules[k].fixed, 4), 3u) << k;
        EXPECT_EQ(*load_u32(m.rules[k].fixed, 52), 0u) << k;
    }

    const NamedBreaker breakers[] = {
        {"height", [](Map& m) { m.height = 299; }},
        {"players", [](Map& m) { store_le<std::uint32_t>(m.state, 653, 4); }},
        {"year", [](Map& m) { store_le<std::uint16_t>(m.state, 16, 1859); }},
        {"rules", [](Map& m) { m.rules.resize(23); }},
        {"rule 23 byte 349", [](Map& m) { m.rules[23].fixed[349] = 99; }},
    };
    expect_breakers_leave_alone(map_400(), image, breakers);
}

// A map that meets every test of the 275 x 275 case.
Map map_275(formats::DataImage& image) {
    // Also fills `image` with the three texts the case uses, so map and image always belong
    // together.
    Map m = scenario_map(275, 275, 4, 4, 1957, 23);
    scope_both(m.rules[22]);
    m.rules[22].fixed[117] = 10;
    m.rules[22].fixed[121] = 10;
    image = image_with_texts({{0x559B48, "GameYear > 1960"},
                              {0x559B94, "TerritoryId = 3 AND CompanyId = 1"},
                              {0x559BE0, "GameMonth = 2"}});
    return m;
}

TEST(ScenarioFixes, Case275KeepsScopeWordsOfTheEarlierText) {
    formats::DataImage image;
    Map m = map_275(image);
    scenario_fixes_apply(m, image);
    EXPECT_EQ(m.rules[1].condition, "GameYear > 1960");
    EXPECT_EQ(m.rules[2].condition, "GameMonth = 2");
    // The word at 804 shows that `rules[2]` was given the territory text first and "GameMonth = 2"
    // afterwards: the second text replaces the first but leaves that word at 1.
    const Bytes& f = m.rules[2].fixed;
    EXPECT_EQ(*load_u32(f, 804), 1u);
    EXPECT_EQ(*load_u32(f, 36), 1u);
    EXPECT_EQ(*load_u32(f, 800), 0u);
    EXPECT_EQ(*load_u32(f, 44), 0u);

    // One failing test leaves the map alone.
    Map other = map_275(image);
    other.rules[22].fixed[121] = 11;
    const Map before = other;
    scenario_fixes_apply(other, image);
    EXPECT_EQ(other, before);
}

// These cases change numbers in rules and places and set no condition text, so an empty data image
// is enough.
TEST(ScenarioFixes, FlagCasesOnTheirMapSizes) {
    const formats::DataImage image;
    {
        Map m = blank_map(500, 500);
        for (int i = 0; i < 203; ++i)
            add(m, MapPool::Places);
        store_le<std::uint16_t>(pool_rec(m, MapPool::Places, 1), 4, 237);
        m.rules.assign(4, rule_block());
        store_le<std::uint32_t>(m.rules[3].fixed, 4, 11);
        // Copied before the fixes run, so it meets every condition until a place is removed.
        Map fewer = m;
        // Frees place 5, not place 1 whose word at 4 is set for this case, so the drop from 203 to
        // 202 places is the one difference.
        pool_free(fewer.pool(MapPool::Places), 5);
        const Map fewer_before = fewer;
        scenario_fixes_apply(m, image);
        EXPECT_EQ(*load_u32(m.rules[3].fixed, 72), 1u);
        EXPECT_EQ(*load_u32(m.rules[3].fixed, 76), 1u);
        scenario_fixes_apply(fewer, image);  // 202 places
        EXPECT_EQ(fewer, fewer_before);
    }
    {
        Map m = blank_map(350, 350);
        store_le<std::uint32_t>(m.state, 653, 3);
        store_le<std::uint32_t>(m.state, 577, 3);
        store_le<std::uint16_t>(m.state, 16, 1850);
        m.rules.assign(28, rule_block());
        // The word at 72 is both set up and changed here: it starts at 1 and the fix clears it.
        store_le<std::uint32_t>(m.rules[27].fixed, 36, 1);
        store_le<std::uint32_t>(m.rules[27].fixed, 72, 1);
        m.rules[27].fixed[150] = 1;
        scenario_fixes_apply(m, image);
        EXPECT_EQ(*load_u32(m.rules[27].fixed, 72), 0u);
    }
    {
        Map m = blank_map(300, 300);
        store_le<std::uint32_t>(m.state, 653, 1);
        store_le<std::uint32_t>(m.state, 577, 1);
        store_le<std::uint16_t>(m.state, 16, 1847);
        m.rules.assign(14, rule_block());
        store_le<std::uint32_t>(m.rules[13].fixed, 36, 1);
        store_le<std::uint32_t>(m.rules[13].fixed, 60, 1);
        // 0xEF read as a signed byte is -17; the fix leaves 17 in its place.
        m.rules[13].fixed[105] = 0xEF;
        formats::SlotPool& places = m.pool(MapPool::Places);
        Bytes place(180, 0);
        place[45] = 1;
        // Records are added until id 84 exists, and its bytes are then replaced as a whole.
        // `places` refers to the pool inside `m`, so it sees what `add` allocates.
        while (!pool_get(places, 84))
            add(m, MapPool::Places);
        *pool_get_mut(places, 84) = place;
        scenario_fixes_apply(m, image);
        EXPECT_EQ(m.rules[13].fixed[105], 17);
        EXPECT_EQ((*pool_get(places, 84))[45], 0);
    }
}

}  // namespace
}  // namespace kelbo::sim
