/*
 * Checks how a map is flattened into a list of paths with values, and how two maps are compared
 * path by path. The tests build small maps in memory, change single bytes or whole parts, and look
 * up the resulting rows by path. A table of changes then runs savefields_diff against the plain
 * diff_by_flatten, in both directions, so that the two must agree on content and order. The
 * remaining tests cover notes, limits on the number of rows, path patterns and the text form of
 * values.
 */
#include "formats/savefields/savefields.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "formats/savefields/savefields_detail.hpp"

namespace {

using namespace kelbo::formats;

// Both header lengths are the layout's header_base plus the same 198 bytes, giving 35412 and
// 34905.
constexpr std::size_t HEADER_LEN_2348 = 35214 + 198;
constexpr std::size_t HEADER_LEN_233C = 34707 + 198;

// A small map built directly: a 2 x 1 grid, empty pools, no rules.
Map small_map(std::uint32_t version = MAP_VERSION_2348) {
    // The layout numbers have to match the version by hand, because no parser runs here to fill
    // them in.
    Map m;
    const bool newer = version == MAP_VERSION_2348;
    m.version = version;
    m.layout.version = version;
    m.layout.header_base = newer ? 35214 : 34707;
    m.layout.state_len = newer ? 14964 : 10696;
    m.layout.route_step_size = newer ? 8 : 7;
    m.header.assign(newer ? HEADER_LEN_2348 : HEADER_LEN_233C, 0);
    store_le<std::uint32_t>(m.header, 0, version);
    std::memcpy(m.header.data() + 4, "Test map", 8);
    // The grid size is kept twice, in the header bytes 561 and 563 and in width and height below;
    // a test that changes one leaves the other as it was.
    store_le<std::uint16_t>(m.header, 561, 2);
    store_le<std::uint16_t>(m.header, 563, 1);
    m.state.assign(m.layout.state_len, 0);
    m.trailer.assign(TRAILER_LEN, 0);
    m.width = 2;
    m.height = 1;
    m.tiles.resize(2);
    // One tile gets a non-zero terrain, so that a mix-up of the two tiles is visible.
    m.tiles[1].set_terrain(0x40);
    // Elevations belong to tile corners, so a 2 x 1 grid has (2 + 1) * (1 + 1) = 6 of them, row by
    // row.
    m.elevation = {0, 1, 2, -3, 4, 5};
    return m;
}

// Keeps the order of the fields, since several tests check which row follows which.
std::vector<std::string> paths(const std::vector<SaveField>& fields) {
    std::vector<std::string> out;
    for (const auto& f : fields)
        out.push_back(f.path);
    return out;
}

// Returns the first field with this path, or null. The pointer refers into the given vector, so it
// must not be used after that vector is reassigned or destroyed. Callers that read the value
// straight away rely on the path being present.
const SaveField* find(const std::vector<SaveField>& fields, std::string_view path) {
    for (const auto& f : fields)
        if (f.path == path) return &f;
    return nullptr;
}

TEST(SaveFieldsFlatten, HeaderFieldsWithRawChunksInEveryGap) {
    const auto fields = savefields_flatten(small_map());
    std::vector<std::string> named;
    std::size_t raw_bytes = 0;
    for (const auto& f : fields) {
        if (!f.path.starts_with("header.")) continue;
        if (f.path.starts_with("header.raw[")) {
            // Raw chunks are tied to byte positions, which differ between layouts, so they carry
            // the flag that keeps them out of a comparison across versions.
            EXPECT_TRUE(f.layout_dependent);
            const auto& b = std::get<Bytes>(f.value.value);
            // A chunk holds at most 4 bytes, so one changed byte shows up as one short row.
            EXPECT_LE(b.size(), 4u);
            raw_bytes += b.size();
        } else {
            named.push_back(f.path);
        }
    }
    EXPECT_EQ(named,
              (std::vector<std::string>{"header.version", "header.name", "header.title",
                                        "header.width", "header.height", "header.checksum"}));
    // The gaps 336..561, 565..34551 and 34555..35412; name and title trail
    // only zero bytes, which are left out.
    EXPECT_EQ(raw_bytes, (561 - 336) + (34551 - 565) + (35412 - 34555));
    const auto all = paths(fields);
    const auto title = std::find(all.begin(), all.end(), "header.title");
    ASSERT_NE(title, all.end());
    // The gap 336..561 has 225 bytes: 56 chunks of 4 and one of a single byte, 57 rows in all. It
    // starts at 0x150 and its last chunk is 0x230..0x231, directly in front of the width.
    EXPECT_EQ(*(title + 1), "header.raw[0x150..0x154]");
    EXPECT_EQ(*(title + 57), "header.raw[0x230..0x231]");
    EXPECT_EQ(*(title + 58), "header.width");
    // The gap after the height starts at 565 = 0x235, so its first chunk has 3 bytes and the
    // following ones start at multiples of 4.
    EXPECT_NE(find(fields, "header.raw[0x235..0x238]"), nullptr);  // cut at a multiple of 4
    EXPECT_EQ(find(fields, "header.version")->value, SaveFieldValue::of_int(MAP_VERSION_2348));
    EXPECT_TRUE(find(fields, "header.version")->layout_dependent);
    EXPECT_EQ(find(fields, "header.name")->value, SaveFieldValue::of_text("Test map"));
}

TEST(SaveFieldsFlatten, StateTrailerGridAndPools) {
    Map m = small_map();
    // State bytes 12 to 21 hold a signed count of minutes, then year, month, day, hour and minute,
    // which flatten joins into one date and one time text.
    store_le<std::int32_t>(m.state, 12, -5);
    store_le<std::uint16_t>(m.state, 16, 1830);
    m.state[18] = 3;
    m.state[19] = 7;
    m.state[20] = 9;
    m.state[21] = 5;
    // The seed is read as unsigned, so all bits set gives 4294967295, unlike pool_type below,
    // where 0xFFFFFFFE is shown as -2.
    store_le<std::uint32_t>(m.trailer, 46, 0xFFFFFFFF);
    SlotPool& p = m.pool(MapPool::Pool70);
    p.slots = 2;
    p.record_size = 3;
    p.linked = true;
    p.pool_type = 0xFFFFFFFE;
    p.grow_step = -1;
    // 0xFD has bit 1 clear, the slot of the single record below.
    p.bitmap = {0xFD};
    p.records = {PoolRecord{Bytes{1, 2, 3}, 1}};
    p.count = 1;
    p.next = {0, 0};
    p.prev = {0xF00D, 0};
    const auto fields = savefields_flatten(m);
    EXPECT_EQ(find(fields, "state.game_time_minutes")->value, SaveFieldValue::of_int(-5));
    EXPECT_EQ(find(fields, "state.date")->value, SaveFieldValue::of_text("1830-03-07"));
    EXPECT_EQ(find(fields, "state.time")->value, SaveFieldValue::of_text("09:05"));
    EXPECT_EQ(find(fields, "trailer.game_seed")->value, SaveFieldValue::of_int(0xFFFFFFFF));
    EXPECT_EQ(find(fields, "tiles[1,0].terrain")->value, SaveFieldValue::of_int(0x40));
    EXPECT_EQ(find(fields, "tiles[1,0].rest")->value, SaveFieldValue::of_bytes(Bytes(8, 0)));
    // Paths name x before y: index 3 in rows of 3 corners is x = 0, y = 1, where small_map put -3.
    EXPECT_EQ(find(fields, "elevation[0,1]")->value, SaveFieldValue::of_int(-3));
    EXPECT_EQ(find(fields, "pool_70.pool_type")->value, SaveFieldValue::of_int(-2));
    EXPECT_EQ(find(fields, "pool_70.field_0c")->value, SaveFieldValue::of_int(-1));
    EXPECT_EQ(find(fields, "pool_70.linked")->value, SaveFieldValue::of_int(1));
    EXPECT_TRUE(find(fields, "pool_70.record_size")->layout_dependent);
    EXPECT_EQ(find(fields, "pool_70[1].raw[0x0..0x3]")->value, SaveFieldValue::of_bytes({1, 2, 3}));
    EXPECT_EQ(find(fields, "pool_70.prev[0]")->value, SaveFieldValue::of_int(0xF00D));
    const auto all = paths(fields);
    const auto slots = std::find(all.begin(), all.end(), "pool_70.slots");
    ASSERT_NE(slots, all.end());
    // The records come between the bitmap and the link arrays, and a 3-byte record without named
    // fields becomes a single short chunk.
    EXPECT_EQ(std::vector<std::string>(slots, slots + 16),
              (std::vector<std::string>{
                  "pool_70.slots", "pool_70.record_size", "pool_70.linked", "pool_70.field_00",
                  "pool_70.field_04", "pool_70.field_0c", "pool_70.count", "pool_70.pool_type",
                  "pool_70.head", "pool_70.tail", "pool_70.bitmap", "pool_70[1].raw[0x0..0x3]",
                  "pool_70.next[0]", "pool_70.next[1]", "pool_70.prev[0]", "pool_70.prev[1]"}));
    // With no rules in the map, their count is the last row.
    EXPECT_EQ(all.back(), "rules.count");
}

TEST(SaveFieldsFlatten, TextFieldTrailingBytes) {
    Map m = small_map();
    Bytes station(60, 0);
    // The name starts at record byte 26, so its five letters end at 30 and the NUL sits at byte 31
    // = 0x1f.
    std::memcpy(station.data() + 26, "Hello", 5);  // NUL at field byte 5
    m.pool(MapPool::Stations).records = {PoolRecord{station, 3}};
    auto fields = savefields_flatten(m);
    std::vector<std::string> st;
    for (const auto& f : fields)
        if (f.path.starts_with("stations[3]")) st.push_back(f.path);
    // Zero bytes behind the text add nothing; the other gaps are all listed.
    EXPECT_EQ(std::count(st.begin(), st.end(), "stations[3].name"), 1);
    // Chunks 0x1f and 0x20 would be the first ones behind the text; being all zero, they must be
    // left out.
    for (const auto& p : st)
        EXPECT_FALSE(p.starts_with("stations[3].raw[0x1f")) << p;
    EXPECT_EQ(std::count_if(st.begin(), st.end(),
                            [](const auto& p) { return p.starts_with("stations[3].raw[0x20"); }),
              0);

    // A non-zero byte behind the NUL is not part of the text but must not get lost, so the chunk
    // 0x24..0x28 around it is listed. The chunk in front of it holds zeros and stays out, and the
    // name is still Hello.
    m.pool(MapPool::Stations).records[0].bytes[26 + 10] = 7;  // record byte 36
    fields = savefields_flatten(m);
    ASSERT_NE(find(fields, "stations[3].raw[0x24..0x28]"), nullptr);
    EXPECT_EQ(find(fields, "stations[3].raw[0x24..0x28]")->value,
              SaveFieldValue::of_bytes({7, 0, 0, 0}));
    EXPECT_EQ(find(fields, "stations[3].raw[0x20..0x24]"), nullptr);
    EXPECT_EQ(find(fields, "stations[3].name")->value, SaveFieldValue::of_text("Hello"));
}

TEST(SaveFieldsFlatten, RouteFlagsAndRules) {
    Map m = small_map();
    TrainExtras e;
    e.train_id = 7;
    e.cars = Bytes(3, 1);
    // The route is stored by column rather than step by step, so the flag words of both steps lie
    // together at the end, at bytes 12 and 14.
    e.route = Bytes(16, 0);  // two steps: 12 bytes of columns, then two flag words
    store_le<std::uint16_t>(e.route, 12, 0x1234);
    store_le<std::uint16_t>(e.route, 14, 0xFFFF);
    m.train_extras = {e};
    Rule r;
    r.fixed = Bytes(16, 0);
    store_le<std::int32_t>(r.fixed, 4, 2);
    r.condition = "cond";
    r.tokens_a = {1, -2};
    r.tokens_b = {3, 4};
    r.title = "T";
    m.rules = {r};
    const auto fields = savefields_flatten(m);
    // Extras are named by their train_id, 7, and not by their index in train_extras, which is 0.
    EXPECT_EQ(find(fields, "trains[7].cars.raw[0x0..0x3]")->value,
              SaveFieldValue::of_bytes({1, 1, 1}));
    EXPECT_NE(find(fields, "trains[7].route.raw[0x8..0xc]"), nullptr);
    EXPECT_EQ(find(fields, "trains[7].route.raw[0xc..0x10]"), nullptr);
    // Each flag word is split into its low 4 bits and the rest: 0x1234 gives flags 0x4 and
    // flags_heap 0x1230. This lets the two halves differ, and be noted, separately.
    EXPECT_EQ(find(fields, "trains[7].route.flags[0]")->value, SaveFieldValue::of_int(0x4));
    EXPECT_EQ(find(fields, "trains[7].route.flags_heap[0]")->value, SaveFieldValue::of_int(0x1230));
    EXPECT_EQ(find(fields, "trains[7].route.flags[1]")->value, SaveFieldValue::of_int(0xF));
    EXPECT_EQ(find(fields, "rules.count")->value, SaveFieldValue::of_int(1));
    EXPECT_EQ(find(fields, "rules[0].fixed.tokens")->value, SaveFieldValue::of_int(2));
    EXPECT_EQ(find(fields, "rules[0].tokens_a[1]")->value, SaveFieldValue::of_int(-2));
    EXPECT_EQ(find(fields, "rules[0].title")->value, SaveFieldValue::of_text("T"));
    const auto all = paths(fields);
    // The 16 fixed bytes give four rows, because the token count at byte 4 is named. The texts
    // that were never set still get rows, so a text set in one map is compared with an empty one
    // rather than a missing path.
    EXPECT_EQ(
        std::vector<std::string>(all.end() - 13, all.end()),
        (std::vector<std::string>{
            "rules[0].fixed.raw[0x0..0x4]", "rules[0].fixed.tokens", "rules[0].fixed.raw[0x8..0xc]",
            "rules[0].fixed.raw[0xc..0x10]", "rules[0].condition", "rules[0].tokens_a[0]",
            "rules[0].tokens_a[1]", "rules[0].tokens_b[0]", "rules[0].tokens_b[1]",
            "rules[0].message", "rules[0].text2", "rules[0].text3", "rules[0].title"}));

    // A route that is not whole 8-byte steps stays one block.
    m.train_extras[0].route = Bytes(7, 0);
    // Seven bytes give the chunks 0x0..0x4 and 0x4..0x7, with no flag rows split off.
    const auto odd = savefields_flatten(m);
    EXPECT_NE(find(odd, "trains[7].route.raw[0x4..0x7]"), nullptr);
    EXPECT_EQ(find(odd, "trains[7].route.flags[0]"), nullptr);
}

TEST(SaveFieldsDiff, LayoutDependentFieldsAcrossVersions) {
    Map a = small_map(MAP_VERSION_233C);
    Map b = small_map(MAP_VERSION_2348);
    // Terrain and record size differ here as well, but both depend on the layout and are dropped
    // between two versions. The elevation at index 2, which is x = 2, y = 0, is the one row left.
    b.tiles[0].set_terrain(0x80);
    a.pool(MapPool::Trains).record_size = 323;
    b.pool(MapPool::Trains).record_size = 400;
    b.elevation[2] = 9;
    const auto diffs = savefields_diff(a, b);
    ASSERT_EQ(diffs.size(), 1u);
    EXPECT_EQ(diffs[0].path, "elevation[2,0]");
    EXPECT_EQ(diffs[0].a, SaveFieldValue::of_int(2));
    EXPECT_EQ(diffs[0].b, SaveFieldValue::of_int(9));
    EXPECT_EQ(diffs[0].note, std::nullopt);

    // The same differences between two maps of one layout are all listed.
    Map c = small_map();
    c.tiles[0].set_terrain(0x80);
    // With equal layouts the terrain counts, although the same kind of change was dropped above.
    const auto same = savefields_diff(small_map(), c);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].path, "tiles[0,0].terrain");
}

TEST(SaveFieldsDiff, PathsOnlyInOneMap) {
    Map a = small_map();
    Map b = small_map();
    b.pool(MapPool::Places).records = {PoolRecord{Bytes(2, 0), 5}};
    a.rules = {Rule{}};
    a.rules[0].condition = "x";
    const auto diffs = savefields_diff(a, b);
    ASSERT_FALSE(diffs.empty());
    // The first map sets the order of the rows, and paths found just in the second follow at the
    // end. That is why the place, whose pool comes before the rules in a flattened map, is listed
    // last here.
    EXPECT_EQ(diffs.front().path, "rules.count");
    EXPECT_EQ(diffs.back().path, "places[5].id");
    EXPECT_EQ(diffs.back().a, std::nullopt);
    EXPECT_EQ(diffs.back().b, SaveFieldValue::of_int(0));
    const auto cond = std::find_if(diffs.begin(), diffs.end(), [](const FieldDiff& d) {
        return d.path == "rules[0].condition";
    });
    ASSERT_NE(cond, diffs.end());
    // A missing side is nullopt, which is different from a field that exists and holds 0 or an
    // empty text.
    EXPECT_EQ(cond->b, std::nullopt);
}

TEST(SaveFieldsDiff, NotesByPathRangeAndMask) {
    Map a = small_map();
    Map b = small_map();
    // State bytes 46..53: the interface view kind, noted by its mask.
    b.state[46] = 1;
    b.state[53] = 0x80;
    // A header checksum and a preview byte.
    store_le<std::uint32_t>(b.header, HEADER_CHECKSUM_OFFSET, 1);
    // Byte 1000 is 0x3e8, so it falls into the chunk 0x3e8..0x3ec.
    b.header[1000] = 5;
    // A train record: bytes 52..55 overlap the pointer at 55..59; byte 187 bit 0x10.
    Bytes train(200, 0);
    a.pool(MapPool::Trains).records = {PoolRecord{train, 4}};
    // Byte 52 is outside the pointer itself, but its chunk 52..56 overlaps the range 55..59, and
    // for a note given by range the overlap is enough.
    train[52] = 1;
    train[187] = 0x10;
    // Byte 120 belongs to no noted range, which shows that a changed chunk of the same record can
    // go without a note.
    train[120] = 1;
    b.pool(MapPool::Trains).records = {PoolRecord{train, 4}};
    // A person field that is noted only in layout 0x2348.
    Bytes person(1400, 0);
    a.pool(MapPool::Persons).records = {PoolRecord{person, 2}};
    person[1360] = 1;
    b.pool(MapPool::Persons).records = {PoolRecord{person, 2}};

    const auto diffs = savefields_diff(a, b);
    auto note_of = [&](std::string_view path) -> std::string {
        for (const auto& d : diffs)
            if (d.path == path) return d.note.value_or("(none)");
        return "(no diff)";
    };
    // The masked bytes 46..53 span several chunks: byte 46 falls into 44..48 and byte 53 into
    // 52..56, and both must get the note.
    EXPECT_TRUE(note_of("state.raw[0x2c..0x30]").starts_with("interface view kind"));
    EXPECT_TRUE(note_of("state.raw[0x34..0x38]").starts_with("interface view kind"));
    EXPECT_TRUE(note_of("header.checksum").starts_with("buffer checksum"));
    EXPECT_TRUE(note_of("header.raw[0x3e8..0x3ec]").starts_with("170x170 preview"));
    EXPECT_EQ(note_of("trains[4].raw[0x34..0x38]"),
              "heap pointer stored raw in the train record; differs per process and sandbox path");
    EXPECT_TRUE(note_of("trains[4].raw[0xb8..0xbc]").starts_with("sound handle"));
    EXPECT_EQ(note_of("trains[4].raw[0x78..0x7c]"), "(none)");
    EXPECT_TRUE(note_of("persons[2].raw[0x550..0x554]").starts_with("new 0x2348 field"));

    // One more bit outside the masked bytes in the same chunk: no note.
    b.state[45] = 1;
    // 0x11 against 0 changes bit 0x10, which the mask covers, and bit 0x01, which it does not. A
    // masked note holds when the whole difference lies inside the mask, so here it is dropped;
    // state byte 45 does the same to the chunk 44..48.
    b.pool(MapPool::Trains).records[0].bytes[187] = 0x11;
    const auto more = savefields_diff(a, b);
    for (const auto& d : more)
        if (d.path == "state.raw[0x2c..0x30]" || d.path == "trains[4].raw[0xb8..0xbc]") {
            EXPECT_EQ(d.note, std::nullopt) << d.path;
        }
}

TEST(SaveFieldsDiff, NoteOfLayoutOnlyRowFollowsEitherMap) {
    Map a = small_map(MAP_VERSION_233C);
    Map b = small_map(MAP_VERSION_2348);
    TrainExtras e;
    e.train_id = 1;
    // Eight bytes are one whole step in layout 0x2348, so b gets flag rows that a, without extras,
    // has no match for. The note must be found even though the first map has the other layout.
    e.route = Bytes(8, 0);
    b.train_extras = {e};
    const auto diffs = savefields_diff(a, b);
    const auto heap = std::find_if(diffs.begin(), diffs.end(), [](const FieldDiff& d) {
        return d.path == "trains[1].route.flags_heap[0]";
    });
    ASSERT_NE(heap, diffs.end());
    ASSERT_TRUE(heap->note.has_value());
    EXPECT_TRUE(heap->note->starts_with("bits 4-15 of a route step flag"));
}

// Two maps that differ in many parts at once, each case changing `b` (and
// sometimes `a`) from the same small map.
struct DiffCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; all they need
    // comes in through the two maps.
    void (*change)(Map& a, Map& b);
};

// The name may have at most 19 bytes: it starts at 26 and its NUL must come before byte 46, where
// the tail is written. A tail of 0 gives a record with nothing behind the text.
Bytes station_bytes(std::string_view name, std::uint8_t tail) {
    Bytes r(60, 0);
    std::memcpy(r.data() + 26, name.data(), name.size());
    r[26 + 20] = tail;  // behind the NUL of the name
    r[59] = tail;
    return r;
}

// The route is filled with fill + 1, so that bytes taken from the cars by mistake would not match.
TrainExtras extra(std::uint64_t id, std::size_t cars, std::size_t route, std::uint8_t fill) {
    TrainExtras e;
    e.train_id = id;
    e.cars = Bytes(cars, fill);
    e.route = Bytes(route, static_cast<std::uint8_t>(fill + 1));
    return e;
}

// Gives a map something in the parts that the cases below change. Cases look up stations 1, 3 and
// 4, trains 2 and 5 and rules 0 and 1, so these must stay present.
void some_pools(Map& m) {
    SlotPool& st = m.pool(MapPool::Stations);
    st.slots = 6;
    st.linked = true;
    st.bitmap = {0x01};
    st.records = {PoolRecord{station_bytes("North", 0), 1}, PoolRecord{station_bytes("Mill", 2), 3},
                  PoolRecord{station_bytes("Dock", 0), 4}};
    // Entries are indexed by slot and link the used slots 1, 3 and 4 in both directions: next[1] =
    // 3 and next[3] = 4, prev[4] = 3 and prev[3] = 1.
    st.next = {0, 3, 0, 4, 0, 0};
    st.prev = {0, 0, 0, 1, 3, 0};
    m.pool(MapPool::Trains).records = {PoolRecord{Bytes(200, 0), 2}, PoolRecord{Bytes(200, 1), 5}};
    m.train_extras = {extra(2, 3, 16, 7), extra(5, 2, 24, 9)};
    Rule r;
    r.fixed = Bytes(16, 0);
    r.condition = "year > 1900";
    r.tokens_a = {1, 2};
    r.tokens_b = {3};
    r.message = "hello";
    m.rules = {r, r};
}

const DiffCase DIFF_CASES[] = {
    {"one header byte and the title",
     [](Map&, Map& b) {
         // Byte 5000 lies in the raw gap 565..34551, while byte 300 lies in front of the first gap
         // at 336, among the named texts.
         b.header[5000] = 1;
         b.header[300] = 'x';
     }},
    {"text with its NUL moved and bytes behind it",
     [](Map&, Map& b) {
         // The longer name moves the NUL from record byte 30 to 35, so the bytes behind the text
         // start at different places in the two maps. Station 1 keeps its name and gets just a
         // byte behind it.
         b.pool(MapPool::Stations).records.find(3)->bytes = station_bytes("Mill Lane", 5);
         b.pool(MapPool::Stations).records.find(1)->bytes[26 + 30] = 4;
     }},
    {"records only in one map, ids interleaved",
     [](Map& a, Map& b) {
         // Leaves stations 1 and 4 in a but 1, 2 and 3 in b, so a walk over both lists has to skip
         // ahead on either side.
         a.pool(MapPool::Stations).records.erase(3);
         b.pool(MapPool::Stations).records.erase(4);
         b.pool(MapPool::Stations).records.insert(PoolRecord{station_bytes("East", 1), 2});
         b.pool(MapPool::Persons).records.insert(PoolRecord{Bytes(1400, 3), 9});
     }},
    {"records of other lengths",
     [](Map&, Map& b) {
         // One record gets shorter and one longer, so each map has chunks that the other lacks.
         b.pool(MapPool::Stations).records.find(4)->bytes.resize(40);
         b.pool(MapPool::Trains).records.find(2)->bytes.resize(230, 6);
     }},
    {"pool words, bitmap and link arrays of other lengths",
     [](Map&, Map& b) {
         SlotPool& st = b.pool(MapPool::Stations);
         st.count = 9;
         st.head = 3;
         st.bitmap = {0x03};
         // next grows from 6 to 8 entries and prev shrinks to 4, so each map has link rows of its
         // own.
         st.next.resize(8, 1);
         st.prev.resize(4);
         st.prev[1] = 2;
     }},
    {"tiles and corners in grids of other widths",
     [](Map&, Map& b) {
         b.width = 3;
         b.tiles.resize(3);
         b.tiles[2].bytes[5] = 1;
         // A width of 3 needs (3 + 1) * 2 = 8 corners. The same index now means another corner: 3
         // is x = 0, y = 1 in a but x = 3, y = 0 in b, so values must be matched by path and not
         // by index.
         b.elevation.resize(8, 7);
     }},
    {"tiles of a map without width",
     [](Map& a, Map& b) {
         // The two tiles stay stored although the width is 0, so an index cannot simply be divided
         // by the width to get x and y.
         a.width = 0;
         b.tiles[0].bytes[9] = 2;
         b.tiles.resize(1);
     }},
    {"grid values in one width",
     [](Map&, Map& b) {
         b.tiles[0].set_terrain(3);
         b.tiles[1].bytes[4] = 8;
         b.elevation[4] = -1;
     }},
    {"train extras reordered, cut and grown",
     [](Map& a, Map& b) {
         a.train_extras.push_back(extra(8, 1, 8, 1));
         // The shared ids 2 and 5 come in the opposite order, 8 is just in a and 9 just in b. The
         // route of train 2 shrinks to 15 bytes, no longer whole steps, so its rows change from
         // flags to plain chunks.
         b.train_extras = {extra(9, 1, 8, 2), extra(5, 5, 32, 9), extra(2, 3, 15, 7)};
     }},
    {"train extras holding one id twice",
     [](Map&, Map& b) {
         // Two entries with id 5 produce the same paths twice, so a lookup by id has to treat
         // repeats as the flattened lists do.
         b.train_extras = {extra(5, 2, 24, 9), extra(5, 2, 16, 3)};
     }},
    {"rules changed, grown and added",
     [](Map&, Map& b) {
         // Covers one token changed and one added, a list emptied, a longer fixed part and a third
         // rule, which also changes rules.count.
         b.rules[0].tokens_a = {1, 5, 6};
         b.rules[0].tokens_b = {};
         b.rules[0].title = "T";
         b.rules[1].fixed[9] = 1;
         b.rules[1].fixed.resize(20);
         b.rules.push_back(b.rules[0]);
     }},
    {"maps of two layouts",
     [](Map& a, Map& b) {
         // Replaces a with a map of the older version that has the same pools, so layout-dependent
         // rows must be dropped while changes like the elevation stay.
         Map old = small_map(MAP_VERSION_233C);
         some_pools(old);
         a = std::move(old);
         b.tiles[0].set_terrain(9);
         b.elevation[1] = 4;
         b.pool(MapPool::Stations).records.find(3)->bytes = station_bytes("Mill Lane", 5);
         b.train_extras[0].route.resize(15);
     }},
    {"noted fields",
     [](Map&, Map& b) {
         b.state[46] = 1;
         store_le<std::uint32_t>(b.header, HEADER_CHECKSUM_OFFSET, 1);
         // Byte 56 was 1 in every copy of this record and lies within the noted pointer range
         // 55..59.
         b.pool(MapPool::Trains).records.find(5)->bytes[56] = 0;
     }},
};

TEST(SaveFieldsDiff, PartByPartMatchesTheWholeFlattenDiff) {
    for (const DiffCase& c : DIFF_CASES) {
        Map a = small_map();
        some_pools(a);
        // b is copied after the pools are filled, so the differences come from the case alone.
        Map b = a;
        c.change(a, b);
        // Both directions are run because the first map decides the order, which turns rows
        // missing in one map into rows added at the end.
        for (const auto& [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
            const auto want = savefields_detail::diff_by_flatten(*x, *y);
            // An empty result would mean that the case changed nothing and that the comparison
            // below proves nothing.
            ASSERT_FALSE(want.empty()) << c.name;
            EXPECT_EQ(savefields_diff(*x, *y), want) << c.name;
        }
        EXPECT_TRUE(savefields_diff(a, a).empty()) << c.name;
    }
}

TEST(SaveFieldsDiff, LimitListsTheFirstFieldsAndCountsTheRest) {
    Map a = small_map();
    some_pools(a);
    Map b = a;
    // The case is found by the start of its name, so renaming it in the table has to be followed
    // here; the iterator is used without a check.
    const auto extras = std::find_if(std::begin(DIFF_CASES), std::end(DIFF_CASES), [](auto& c) {
        return std::string_view(c.name).starts_with("train extras reordered");
    });
    extras->change(a, b);  // fields only b has come last
    b.elevation[0] = 9;
    b.state[46] = 1;  // noted
    const auto all = savefields_diff(a, b);
    std::vector<FieldDiff> unnoted;
    std::copy_if(all.begin(), all.end(), std::back_inserter(unnoted),
                 [](const FieldDiff& d) { return !d.note; });
    // These checks make sure that the limits below really cut something: more than 6 rows without
    // a note, at least one with a note, and a last row that just b has.
    ASSERT_GT(unnoted.size(), 6u);
    ASSERT_LT(unnoted.size(), all.size());
    ASSERT_EQ(all.back().a, std::nullopt);

    struct Case {
        SaveDiffLimit limit;
        const std::vector<FieldDiff>* of;
    } cases[] = {
        {{.max_fields = 0}, &all},
        {{.max_fields = 5}, &all},
        {{.max_fields = all.size() - 1}, &all},
        {{.max_fields = all.size()}, &all},
        {{.max_fields = 4, .unnoted_only = true}, &unnoted},
        {{.unnoted_only = true}, &unnoted},
    };
    for (const Case& c : cases) {
        const SaveDiffList got = savefields_diff(a, b, c.limit);
        const std::size_t n = std::min(c.limit.max_fields, c.of->size());
        EXPECT_EQ(got.fields, std::vector<FieldDiff>(c.of->begin(), c.of->begin() + n))
            << c.limit.max_fields;
        // The count of the rest follows the same filter as the rows: with unnoted_only, noted rows
        // are neither listed nor counted in more.
        EXPECT_EQ(got.more, c.of->size() - n) << c.limit.max_fields;
    }
}

// A star stands for one or more digits, so empty brackets and 12x both fail. The pattern must
// cover the whole text, which is why header does not match header.x.
TEST(SaveFieldsPattern, StarConsumesDigits) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"trains[*]", "trains[4]", true},
        {"trains[*]", "trains[]", false},
        {"trains[*]", "trains[12x]", false},
        {"trains[*]", "trains[12].route", false},
        {"rules[*].fixed", "rules[0].fixed", true},
        {"trains[*].route.flags_heap[*]", "trains[31].route.flags_heap[105]", true},
        {"header", "header.x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(savefields_pattern_match(c.pattern, c.text), c.match)
            << c.pattern << " " << c.text;
}

TEST(SaveFieldValueDisplay, IntsTextsAndBytes) {
    EXPECT_EQ(to_string(SaveFieldValue::of_int(-3)), "-3");
    EXPECT_EQ(to_string(SaveFieldValue::of_int(1234567890123)), "1234567890123");
    EXPECT_EQ(to_string(SaveFieldValue::of_text("say \"hi\"\\")), R"("say \"hi\"\\")");
    // The length 8 is given because the text contains a NUL, at which a plain string literal would
    // end.
    EXPECT_EQ(to_string(SaveFieldValue::of_text(std::string("a\0b\t\r\n\x1b\x7f", 8))),
              R"("a\0b\t\r\n\u{1b}\u{7f}")");
    EXPECT_EQ(to_string(SaveFieldValue::of_text("Z\xC3\xBCrich")), "\"Z\xC3\xBCrich\"");
    // The two bytes are the UTF-8 form of the control character U+0085, which is escaped by its
    // code point, while the printable letter above stays as it is.
    EXPECT_EQ(to_string(SaveFieldValue::of_text("\xC2\x85")), R"("\u{85}")");
    EXPECT_EQ(to_string(SaveFieldValue::of_bytes({})), "");
    EXPECT_EQ(to_string(SaveFieldValue::of_bytes({0xAB, 1, 2})), "ab0102");
    Bytes b24(24);
    for (std::size_t i = 0; i < b24.size(); ++i)
        b24[i] = static_cast<std::uint8_t>(i);
    // Bytes are shown in groups of four; 24 of them still fit in full.
    EXPECT_EQ(to_string(SaveFieldValue::of_bytes(b24)),
              "00010203 04050607 08090a0b 0c0d0e0f 10111213 14151617");
    Bytes b25 = b24;
    b25.push_back(0xFF);
    // The 25th byte is cut off, and the total length is added so that a shortened value can be
    // told from a full one.
    EXPECT_EQ(to_string(SaveFieldValue::of_bytes(b25)),
              "00010203 04050607 08090a0b 0c0d0e0f 10111213 14151617..(25 bytes)");
}

}  // namespace
