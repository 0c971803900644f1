/*
 * Builds map files in memory with MapImageBuilder, runs them through Map::parse or
 * Map::parse_header, and checks the decoded fields, the bytes that to_bytes writes back, or the
 * error returned. Many of the expectations rest on a byte-identical round trip, so a field that is
 * read but not written, or normalised on the way, shows up as a difference. The damaged files come
 * from poking words into an image or cutting it short, and the tests then look at which part the
 * error names. Later tests use the containers behind a pool directly, namely PoolRecords for the
 * records by id and PoolOrder for the visiting order. The last one covers the change mark of a
 * map.
 */
#include "formats/map/map.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "support/map_image_builder.hpp"

namespace kelbo::formats {
namespace {

using support::MapBlock;
using support::MapImageBuilder;
using support::RuleSpec;

// Gives the first n bytes as a new buffer. n must not exceed the size of b, since the end iterator
// is computed without a check; the cast is there because iterator offsets are signed.
Bytes cut(const Bytes& b, std::size_t n) {
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

// Gives the error of a file that must not parse. If it does parse, the EXPECT records the failure
// and a default MapError comes back, so the test goes on without reading an error that is not
// there.
MapError error_of(const Bytes& file) {
    auto m = Map::parse(file);
    EXPECT_FALSE(m.has_value());
    return m ? MapError{} : m.error();
}

// Reduces a parse to one string for comparison, with "<parsed>" standing for success. A failure
// must also be of kind Truncated and carry the full length of the file given, so each caller
// checks both without saying so.
std::string what_of(const Bytes& file) {
    auto m = Map::parse(file);
    if (m) return "<parsed>";
    EXPECT_EQ(m.error().kind, MapError::Kind::Truncated);
    EXPECT_EQ(m.error().len, file.size());
    return m.error().what;
}

// Fills a tile with seed, seed + 1, seed + 2 and so on, cut to 8 bits. Neighbouring bytes differ,
// so a tile read from a shifted offset does not compare equal.
Tile tile_of(std::uint8_t seed) {
    Tile t;
    for (std::size_t i = 0; i < TILE_SIZE; ++i)
        t.bytes[i] = static_cast<std::uint8_t>(seed + i);
    return t;
}

// A small image that uses every part of the file: linked and unlinked pools,
// a 0-slot pool, trains with cars and a route, and two rules.
MapImageBuilder full_builder(std::uint32_t version) {
    MapImageBuilder b(version, 3, 2);
    // The literal is split after \xE9 because a hex escape takes every hex digit that follows, and
    // the "a" of "at" is one.
    b.name(
         "Gr\xE9"
         "at Plains")
        .title("Spring");
    // On a map 3 wide, tile (2, 1) is index 1 * 3 + 2 = 5, the last one. Heights belong to
    // corners, 4 in a row, so corner (3, 2) is index 2 * 4 + 3 = 11, the last of 12, and corner
    // (1, 1) is index 5.
    b.tile(0, 0, tile_of(1)).tile(2, 1, tile_of(200));
    b.elevation(0, 0, -300).elevation(3, 2, 1234).elevation(1, 1, 7);
    b.game_minutes(123456).date(1923, 4, 17, 13, 45).game_speed(3).game_seed(0xCAFEBABE);
    b.poke_le<std::uint32_t>(MapBlock::state(), 0, 1);  // game_running
    // The game seed fills trailer bytes 46 to 49, so byte 50 is the first one behind it. A seed
    // written too wide would destroy this mark.
    b.poke_le<std::uint8_t>(MapBlock::trailer(), 50, 0x40);

    // Slot 3 is added before slot 2 so that the order of insertion, the ascending order of the ids
    // and the chain 3, 1, 2 linked below all differ. A test can then tell which of them a list
    // follows.
    b.record(MapPool::Stations, 1, Bytes{1, 2, 3}).record(MapPool::Stations, 3, Bytes{9});
    b.record(MapPool::Stations, 2, Bytes{4});
    b.link(MapPool::Stations, {3, 1, 2});
    b.section(MapPool::Stations).field_00 = -5;
    b.section(MapPool::Stations).last_alloc = 3;
    b.section(MapPool::Stations).grow_step = 16;
    b.section(MapPool::Stations).pool_type = 77;
    b.record(MapPool::Persons, 2, Bytes{0xAA});
    b.slots(MapPool::Persons, 12);
    b.slots(MapPool::Pool88, 0);
    b.record_size(MapPool::Structures, 1);
    b.record(MapPool::Structures, 1).record(MapPool::Structures, 2);

    // Train 5 has a route count of 2 but a route flag of 0, and train 7 has a count of -1. Both
    // must give an empty route, by different rules.
    b.train(2, 3, 4).train(5, 1, 2, 0).train(7, 0, -1);
    b.link(MapPool::Trains, {5, 2, 7});
    // The byte counts must match the 3 cars and 4 route steps given for train 2 above, as the
    // reader takes the lengths of the extras from the train's record.
    b.train_extras(2, Bytes(3 * b.layout().car_entry_size, 0xC4),
                   Bytes(4 * b.layout().route_step_size, 0x4E));
    // The title is built with an explicit length of 6, since a std::string made from the bare
    // literal would end at the embedded NUL and lose "tle".
    b.rule({.fixed = {0xF1, 0xF2},
            .condition = "year > 1900",
            .tokens_a = {1, -2},
            .tokens_b = {3, 4},
            .message = "Hello\xFF",
            .text2 = "two",
            .text3 = "",
            .title = std::string("Ti\0tle", 6)});
    b.rule({.condition = "", .message = "m", .title = "t"});
    return b;
}

// The decoded clock fields and the seed of a map.
struct Clock {
    std::int32_t minutes;
    std::uint16_t year;
    std::uint8_t month, day, hour, minute, speed;
    std::uint32_t seed;
    // The defaulted comparison covers all eight members, so one EXPECT_EQ on a Clock checks the
    // whole date, the speed and the seed.
    friend bool operator==(const Clock&, const Clock&) = default;
};

Clock clock_of(const Map& m) {
    return {m.game_minutes, m.year, m.month, m.day, m.hour, m.minute, m.game_speed, m.game_seed};
}

class BothLayouts : public ::testing::TestWithParam<std::uint32_t> {};
// Runs each TEST_P of the fixture once per version word. The lambda turns the word into a suffix
// such as v233C; GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Map, BothLayouts, ::testing::Values(MAP_VERSION_233C, MAP_VERSION_2348),
                         [](const auto& info) { return fmt::format("v{:X}", info.param); });

TEST(MapLayout, BlockSizesAndOriginsOfBothLayouts) {
    EXPECT_EQ(LAYOUT_233C.header_len(), 34905u);
    EXPECT_EQ(LAYOUT_2348.header_len(), 35412u);
    EXPECT_EQ(LAYOUT_233C.grid_origin(), 45783u);
    EXPECT_EQ(LAYOUT_2348.grid_origin(), 50558u);
    EXPECT_EQ(LAYOUT_233C.record_sizes[11], 323u);
    // An all-zero table means that layout 0x2348 fixes no record length, so the size word in each
    // pool section decides. In 0x233C a nonzero entry, like the 323 above, takes the place of that
    // word.
    EXPECT_EQ(LAYOUT_2348.record_sizes, (std::array<std::uint64_t, POOL_COUNT>{}));
    EXPECT_EQ(layout_for_version(MAP_VERSION_233C), &LAYOUT_233C);
    EXPECT_EQ(layout_for_version(MAP_VERSION_2348), &LAYOUT_2348);
    // The version must match exactly: 0x2347, one below a known word, gets no layout rather than
    // the nearest one.
    EXPECT_EQ(layout_for_version(0x2347), nullptr);
    EXPECT_STREQ(POOL_NAMES[static_cast<std::size_t>(MapPool::Pool7c)], "pool_7c");
    EXPECT_STREQ(POOL_NAMES[static_cast<std::size_t>(MapPool::Trains)], "trains");
}

TEST_P(BothLayouts, RoundTripIsByteIdenticalAndDecodesEveryPart) {
    const MapImageBuilder b = full_builder(GetParam());
    const Bytes file = b.build();
    auto parsed = Map::parse(file);
    // This has to be an ASSERT, because the test dereferences the result next and would otherwise
    // read a value that does not exist.
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    const Map& m = *parsed;

    // For layout 0x2348 this also compares the checksum, which to_bytes computes anew instead of
    // copying. It can only match if the image was built with the correct sum.
    EXPECT_EQ(m.to_bytes(), file);
    EXPECT_EQ(m.version, GetParam());
    EXPECT_EQ(m.layout, *layout_for_version(GetParam()));
    EXPECT_EQ(m.header.size(), m.layout.header_len());
    EXPECT_EQ(m.state.size(), m.layout.state_len);
    EXPECT_EQ(m.trailer.size(), TRAILER_LEN);
    // The file holds the single byte 0xE9, and the decoded name holds the character U+00E9. Text
    // is therefore converted on reading, so the decoded string can be longer than its bytes in the
    // file.
    EXPECT_EQ(m.name, "Gr\u00E9at Plains");
    EXPECT_EQ(m.title, "Spring");
    EXPECT_EQ(m.width, 3u);
    EXPECT_EQ(m.height, 2u);
    ASSERT_EQ(m.tiles.size(), 6u);
    EXPECT_EQ(m.tiles[0], tile_of(1));
    EXPECT_EQ(m.tiles[5], tile_of(200));
    EXPECT_EQ(m.tiles[1], Tile{});
    // Elevation has one value per tile corner, (3 + 1) * (2 + 1) = 12 for this map, against 3 * 2
    // = 6 tiles.
    ASSERT_EQ(m.elevation.size(), 12u);
    EXPECT_EQ(m.elevation[0], -300);
    EXPECT_EQ(m.elevation[11], 1234);
    EXPECT_EQ(m.elevation[5], 7);
    EXPECT_EQ(clock_of(m), (Clock{123456, 1923, 4, 17, 13, 45, 3, 0xCAFEBABE}));
    if (GetParam() == MAP_VERSION_2348) {
        EXPECT_EQ(m.checksum, load_u32(file, HEADER_CHECKSUM_OFFSET));
        EXPECT_NE(m.checksum, 0u);
    }

    const SlotPool& st = m.pool(MapPool::Stations);
    // The length read per record and the size word of the section are separate values. Layout
    // 0x233C fixes the length for Stations whatever the word says, so each is compared with its
    // own source.
    const std::uint64_t st_len = b.read_length(MapPool::Stations);
    EXPECT_TRUE(st.linked);
    EXPECT_EQ(st.slots, 4u);
    EXPECT_EQ(st.count, 3u);
    EXPECT_EQ(st.record_size, b.record_size_word(MapPool::Stations));
    ASSERT_EQ(st.records.size(), 3u);
    // Records are listed by ascending id, whatever order they were added or linked in. The chain
    // shows only in the order list, checked below.
    EXPECT_EQ(st.records[0].id, 1u);
    EXPECT_EQ(st.records[2].id, 3u);
    EXPECT_EQ(st.records[0].bytes.size(), st_len);
    EXPECT_EQ(st.records[0].bytes[2], 3);
    EXPECT_EQ(st.order, (std::vector<std::uint64_t>{3, 1, 2}));
    // Both link lists are indexed by slot, and 0 ends the chain. Starting at head 3, next[3] = 1,
    // next[1] = 2 and next[2] = 0, which gives the order 3, 1, 2; prev holds the same steps
    // backwards.
    EXPECT_EQ(st.next, (std::vector<std::uint16_t>{0, 2, 0, 1}));
    EXPECT_EQ(st.prev, (std::vector<std::uint16_t>{0, 3, 1, 0}));
    EXPECT_EQ(st.head, 3);
    EXPECT_EQ(st.tail, 2);
    EXPECT_EQ(st.field_00, -5);
    EXPECT_EQ(st.last_alloc, 3);
    EXPECT_EQ(st.grow_step, 16);
    EXPECT_EQ(st.pool_type, 77u);
    // A clear bit marks a used slot. 0xF1 is 11110001 in binary, so bits 1, 2 and 3 are clear for
    // the three stations, while bit 0 and the spare bits above slot 3 are set.
    EXPECT_EQ(st.bitmap, (Bytes{0xF1}));

    const SlotPool& persons = m.pool(MapPool::Persons);
    EXPECT_FALSE(persons.linked);
    // An unlinked section has no link lists, so its visiting order is simply the used slots in
    // ascending order.
    EXPECT_TRUE(persons.next.empty());
    EXPECT_EQ(persons.slots, 12u);
    EXPECT_EQ(persons.bitmap.size(), 2u);
    EXPECT_EQ(persons.order, (std::vector<std::uint64_t>{2}));

    const SlotPool& empty = m.pool(MapPool::Pool88);
    EXPECT_EQ(empty.slots, 0u);
    // The bitmap takes slots / 8 + 1 bytes, so one byte is present even for 0 slots. The same rule
    // gives 1 byte for the 4 stations and 2 bytes for the 12 persons.
    EXPECT_EQ(empty.bitmap.size(), 1u);
    EXPECT_TRUE(empty.records.empty());

    // One-byte records in both layouts: in 0x233C the layout does not fix this pool.
    const SlotPool& structures = m.pool(MapPool::Structures);
    ASSERT_EQ(structures.records.size(), 2u);
    // The records were added without bytes, and the section gives a length of 1, so each one is
    // read back as a single zero byte.
    EXPECT_EQ(structures.records[1].bytes, Bytes{0});

    // Extras follow the chain of the train pool, 5, 2, 7, and not the ascending ids. They have to
    // be consumed in that order, since each entry's length depends on its own train's record.
    ASSERT_EQ(m.train_extras.size(), 3u);
    const auto& car = m.layout.car_entry_size;
    const auto& step = m.layout.route_step_size;
    EXPECT_EQ(m.train_extras[0].train_id, 5u);
    EXPECT_EQ(m.train_extras[0].cars.size(), car * 1);
    EXPECT_TRUE(m.train_extras[0].route.empty());  // route flag 0
    EXPECT_EQ(m.train_extras[1].train_id, 2u);
    EXPECT_EQ(m.train_extras[1].cars.size(), car * 3);
    EXPECT_EQ(m.train_extras[1].route.size(), step * 4);
    EXPECT_EQ(m.train_extras[1].cars, Bytes(car * 3, 0xC4));
    EXPECT_EQ(m.train_extras[1].route, Bytes(step * 4, 0x4E));
    EXPECT_EQ(m.train_extras[2].train_id, 7u);
    EXPECT_TRUE(m.train_extras[2].cars.empty());
    EXPECT_TRUE(m.train_extras[2].route.empty());  // negative route count

    ASSERT_EQ(m.rules.size(), 2u);
    const Rule& r = m.rules[0];
    EXPECT_EQ(r.fixed.size(), m.layout.rule_block_len);
    EXPECT_EQ(r.fixed[0], 0xF1);
    // The word at offset 4 of the fixed block holds the length of each token list, 2 for this
    // rule. The bytes F1 F2 put into the block stop short of it.
    EXPECT_EQ(load_i32(r.fixed, 4), 2);
    EXPECT_EQ(r.condition, "year > 1900");
    EXPECT_EQ(r.tokens_a, (std::vector<std::int32_t>{1, -2}));
    EXPECT_EQ(r.tokens_b, (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(r.message, "Hello\u00FF");
    EXPECT_EQ(r.text2, "two");
    EXPECT_EQ(r.text3, "");
    EXPECT_EQ(r.title, "Ti");  // decoded up to the first NUL
    // The raw blob keeps all six bytes of the title, including those behind the NUL that the
    // decoded string drops. Writing from the decoded text alone would shorten the file.
    EXPECT_EQ(r.raw_blobs[4], (Bytes{'T', 'i', 0, 't', 'l', 'e'}));
    EXPECT_EQ(m.rules[1].message, "m");
}

TEST_P(BothLayouts, ClockFieldsChangedInTheMapAreWrittenAndStored) {
    auto m = Map::parse(full_builder(GetParam()).build()).value();
    // Each value differs from the one full_builder sets, so a field that is not written back keeps
    // its old value and fails the comparison. The negative minutes show that the field is signed.
    const Clock changed{-42, 2001, 12, 28, 23, 59, 9, 0x01020304};
    m.game_minutes = changed.minutes;
    m.year = changed.year;
    m.month = changed.month;
    m.day = changed.day;
    m.hour = changed.hour;
    m.minute = changed.minute;
    m.game_speed = changed.speed;
    m.game_seed = changed.seed;
    // Kept to prove that to_bytes puts the changed clock into its output only and leaves the map's
    // own state and trailer bytes as they were.
    const Map before = m;

    auto again = Map::parse(m.to_bytes()).value();
    EXPECT_EQ(m, before);  // writing changes nothing
    EXPECT_EQ(clock_of(again), changed);

    // After this call the raw blocks inside the map agree with its decoded fields. They must equal
    // the blocks read back from the written file, so both ways of storing use the same offsets.
    m.store_date_fields();
    EXPECT_EQ(m.state, again.state);
    EXPECT_EQ(m.trailer, again.trailer);
    EXPECT_EQ(load_i32(m.state, 12), -42);
    EXPECT_EQ(load_u32(m.trailer, 46), 0x01020304u);
    EXPECT_EQ(load_u32(m.state, 0), 1u);  // other state bytes stay
}

// Every cut of a complete image fails with the text of the part it falls in,
// and the complete image passes.
TEST_P(BothLayouts, EveryTruncationNamesThePartThatWasCutOff) {
    MapImageBuilder b(GetParam(), 1, 1);
    b.record(MapPool::Stations, 1).link(MapPool::Stations, {1});
    b.train(1, 2, 3);
    // Every text is present and not empty, so each part of the rule takes up bytes and at least
    // one cut falls inside it.
    const RuleSpec rule{.condition = "abc",
                        .tokens_a = {5},
                        .tokens_b = {6},
                        .message = "mm",
                        .text2 = "t2",
                        .text3 = "t3",
                        .title = "tt"};
    b.rule(rule);
    const auto img = b.build_image();
    const Bytes& file = img.bytes;
    const std::size_t grids_end = img.range(MapBlock::elevation()).end;
    // A map of one tile has 10 bytes of tile and four corners of 2 bytes each, 8 in all.
    EXPECT_EQ(grids_end, b.layout().grid_origin() + 10 + 8);
    const std::size_t extras = img.offset(MapBlock::extras());
    const std::size_t cars_end = extras + 2 * b.layout().car_entry_size;
    const std::size_t rules = img.offset(MapBlock::rules());
    const std::size_t fixed_end = img.offset(MapBlock::rule(0)) + b.layout().rule_block_len;
    // Each text is a 4-byte length followed by its bytes, so "abc" takes 4 + 3. The tokens are one
    // 4-byte word in each of the two lists, 8 bytes, and the two short texts together take 2 * (4
    // + 2) = 12.
    const std::size_t cond_end = fixed_end + 4 + 3;
    const std::size_t tokens_end = cond_end + 8;
    const std::size_t message_end = tokens_end + 4 + 2;
    const std::size_t texts_end = message_end + 12;

    // Maps a cut length to the part it must name. The checks run in file order and each relies on
    // the earlier ones having failed. A cut exactly at the end of a part already belongs to the
    // next one, since the part before it is complete.
    auto expected = [&](std::size_t n) -> std::string {
        if (n < HEADER_MIN_LEN) return "the header";
        if (n < grids_end) return "the tile and elevation grids";
        if (n < extras) return "a slot pool";
        if (n < cars_end) return "train cars";
        if (n < rules) return "train route";
        if (n < rules + 4) return "the rule count";
        if (n < fixed_end) return "a rule";
        if (n < cond_end) return "a rule condition";
        if (n < tokens_end) return "rule tokens";
        if (n < message_end) return "a rule message";
        if (n < texts_end) return "a rule text";
        if (n < file.size()) return "a rule title";
        return "<parsed>";
    };
    // Every byte behind the grids, every byte of the first 600, and a sample
    // of the long stretch in between (all the same check).
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n < 600; ++n)
        lengths.push_back(n);
    // Stops two bytes before the end of the grids; the next loop goes on from there byte by byte,
    // so the change from the grids to the first pool is hit exactly.
    for (std::size_t n = 600; n < grids_end - 2; n += 997)
        lengths.push_back(n);
    // The upper bound is included, so the last length is the complete file, for which "<parsed>"
    // is expected.
    for (std::size_t n = grids_end - 2; n <= file.size(); ++n)
        lengths.push_back(n);
    for (std::size_t n : lengths)
        ASSERT_EQ(what_of(cut(file, n)), expected(n)) << "cut at " << n << " of " << file.size();
    // Extra bytes are an error too. The trailing error carries the whole length and the number of
    // bytes left over, here size + 1 and 1.
    Bytes longer = file;
    longer.push_back(0);
    EXPECT_EQ(error_of(longer), MapError::trailing(file.size() + 1, 1));
    longer.resize(file.size() + 16, 0);
    EXPECT_EQ(error_of(longer).message(),
              fmt::format("file is {} bytes, 16 more than the map it holds: 16 bytes follow its "
                          "rules, where the file should end",
                          file.size() + 16));
}

TEST(MapHeader, ShortFileReportsTheHeaderWhateverItsFirstWord) {
    // The length is judged before the version word: 564 bytes of 0xEE are reported as a short
    // header, although 0xEEEEEEEE is no known version either.
    Bytes file(564, 0xEE);
    EXPECT_EQ(error_of(file), MapError::truncated(564, "the header"));
    EXPECT_EQ(error_of(file).message(), "file is 564 bytes, too short for the header");
    EXPECT_EQ(Map::parse_header(file).error(), MapError::truncated(564, "the header"));
}

TEST(MapHeader, UnknownVersionWordIsBadMagic) {
    MapImageBuilder b(MAP_VERSION_2348, 1, 1);
    // Only the word changes, while the rest of the image stays a valid layout 0x2348 file, so
    // nothing but the version can be the reason for the refusal.
    b.poke_le<std::uint32_t>(MapBlock::header(), 0, 0x12AB);
    const MapError e = error_of(b.build());
    EXPECT_EQ(e, MapError::bad_magic(0x12AB));
    EXPECT_EQ(e.message(), "unsupported version 0x12AB, expected 0x233c or 0x2348");
    EXPECT_EQ(MapError::bad_magic(0xDEADBEEF).message(),
              "unsupported version 0xDEADBEEF, expected 0x233c or 0x2348");
    // A 565-byte file is long enough to be judged by its word.
    EXPECT_EQ(error_of(cut(b.build(), 565)), MapError::bad_magic(0x12AB));
}

TEST(MapHeader, MapSidesOutsideOneTo4096AreBadSize) {
    struct Case {
        std::uint16_t w, h;
        bool ok;
    };
    // Both limits belong to the valid range: 4096 passes and 4097 does not, and 0 is refused on
    // either side. Width and height are tested separately so that a check on one cannot hide the
    // lack of one on the other.
    for (const Case c : {Case{4097, 10, false}, Case{0, 1, false}, Case{1, 0, false},
                         Case{10, 4097, false}, Case{4096, 1, true}, Case{1, 4096, true}}) {
        MapImageBuilder b(MAP_VERSION_233C, 1, 1);
        b.poke_le(MapBlock::header(), HEADER_WIDTH_OFFSET, c.w);
        b.poke_le(MapBlock::header(), HEADER_HEIGHT_OFFSET, c.h);
        Bytes file = b.build();
        // The image was built for one tile, so its length is adjusted to the poked size; otherwise
        // the large valid maps would fail as truncated. 4096 by 1 needs 40960 bytes of tiles and
        // 4097 * 2 * 2 = 16388 bytes of corners behind the grid origin.
        file.resize(LAYOUT_233C.grid_origin() + std::size_t{c.w} * c.h * 10 +
                    (std::size_t{c.w} + 1) * (c.h + 1) * 2);
        auto h = Map::parse_header(file);
        EXPECT_EQ(h.has_value(), c.ok) << c.w << "x" << c.h;
        if (!c.ok) {
            EXPECT_EQ(h.error(), MapError::bad_size(c.w, c.h));
        }
    }
    EXPECT_EQ(MapError::bad_size(4097, 10).message(), "implausible map size 4097x10");
}

TEST(MapHeader, OneTileImageNeedsItsWholeGrids) {
    const Bytes file = MapImageBuilder(MAP_VERSION_2348, 1, 1).build();
    // The grids of one tile end at 50558 + 18 = 50576. parse_header needs the file up to there and
    // nothing behind it, so it accepts a cut that Map::parse refuses.
    EXPECT_TRUE(Map::parse_header(cut(file, 50576)).has_value());
    EXPECT_EQ(Map::parse_header(cut(file, 50575)).error(),
              MapError::truncated(50575, "the tile and elevation grids"));
    EXPECT_EQ(MapError::truncated(50575, "the tile and elevation grids").message(),
              "file is 50575 bytes, too short for the tile and elevation grids");
}

TEST(MapHeader, NameAndTitleWithoutNulDecodeTheWholeField) {
    MapImageBuilder b(MAP_VERSION_2348, 1, 1);
    // The last byte is one that needs converting, so a decoder that stops one byte early,
    // expecting a NUL there, loses the final character.
    b.name(std::string(300, 'n') + "\xE9");
    // Only 31 bytes of the title come back; the text behind them must not show up in the decoded
    // string.
    b.title(std::string(31, 't') + "overflow");
    auto h = Map::parse_header(b.build()).value();
    EXPECT_EQ(h.name, std::string(300, 'n') + "\u00E9");
    EXPECT_EQ(h.title, std::string(31, 't'));
    EXPECT_EQ(h.width, 1u);
    EXPECT_EQ(h.version, MAP_VERSION_2348);
}

TEST(MapError, EqualityComparesTheValuesOfItsKind) {
    // A separate buffer with the same characters, so the comparison passes only if it looks at the
    // text and not at the pointer.
    std::string a = "a slot pool";
    EXPECT_EQ(MapError::truncated(9, a.c_str()), MapError::truncated(9, "a slot pool"));
    EXPECT_NE(MapError::truncated(9, "a slot pool"), MapError::truncated(8, "a slot pool"));
    EXPECT_NE(MapError::truncated(9, "a rule"), MapError::truncated(9, "a slot pool"));
    EXPECT_NE(MapError::bad_size(1, 2), MapError::bad_size(2, 1));
    // Both errors carry the number 5, but their kinds differ, which is enough to make them
    // unequal.
    EXPECT_NE(MapError::bad_magic(5), MapError::bad_size(5, 0));
}

TEST(MapPools, ImplausibleAndNegativeSectionWords) {
    struct Case {
        std::size_t offset;  // in the section
        std::int32_t value;
        const char* what;  // nullptr = parses
    };
    // A damaged header is said to be one, not a file too short for the pool.
    const char* negative = "its header gives a negative slot count, record size or record count";
    // Offset 0 of a section is its slot count, 4 its record size and 24 its record count. The
    // first two may be 0x100000 and no more. The record count is refused only when negative:
    // 0x7FFFFFFF on a pool without records still parses.
    const Case cases[] = {
        {0, 0x100001, "its header gives more slots than any pool holds"},
        {4, 0x100001, "its header gives records longer than any pool's"},
        {0, 0x100000, nullptr},
        {4, 0x100000, nullptr},
        {0, -1, negative},
        {4, -1, negative},
        {24, -1, negative},
        {24, 0x7FFFFFFF, nullptr},
    };
    for (const Case& c : cases) {
        MapImageBuilder b(MAP_VERSION_2348, 1, 1);
        // A valid or too large slot count goes through the builder so that the bitmap grows with
        // it; 0x100000 slots need 131073 bytes. Poking the word alone would leave the following
        // sections at the wrong offsets.
        if (c.offset == 0 && c.value >= 0)
            b.slots(MapPool::Pool80, static_cast<std::uint32_t>(c.value));
        else
            b.poke_le(MapBlock::pool(MapPool::Pool80), c.offset, c.value);
        auto m = Map::parse(b.build());
        if (!c.what) {
            EXPECT_TRUE(m.has_value()) << c.offset << " " << c.value;
        } else {
            ASSERT_FALSE(m.has_value());
            EXPECT_EQ(m.error(),
                      MapError::bad_pool(static_cast<std::size_t>(MapPool::Pool80), c.what))
                << c.offset << " " << c.value;
            // The error holds the index of the pool counted from 0, and its message counts from 1.
            EXPECT_EQ(m.error().message(),
                      fmt::format("slot pool {} of the file: {}",
                                  static_cast<std::size_t>(MapPool::Pool80) + 1, c.what));
        }
    }
}

// A flipped byte of a pool's bitmap in a file of its whole length marks
// slots used that have no records behind them: the pool is damaged, where a
// file cut inside the same records is too short.
TEST(MapPools, ABitmapMarkingSlotsTheHeaderDoesNotCountIsADamagedPool) {
    const char* what = "its bitmap and its header disagree on how many records it holds";
    MapImageBuilder b(MAP_VERSION_2348, 4, 4);
    b.slots(MapPool::Stations, 64);
    b.record(MapPool::Stations, 3);
    // The poked byte is the third of the bitmap, which covers slots 16 to 23. Clearing it marks
    // those eight as used, although the header counts only the record in slot 3.
    b.poke(MapBlock::pool(MapPool::Stations), POOL_SECTION_HEADER_LEN + 2, Bytes{0x00});
    const Bytes file = b.build();
    auto m = Map::parse(file);
    ASSERT_FALSE(m.has_value());
    EXPECT_EQ(m.error(), MapError::bad_pool(static_cast<std::size_t>(MapPool::Stations), what))
        << m.error().message();
    // The intact file cut inside the record is still too short.
    MapImageBuilder whole(MAP_VERSION_2348, 4, 4);
    whole.slots(MapPool::Stations, 64);
    whole.record(MapPool::Stations, 3);
    const auto img = whole.build_image();
    // The single record starts behind the section header and the bitmap, which is 64 / 8 + 1 = 9
    // bytes for 64 slots. Keeping 10 bytes more cuts the file inside that record.
    const std::size_t at =
        img.offset(MapBlock::pool(MapPool::Stations)) + POOL_SECTION_HEADER_LEN + 9;
    auto cut_short = Map::parse(ByteView(img.bytes).first(at + 10));
    ASSERT_FALSE(cut_short.has_value());
    EXPECT_EQ(cut_short.error(), MapError::truncated(at + 10, "a slot pool"));
}

// A record length of 0 is a valid section: its used slots are kept by the
// bitmap alone, with no record each, and the section is written back byte for
// byte.
TEST(MapPools, UsedSlotsOfLengthZeroAreKeptByTheBitmap) {
    struct Case {
        std::uint32_t version;
        MapPool pool;
        std::uint32_t word;
        bool used;
        std::size_t records;
    };
    const Case cases[] = {
        {MAP_VERSION_2348, MapPool::Pool80, 0, true, 0},
        {MAP_VERSION_233C, MapPool::Pool80, 0, true, 0},
        {MAP_VERSION_2348, MapPool::Pool88, 0, true, 0},
        {MAP_VERSION_2348, MapPool::Pool80, 0, false, 0},
        {MAP_VERSION_2348, MapPool::Pool80, 1, true, 1},
        // The layout fixes this length; the section's word 0 does not matter.
        {MAP_VERSION_233C, MapPool::Stations, 0, true, 1},
    };
    for (const Case& c : cases) {
        MapImageBuilder b(c.version, 1, 1);
        b.record_size(c.pool, c.word);
        b.slots(c.pool, 5);
        if (c.used) b.record(c.pool, 3);
        const Bytes file = b.build();
        auto m = Map::parse(file);
        ASSERT_TRUE(m.has_value()) << c.word << " " << m.error().message();
        EXPECT_EQ(m->pool(c.pool).records.size(), c.records) << c.word;
        // Bit 3 of the first byte belongs to slot 3 and is 0 when the slot is used. With a length
        // of 0 this bit is the only trace of the slot, since the record list stays empty.
        EXPECT_EQ(m->pool(c.pool).bitmap[0] >> 3 & 1, c.used ? 0 : 1) << c.word;
        EXPECT_EQ(m->to_bytes(), file);
    }
}

// A linked section of records of no bytes keeps its links as read.
TEST(MapPools, LinkedPoolOfLengthZeroRoundTrips) {
    MapImageBuilder b(MAP_VERSION_2348, 1, 1);
    b.record_size(MapPool::Places, 0).slots(MapPool::Places, 6);
    b.record(MapPool::Places, 2).record(MapPool::Places, 4).link(MapPool::Places, {4, 2});
    const Bytes file = b.build();
    const Map m = Map::parse(file).value();
    EXPECT_TRUE(m.pool(MapPool::Places).records.empty());
    // The link list has one entry per slot, 6 here, and not one per record, so it is complete even
    // though there are no records.
    EXPECT_EQ(m.pool(MapPool::Places).next.size(), 6u);
    EXPECT_EQ(m.to_bytes(), file);
}

// A section claiming the most slots, every one used, with records of no
// bytes: a million used slots from 128 KiB of bitmap. They cost the bitmap
// and nothing per slot.
TEST(MapPools, AMillionUsedSlotsOfNoBytesCostOnlyTheirBitmap) {
    MapImageBuilder b(MAP_VERSION_2348, 1, 1);
    const auto slots = static_cast<std::uint32_t>(MAX_POOL_SLOTS);
    const std::array pools{MapPool::Structures, MapPool::Stations, MapPool::Persons};
    for (MapPool pool : pools) {
        b.record_size(pool, 0).slots(pool, slots);
        // Zero bytes mark every slot used. The size follows the usual rule, (1048576 + 8) / 8 =
        // 131073 bytes for each of the three pools.
        b.poke(MapBlock::pool(pool), POOL_SECTION_HEADER_LEN, Bytes((slots + 8) / 8, 0));
    }
    const Bytes file = b.build();
    const Map m = Map::parse(file).value();
    for (MapPool pool : pools) {
        EXPECT_TRUE(m.pool(pool).records.empty());
        EXPECT_TRUE(m.pool(pool).order.empty());
        EXPECT_EQ(m.pool(pool).bitmap.size(), (slots + 8) / 8);
    }
    EXPECT_EQ(m.to_bytes(), file);
}

// In 0x233C some pools have a fixed record length; the section's own word is
// kept and written back but does not decide how much is read.
TEST(MapPools, FixedLengthOf233CWinsOverTheSectionWord) {
    MapImageBuilder b(MAP_VERSION_233C, 1, 1);
    b.record_size(MapPool::Stations, 5).record(MapPool::Stations, 1, Bytes{1, 2, 3});
    EXPECT_EQ(b.read_length(MapPool::Stations), 923u);
    const Bytes file = b.build();
    auto m = Map::parse(file).value();
    EXPECT_EQ(m.pool(MapPool::Stations).record_size, 5u);
    ASSERT_EQ(m.pool(MapPool::Stations).records.size(), 1u);
    EXPECT_EQ(m.pool(MapPool::Stations).records[0].bytes.size(), 923u);
    EXPECT_EQ(m.to_bytes(), file);
}

TEST(MapPools, LinkedWordIsWrittenBackAsOne) {
    MapImageBuilder b(MAP_VERSION_2348, 1, 1);
    b.record(MapPool::Places, 1).link(MapPool::Places, {1});
    // The word counts as set for a nonzero value, and the parsed pool keeps just that fact. This
    // is a case where the written file differs from the one read.
    b.section(MapPool::Places).linked = 5;
    auto m = Map::parse(b.build()).value();
    EXPECT_TRUE(m.pool(MapPool::Places).linked);
    const Bytes out = m.to_bytes();
    // The offset comes from the built image but is used in the written one. That works because
    // only the value of a word changes, not the length of any section.
    const std::size_t at = b.build_image().offset(MapBlock::pool(MapPool::Places));
    EXPECT_EQ(load_u32(out, at + 8), 1u);
}

// The chain from head becomes the visiting order only when it visits exactly
// as many slots as there are records.
TEST(MapPools, BrokenChainsFallBackToSlotOrder) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> next;
        std::uint16_t head;
        std::vector<std::uint64_t> order;
    };
    const std::vector<std::uint64_t> slot_order{1, 2, 4};
    // There are 6 slots and 3 records, so a chain must visit exactly 3. "one long" goes 4, 2, 1, 5
    // and visits 4. "loop" returns to 4 after 1, so the walk needs a limit to end at all. "beyond
    // slots" steps to 9, which has no entry in the list.
    const Case cases[] = {
        {"exact chain", {0, 0, 1, 0, 2, 0}, 4, {4, 2, 1}},
        {"one short", {0, 0, 0, 0, 2, 0}, 4, slot_order},
        {"one long", {0, 5, 1, 0, 2, 0}, 4, slot_order},
        {"loop", {0, 4, 1, 0, 2, 0}, 4, slot_order},
        {"head 0", {0, 0, 1, 0, 2, 0}, 0, slot_order},
        {"beyond slots", {0, 0, 9, 0, 2, 0}, 4, slot_order},
        // The walk checks neither use nor repeats: 3 is free, yet counted.
        {"free slot in chain", {0, 0, 3, 0, 2, 0}, 4, {4, 2, 3}},
    };
    for (const Case& c : cases) {
        MapImageBuilder b(MAP_VERSION_2348, 1, 1);
        b.record(MapPool::Objects, 1).record(MapPool::Objects, 2).record(MapPool::Objects, 4);
        b.slots(MapPool::Objects, 6);
        auto& s = b.section(MapPool::Objects);
        s.linked = 1;
        s.next = c.next;
        // These back links fit the exact chain only. The other cases keep them unchanged, which
        // shows that the order comes from head and next alone.
        s.prev = {0, 2, 4, 0, 0, 0};
        s.head = c.head;
        const Bytes file = b.build();
        auto m = Map::parse(file);
        ASSERT_TRUE(m.has_value()) << c.name;
        EXPECT_EQ(m->pool(MapPool::Objects).order, c.order) << c.name;
        // Falling back to slot order does not repair the links. They stay as read, and therefore
        // the file can be written back unchanged.
        EXPECT_EQ(m->pool(MapPool::Objects).next, c.next) << c.name;
        EXPECT_EQ(m->to_bytes(), file) << c.name;
    }
}

TEST(MapTrains, ChainEntryWithoutARecordGivesNoExtras) {
    MapImageBuilder b(MAP_VERSION_2348, 1, 1);
    // Train 1 has a record and a car but is missing from the chain linked below, so no extras are
    // read for it. The chain still counts, because it visits as many slots as there are records.
    b.train(1, 1, 0).train(2, 2, 0).slots(MapPool::Trains, 4);
    b.link(MapPool::Trains, {2, 3});  // 3 is free; two collected for two records
    const Bytes file = b.build();
    auto m = Map::parse(file).value();
    EXPECT_EQ(m.pool(MapPool::Trains).order, (std::vector<std::uint64_t>{2, 3}));
    ASSERT_EQ(m.train_extras.size(), 1u);
    EXPECT_EQ(m.train_extras[0].train_id, 2u);
    EXPECT_EQ(m.to_bytes(), file);
}

TEST(MapTrains, RecordsTooShortForTheExtraFieldsAreRefused) {
    // The fields that describe the extras end within the first 105 bytes of a train record, so 105
    // is the shortest length accepted once a train exists, and 104 is one too few.
    for (std::uint32_t len : {104u, 105u}) {
        MapImageBuilder b(MAP_VERSION_2348, 1, 1);
        b.record_size(MapPool::Trains, len).record(MapPool::Trains, 1);
        auto m = Map::parse(b.build());
        if (len == 105) {
            EXPECT_TRUE(m.has_value());
        } else {
            ASSERT_FALSE(m.has_value());
            EXPECT_EQ(m.error().message(),
                      fmt::format("file is {} bytes, too short for train records long enough "
                                  "for their extras",
                                  b.build().size()));
        }
    }
    // Without a train record there is nothing to read, whatever the length.
    MapImageBuilder empty(MAP_VERSION_2348, 1, 1);
    empty.record_size(MapPool::Trains, 3);
    EXPECT_TRUE(Map::parse(empty.build()).has_value());
}

TEST(MapRules, NegativeCountsAndLengthsNameTheirPart) {
    MapImageBuilder b(MAP_VERSION_2348, 1, 1);
    b.rule({.condition = "c",
            .tokens_a = {1},
            .tokens_b = {2},
            .message = "m",
            .text2 = "2",
            .text3 = "3",
            .title = "t"});
    const auto img = b.build_image();
    // poke_le takes offsets relative to the rules block, so the start of the first rule is turned
    // from a file offset into a relative one.
    const std::size_t rule = img.offset(MapBlock::rule(0)) - img.offset(MapBlock::rules());
    const std::size_t fixed = rule + b.layout().rule_block_len;
    struct Case {
        std::size_t offset;  // in the rules block
        const char* what;
    };
    // Behind the fixed block, each one-character text takes 4 + 1 = 5 bytes and the two tokens
    // take 8. The lengths therefore sit at fixed + 0 for the condition, + 13 for the message, + 18
    // and + 23 for the short texts and + 28 for the title.
    const Case cases[] = {
        {0, "the rule count"},
        {rule + 4, "rule tokens"},
        {fixed, "a rule condition"},
        {fixed + 5 + 8, "a rule message"},
        {fixed + 5 + 8 + 5, "a rule text"},
        {fixed + 5 + 8 + 10, "a rule text"},
        {fixed + 5 + 8 + 15, "a rule title"},
    };
    for (const Case& c : cases) {
        MapImageBuilder poked = b;
        poked.poke_le<std::int32_t>(MapBlock::rules(), c.offset, -1);
        // what_of also requires the kind Truncated, so a negative count or length is reported as a
        // file too short for the part, not as an error of its own.
        EXPECT_EQ(what_of(poked.build()), c.what) << c.offset;
    }
    // A huge token count or text length is refused before anything is allocated.
    for (std::size_t offset : {rule + 4, fixed}) {
        MapImageBuilder poked = b;
        poked.poke_le<std::int32_t>(MapBlock::rules(), offset,
                                    std::numeric_limits<std::int32_t>::max());
        // Only the refusal matters here, so the name of the part is left open.
        EXPECT_NE(what_of(poked.build()), "<parsed>");
    }
    // A count far above the rules present only fails at the first missing rule.
    MapImageBuilder many = b;
    // The rule present is read normally and the second one is missing, so the error names a rule
    // and not the count.
    many.poke_le<std::int32_t>(MapBlock::rules(), 0, 1'000'000'000);
    EXPECT_EQ(what_of(many.build()), "a rule");
}

TEST(MapChecksum, KnownInputs) {
    // Literal sums pin the algorithm itself. The tests below compare against map_checksum and
    // would still pass if its result changed.
    const Bytes abc{'a', 'b', 'c'};
    EXPECT_EQ(map_checksum(abc), 0x067C0A55u);
    EXPECT_EQ(map_checksum(ByteView{}), 0u);
    EXPECT_EQ(map_checksum(Bytes{1}), 0x00030005u);
}

TEST(MapChecksum, WrittenInLayout2348OverTheZeroedField) {
    // The stored sum is deliberately wrong for this content, and the file must parse all the same.
    auto m = Map::parse(full_builder(MAP_VERSION_2348).stored_checksum(0x11111111).build()).value();
    EXPECT_EQ(m.checksum, 0x11111111u);  // kept as read, never checked
    const Bytes out = m.to_bytes();
    EXPECT_EQ(m.to_bytes(), out);
    // The sum covers the whole file with its own field set to 0, so the field has to be cleared
    // here before the sum is computed again.
    Bytes zeroed = out;
    store_le<std::uint32_t>(zeroed, HEADER_CHECKSUM_OFFSET, 0);
    EXPECT_EQ(load_u32(out, HEADER_CHECKSUM_OFFSET), map_checksum(zeroed));
    EXPECT_EQ(Map::parse(out)->checksum, map_checksum(zeroed));
}

TEST(MapChecksum, Layout233CKeepsItsHeaderBytes) {
    // The value is no sum of the file, so finding it again in the output shows that writing this
    // layout leaves the field alone.
    const Bytes file = full_builder(MAP_VERSION_233C).stored_checksum(0xDEADBEEF).build();
    auto m = Map::parse(file).value();
    EXPECT_EQ(m.checksum, 0xDEADBEEFu);
    EXPECT_EQ(load_u32(m.to_bytes(), HEADER_CHECKSUM_OFFSET), 0xDEADBEEFu);
}

TEST(MapElevation, BilinearInsideAndClampedOutside) {
    MapImageBuilder b(MAP_VERSION_2348, 2, 1);
    // Corners: row 0 = 0, 10, 20; row 1 = 100, 110, 120.
    b.elevations({0, 10, 20, 100, 110, 120});
    const Map m = Map::parse(b.build()).value();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y, h;
    };
    // At (1.25, 0.75) the upper row gives 10 + 0.25 * 10 = 12.5 and the lower row 112.5, and 0.75
    // of the way down between them is 87.5. Positions outside are clamped to the edge, so (9, 9)
    // becomes corner (2, 1) with 120. A NaN coordinate counts as 0, which gives 15 for (1.5, NaN).
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},   {0.5f, 0.0f, 5.0f},    {0.5f, 0.5f, 55.0f}, {1.25f, 0.75f, 87.5f},
        {-3.0f, -1.0f, 0.0f}, {nan, nan, 0.0f},      {2.0f, 0.0f, 20.0f}, {9.0f, 9.0f, 120.0f},
        {1.0f, 1.0f, 110.0f}, {-0.5f, 2.0f, 100.0f}, {1.5f, nan, 15.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(m.elevation_at(c.x, c.y), c.h) << c.x << "," << c.y;
    // A default map has no corners to read from, so the lookup must give 0 before it indexes
    // anything.
    EXPECT_EQ(Map{}.elevation_at(1.0f, 1.0f), 0.0f);
}

TEST(MapRecords, RecordByIdSearchesTheList) {
    const std::vector<PoolRecord> records{{{1}, 4}, {{2}, 9}};
    // The result points at the element in the caller's list and is no copy, so it is valid only as
    // long as that list is.
    EXPECT_EQ(Map::record_by_id(records, 9), &records[1]);
    EXPECT_EQ(Map::record_by_id(records, 5), nullptr);
    EXPECT_EQ(Map::record_by_id({}, 0), nullptr);
}

TEST(PoolRecords, FoundByIdWalkedAscendingNeverMoved) {
    PoolRecords r{{Bytes{9}, 9}, {Bytes{3}, 3}};
    PoolRecord* three = r.find(3);
    ASSERT_NE(three, nullptr);
    // Adds 1990 records and then drops the 995 with even ids. Storage that moves its elements when
    // it grows or closes gaps would leave the pointer to record 3 dangling.
    for (std::uint64_t id = 10; id < 2000; ++id)
        r.insert({Bytes{1}, id});
    for (std::uint64_t id = 10; id < 2000; id += 2)
        EXPECT_TRUE(r.erase(id));
    EXPECT_EQ(r.find(3), three);  // others came and went; this one stayed put
    EXPECT_EQ(three->bytes, Bytes{3});
    EXPECT_FALSE(r.erase(10));
    EXPECT_EQ(r.size(), 2u + 995u);
    EXPECT_EQ(r.after(3)->id, 9u);
    // Id 10 was dropped, so the next id held after 9 is 11. The walk skips gaps in the ids.
    EXPECT_EQ(r.after(9)->id, 11u);
    EXPECT_EQ(r.after(1999), nullptr);
    EXPECT_EQ(r[2].id, 11u);
    r.insert({Bytes{4, 4}, 3});  // an id held already gets the new bytes
    EXPECT_EQ(r.find(3)->bytes, (Bytes{4, 4}));
    // Ids must lie below MAX_POOL_SLOTS. A larger one is refused with a null pointer, and the
    // container stays as it was.
    EXPECT_EQ(r.insert({Bytes{}, MAX_POOL_SLOTS}), nullptr);
    std::uint64_t before = 0;
    std::size_t seen = 0;
    for (const PoolRecord& rec : r) {
        EXPECT_LT(before, rec.id);
        before = rec.id;
        ++seen;
    }
    EXPECT_EQ(seen, r.size());
    // The copy is filled in ascending order and has none of the gaps that the erased records left
    // in r. Equality must therefore compare ids and bytes, not where the records are stored.
    PoolRecords same;
    for (const PoolRecord& rec : r)
        same.push_back(rec);
    EXPECT_EQ(same, r);
}

TEST(PoolRecords, RefilledPlacesHoldOnlyTheNewBytes) {
    PoolRecords r;
    const Bytes five{1, 2, 3, 4, 5};
    ASSERT_NE(r.insert(7, five, 3), nullptr);  // cut to the length
    EXPECT_EQ(r.find(7)->bytes, (Bytes{1, 2, 3}));
    r.insert(8, five, 7);  // zero-filled to the length
    EXPECT_EQ(r.find(8)->bytes, (Bytes{1, 2, 3, 4, 5, 0, 0}));
    // Kept through the changes below to see that this record stays where it is while others are
    // dropped and added around it.
    PoolRecord* eight = r.find(8);
    // A dropped record's place, refilled under another id with fewer bytes,
    // shows none of the old ones, and the walk stays ascending.
    EXPECT_TRUE(r.erase(7));
    r.insert(9, Bytes{6}, 2);
    r.insert({Bytes{}, 2});
    EXPECT_EQ(r.find(8), eight);
    EXPECT_EQ(r.find(7), nullptr);
    EXPECT_EQ(r.find(9)->bytes, (Bytes{6, 0}));
    EXPECT_EQ(r.find(2)->bytes, Bytes{});
    std::vector<std::uint64_t> ids;
    for (const PoolRecord& rec : r)
        ids.push_back(rec.id);
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{2, 8, 9}));
    EXPECT_EQ(r.insert(MAX_POOL_SLOTS, five, 1), nullptr);
    EXPECT_EQ(r, (PoolRecords{{Bytes{}, 2}, {Bytes{1, 2, 3, 4, 5, 0, 0}, 8}, {Bytes{6, 0}, 9}}));
    // A place refilled at its old length is overwritten where it is: the
    // fewer new bytes, then zeros, none of the old ones.
    EXPECT_TRUE(r.erase(8));
    // The place of record 8 is the only free one at this point, so record 11 must land in it. The
    // pointer taken earlier then shows the new id and bytes.
    r.insert(11, Bytes{9}, 7);
    EXPECT_EQ(r.find(11), eight);
    EXPECT_EQ(r.find(11)->bytes, (Bytes{9, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.find(11)->id, 11u);
}

TEST(PoolRecords, PlacesRefilledAtTheirLengthHoldExactlyTheNewBytes) {
    // Every length a refill copies by its own short path (none, bytes one
    // by one, two words of four, two of eight) and the longer ones, each
    // into a place whose old bytes differ from every new one.
    for (std::size_t len = 0; len <= 20; ++len) {
        PoolRecords r;
        // The old bytes are all 0xEE, while the new ones are 1 to 20 and the cut-off byte is 0x77.
        // Any byte left over, zeroed by mistake or copied from past the length can be recognised.
        r.insert(4, Bytes(len, 0xEE), len);
        PoolRecord* place = r.find(4);
        ASSERT_TRUE(r.erase(4));
        Bytes fresh(len);
        for (std::size_t i = 0; i < len; ++i)
            fresh[i] = static_cast<std::uint8_t>(i + 1);
        Bytes longer = fresh;
        longer.push_back(0x77);  // past the length: cut off
        ASSERT_NE(r.insert(3, longer, len), nullptr) << len;
        EXPECT_EQ(r.find(3), place) << len;
        EXPECT_EQ(r.find(3)->bytes, fresh) << len;
        EXPECT_EQ(r.find(3)->id, 3u);
        EXPECT_EQ(r.find(4), nullptr);
        EXPECT_TRUE(r.contains(3));
        EXPECT_EQ(r.size(), 1u);
    }
}

TEST(PoolRecords, CopiesFindTheirOwnRecordsMovesKeepThem) {
    PoolRecords r{{Bytes{1}, 1}, {Bytes{2}, 2}, {Bytes{5}, 5}};
    r.erase(2);  // a hole in the store
    const PoolRecords copy = r;
    EXPECT_EQ(copy, r);
    // A copy that kept pointers into its source would return the same address here, and the
    // changes made to r below would then show up in the copy.
    EXPECT_NE(copy.find(5), r.find(5));  // each indexes its own record
    r.find(5)->bytes = Bytes{7};
    r.insert({Bytes{3}, 2});
    EXPECT_EQ(copy.find(5)->bytes, Bytes{5});
    EXPECT_EQ(copy.find(2), nullptr);
    EXPECT_FALSE(copy.contains(2));
    EXPECT_TRUE(r.contains(2));
    PoolRecords assigned;
    assigned = copy;
    EXPECT_EQ(assigned, copy);
    EXPECT_EQ(assigned.after(1)->id, 5u);

    // Taken before the moves. Both the move constructor and the move assignment hand over the
    // storage as a whole, so the address stays valid through them.
    const PoolRecord* five = r.find(5);
    PoolRecords moved = std::move(r);
    EXPECT_EQ(moved.find(5), five);  // a move leaves the records in place
    EXPECT_EQ(moved.find(2)->bytes, Bytes{3});
    PoolRecords target;
    target = std::move(moved);
    EXPECT_EQ(target.find(5), five);
    EXPECT_EQ(target.size(), 3u);
}

TEST(PoolOrder, KeepsEachIdOnceInItsPlace) {
    PoolOrder o{5, 2, 7};
    o.push_back(2);  // held already: moves last
    EXPECT_EQ(o, (std::vector<std::uint64_t>{5, 7, 2}));
    // The first argument is the id to insert in front of and the second is the new one, so 1 lands
    // before 5.
    o.insert_before(5, 1);
    o.insert_before(99, 4);  // 99 not held: last
    EXPECT_EQ(o, (std::vector<std::uint64_t>{1, 5, 7, 2, 4}));
    o.erase(5);
    o.erase(4);
    // 8 is not in the list, and erasing it changes nothing.
    o.erase(8);
    EXPECT_EQ(o, (std::vector<std::uint64_t>{1, 7, 2}));
    EXPECT_FALSE(o.contains(5));
    o.sort();
    EXPECT_EQ(o, (std::vector<std::uint64_t>{1, 2, 7}));
    o.push_back(MAX_POOL_SLOTS);  // no pool holds that id
    EXPECT_EQ(o.size(), 3u);
    EXPECT_EQ(PoolOrder(std::vector<std::uint64_t>{3, 3, 1}), (std::vector<std::uint64_t>{3, 1}));
}

TEST(ChangeMark, AnAssignedMapHoldsAValueNeitherMapHeldAndIsComparedByItsContent) {
    Map a;
    a.track_mark.bump();
    a.track_mark.bump();
    // Copy construction keeps the value 2, whereas the assignments below must choose a new one,
    // because the target may already have been seen with its old value.
    Map b = a;  // a copy holds its source's value
    EXPECT_EQ(b.track_mark.value(), 2u);
    Map c;
    c.track_mark.bump();
    // The new value is one above the larger of the two: max(1, 2) + 1 = 3. Taking over the 2 would
    // make c look unchanged to someone who had noted that value.
    c = a;  // above both, even though c's value was below a's
    EXPECT_EQ(c.track_mark.value(), 3u);
    Map d;
    for (int i = 0; i < 5; ++i)
        d.track_mark.bump();
    // Here the target has the larger value, so the result is max(5, 2) + 1 = 6. Move assignment
    // follows the same rule as copy assignment.
    d = std::move(b);
    EXPECT_EQ(d.track_mark.value(), 6u);
    // The mark is no part of the map's content.
    EXPECT_TRUE(a == c);
}

}  // namespace
}  // namespace kelbo::formats
