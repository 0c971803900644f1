/*
 * Tests the digest by which two worlds are compared section by section, from its wire layout and
 * the hashing of one slot pool up to the text report on two daily snapshots. Many of the tests
 * load a world from game_builder, copy it, change one byte in the copy and look at which section
 * bit digest_diff_bits reports. The copies share no state, so the unchanged world stays usable as
 * the reference. For snapshots the order matters: set_peers opens the session, keep_saves is set
 * on that session, and only then does DailySnapshot::take keep a save that digest_diff_report can
 * compare field by field.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <algorithm>

#include "formats/map/map.hpp"
#include "sim/core/fnv.hpp"
#include "sim/core/pool.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/network/seats.hpp"
#include "sim/network/state_digest.hpp"
#include "sim/world/world.hpp"
#include "support/map_image_builder.hpp"
#include "support/seat_map.hpp"
#include "support/world_loader.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::MapPool;

using support::load_world;

// Two human persons, a station, a train with extras, a rule and a few tiles.
support::MapImageBuilder game_builder() {
    // Identities 1 and 2 match those the peers declare in the tests below, so each peer gets the
    // same person whatever order the peers are listed in.
    auto b = support::seat_map_builder(
        {{.slot = 1, .human = true, .identity = 1}, {.slot = 2, .human = true, .identity = 2}});
    b.record(MapPool::Stations, 2, Bytes{1, 2, 3});
    b.link(MapPool::Stations, {2});
    b.train(1, 2, 3);
    b.rule({.condition = "a", .tokens_a = {1}, .tokens_b = {2}, .message = "m"});
    formats::Tile t;
    // Byte 6 is 0x21, so the bit 0x20 that the digest leaves out is set here.
    t.bytes = {1, 2, 3, 4, 5, 6, 0x21, 8, 9, 10};
    b.tile(1, 1, t);
    b.elevation(2, 2, -7);
    b.record(MapPool::Pool78, 1, Bytes{9});
    b.record(MapPool::Pool78, 3, Bytes{8});
    // The link order 3, 1 is the reverse of the id order, so a copy that sorts the links can be
    // told from one that keeps them.
    b.link(MapPool::Pool78, {3, 1});
    return b;
}

// A world without a sim is hashed with a null map, which compute_state_digest accepts.
StateDigest digest(const World& w) {
    return compute_state_digest(w, w.sim ? &w.sim->map : nullptr);
}

// Looks the person up by id, not by position, and dereferences the result unchecked, so the id
// must exist.
formats::Bytes& person_bytes(World& w, std::uint64_t id) {
    return *pool_get_mut(w.sim->map.pool(MapPool::Persons), id);
}

TEST(StateDigestWire, FieldsAtTheirOffsets) {
    // Each byte of the first three values is different, so a swapped byte order or a shifted
    // offset shows.
    const StateDigest d{.rng = 0x04030201,
                        .clock = 0x08070605,
                        .roster = 0x1011121314151617,
                        .companies = 2,
                        .persons = 3,
                        .trains = 4,
                        .industries = 5,
                        .stations = 6,
                        .other = 0xf0000000000000f7};
    // The wire form is 64 bytes: two 4-byte words, then seven 8-byte words, low byte first. The
    // clock 0x08070605 fills bytes 4 to 7, which puts 0x08 at byte 7.
    const auto wire = digest_to_wire(d);
    EXPECT_EQ(wire[0], 0x01);
    EXPECT_EQ(wire[7], 0x08);
    EXPECT_EQ(wire[8], 0x17);
    EXPECT_EQ(wire[15], 0x10);
    // Section i starts at 16 + 8 * i and was given the value i + 2: companies at 16 hold 2,
    // stations at 48 hold 6.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(wire[16 + 8 * i], i + 2) << i;
    EXPECT_EQ(wire[56], 0xf7);
    EXPECT_EQ(wire[63], 0xf0);
    EXPECT_EQ(digest_from_wire(wire), d);
    // One byte short of 64 is refused as a whole rather than read in part.
    EXPECT_EQ(digest_from_wire(formats::ByteView(wire).first(63)), std::nullopt);
}

TEST(StateDigestDiff, OneBitPerSection) {
    const StateDigest base{};
    EXPECT_EQ(digest_diff_bits(base, base), 0);
    // A member pointer lets one loop set each 64-bit section in turn. The rng and clock words are
    // narrower, do not fit this pointer type and are tested after the loop.
    struct Case {
        std::uint64_t StateDigest::*field;
        std::uint8_t bit;
    };
    for (auto [field, bit] :
         {Case{&StateDigest::roster, DIGEST_CLOCK_ROSTER},
          Case{&StateDigest::companies, DIGEST_COMPANIES},
          Case{&StateDigest::persons, DIGEST_PERSONS}, Case{&StateDigest::trains, DIGEST_TRAINS},
          Case{&StateDigest::industries, DIGEST_INDUSTRIES},
          Case{&StateDigest::stations, DIGEST_STATIONS}, Case{&StateDigest::other, DIGEST_OTHER}}) {
        StateDigest d = base;
        d.*field = 1;
        EXPECT_EQ(digest_diff_bits(base, d), bit);
    }
    StateDigest d = base;
    d.rng = 1;
    EXPECT_EQ(digest_diff_bits(base, d), DIGEST_RNG);
    d.clock = 1;
    // The arguments are swapped here: the bits do not depend on which side is the base. The clock
    // shares its bit with the roster.
    EXPECT_EQ(digest_diff_bits(d, base), DIGEST_RNG | DIGEST_CLOCK_ROSTER);

    EXPECT_TRUE(digest_section_names(0).empty());
    // The names come in a fixed order of their own, with clock/roster last, although the clock is
    // the second word on the wire.
    EXPECT_EQ(digest_section_names(0xff),
              (std::vector<std::string>{"rng", "companies", "persons", "trains", "industries",
                                        "stations", "other", "clock/roster"}));
    EXPECT_EQ(digest_section_names(DIGEST_OTHER | DIGEST_RNG),
              (std::vector<std::string>{"rng", "other"}));
}

TEST(HashSlotPool, FieldOrder) {
    formats::SlotPool pool;
    pool.slots = 3;
    pool.count = 1;
    pool.records = {{Bytes{0xaa, 0xbb}, 2}};
    pool.bitmap = {0x03};
    pool.linked = true;
    pool.head = 2;
    pool.tail = 2;
    pool.order = {2};
    pool.next = {0, 0, 0};
    pool.prev = {0, 1, 0};

    // The bytes as the digest feeds them, little endian.
    Bytes unlinked = {3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0,    0,    0,   0,
                      0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xaa, 0xbb, 0x03};
    // With links, head and tail come as 4-byte words between the count and the record. The order,
    // next and prev lists follow the bitmap, again 4 bytes an entry, so prev {0, 1, 0} takes
    // twelve bytes.
    Bytes linked = {3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0,
                    0, 0, 0, 0, 0, 0xaa, 0xbb, 0x03, 2, 0, 0, 0,
                    // next
                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                    // prev
                    0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // The pool is marked as linked in both calls; the last argument decides whether the links are
    // hashed.
    EXPECT_EQ(hash_slot_pool(FNV_OFFSET, pool, std::nullopt, false), fnv1a64(FNV_OFFSET, unlinked));
    EXPECT_EQ(hash_slot_pool(FNV_OFFSET, pool, std::nullopt, true), fnv1a64(FNV_OFFSET, linked));
    // The hash continues the running value it is given.
    EXPECT_EQ(hash_slot_pool(77, pool, std::nullopt, false), fnv1a64(77, unlinked));
}

TEST(HashSlotPool, SkipRangeOnlyForLongRecords) {
    formats::SlotPool pool;
    pool.slots = 2;
    pool.count = 1;
    pool.bitmap = {0x01};
    // The end is exclusive: bytes 1357 to 1360 are skipped, and 1361 is hashed again.
    const RecordSkip skip{PersonRecord::identity_bytes.at, PersonRecord::identity_bytes.end()};
    // Hashes a record of len zero bytes with a single 1 at the given place. A place past the end,
    // such as 9999, leaves the record all zero and gives the reference value.
    auto hash_with = [&](std::size_t len, std::size_t at) {
        pool.records = {{Bytes(len, 0), 1}};
        if (at < len) pool.records[0].bytes[at] = 1;
        return hash_slot_pool(FNV_OFFSET, pool, skip, false);
    };
    const std::uint64_t plain = hash_with(1398, 9999);
    for (std::size_t at = 1357; at <= 1360; ++at)
        EXPECT_EQ(hash_with(1398, at), plain) << at;
    EXPECT_NE(hash_with(1398, 1356), plain);
    EXPECT_NE(hash_with(1398, 1361), plain);
    // 1360 bytes cannot hold the whole word: hashed whole.
    EXPECT_NE(hash_with(1360, 1357), hash_with(1360, 9999));
    // 1361 bytes is the shortest record that holds the whole range, so the skip applies and a
    // change in its last byte goes unseen.
    EXPECT_EQ(hash_with(1361, 1360), hash_with(1361, 9999));
}

TEST(StateDigest, EqualForTwoWorldsFromOneSaveAndTheSameCommands) {
    const auto b = game_builder();
    World a = load_world(b);
    World c = load_world(b);
    // The two sides list their peers in opposite order and pass different third arguments. Neither
    // may reach the digest, or machines in one game would disagree from the start.
    set_peers(a, {{"x", 4, 1}, {"y", 9, 2}}, 4);
    set_peers(c, {{"y", 9, 2}, {"x", 4, 1}}, 9);
    EXPECT_EQ(digest(a), digest(c));
    for (World* w : {&a, &c}) {
        w->apply({cmd::SeedRng{1234}});
        w->apply({cmd::SetRuleset{Ruleset{2048}}});
    }
    const StateDigest d = digest(a);
    EXPECT_EQ(d, digest(c));
    EXPECT_EQ(d.rng, 1234u);
    EXPECT_EQ(d.clock, static_cast<std::uint32_t>(a.clock));
    EXPECT_NE(d.other, 0u);
    EXPECT_NE(d.trains, hash_slot_pool(FNV_OFFSET, a.sim->map.pool(MapPool::Trains), {}, true))
        << "the train extras are part of the trains section";

    // A command applied on one side only shows in other (the command hash).
    c.apply({cmd::SeedCrtRng{5}});
    EXPECT_EQ(digest_diff_bits(digest(a), digest(c)), DIGEST_OTHER);
}

TEST(StateDigest, LeavesOutTheSeatIdentityAndTheShadeBit) {
    World a = load_world(game_builder());
    const StateDigest before = digest(a);

    // Seat identity bytes 1357..1360 of a person.
    for (std::size_t at = 1357; at <= 1360; ++at) {
        // A fresh copy for each byte, so changes do not add up. The XOR with a non-zero mask
        // changes the byte whatever it held.
        World w = a;
        person_bytes(w, 2)[at] ^= 0x5a;
        EXPECT_EQ(digest(w), before) << at;
    }
    // 1356 and 1361 border on the skipped bytes, so a range one byte too long at either end would
    // fail here.
    for (std::size_t at : {0u, 290u, 1356u, 1361u}) {
        World w = a;
        person_bytes(w, 2)[at] ^= 0x5a;
        EXPECT_EQ(digest_diff_bits(before, digest(w)), DIGEST_PERSONS) << at;
    }

    // Tile byte 6 bit 0x20, and every other bit of the tile.
    {
        World w = a;
        w.sim->map.tiles[5].bytes[6] ^= 0x20;
        EXPECT_EQ(digest(w), before);
    }
    // 0x10 and 0x40 are the neighbours of the ignored bit within the same byte.
    for (auto [byte, bit] : {std::pair{6, 0x10}, {6, 0x40}, {0, 0x01}, {9, 0x80}}) {
        World w = a;
        w.sim->map.tiles[5].bytes[byte] ^= bit;
        EXPECT_EQ(digest_diff_bits(before, digest(w)), DIGEST_OTHER) << byte << " " << bit;
    }

    // State bytes 1434..14364 are not compared; their neighbours are.
    for (auto [at, counted] :
         {std::pair{1433, true}, {1434, false}, {14364, false}, {14365, true}}) {
        World w = a;
        w.sim->map.state[at] ^= 1;
        EXPECT_EQ(digest_diff_bits(before, digest(w)), counted ? DIGEST_OTHER : 0) << at;
    }

    // The header is not part of the digest, the rules are.
    {
        World w = a;
        w.sim->map.header[100] ^= 1;
        EXPECT_EQ(digest(w), before);
        // Made on top of the header change, which left the digest equal, so the difference comes
        // from the rule alone.
        w.sim->map.rules[0].message = "n";
        EXPECT_EQ(digest_diff_bits(before, digest(w)), DIGEST_OTHER);
    }
}

TEST(StateDigest, WithoutSessionOrMap) {
    World w = load_world(game_builder());
    const StateDigest solo = digest(w);
    // With no peers to hash, the roster section stays at the starting value of the hash.
    EXPECT_EQ(solo.roster, FNV_OFFSET);
    // Without a session the hash ends in a zero command hash: the same as a
    // session without peers whose command hash is still 0.
    w.session = WorldSession{};
    EXPECT_EQ(digest(w), solo);
    w.session->command_hash = 1;
    EXPECT_NE(digest(w).other, solo.other);

    World empty;
    empty.clock = 40320;
    empty.seed_word = 3;
    empty.session = WorldSession{};
    empty.session->peers = {{"a", 5, 1}};
    empty.session->command_hash = 0xabcdef;
    const StateDigest d = compute_state_digest(empty, nullptr);
    // Without a map there is nothing to hash, so this section is the bare command hash.
    EXPECT_EQ(d.other, 0xabcdefu);
    // The roster takes in the peer's net id 5; its name and identity do not enter.
    EXPECT_EQ(d.roster, fnv1a64_u32(FNV_OFFSET, 5));
    EXPECT_EQ(d.clock, 40320u);
    EXPECT_EQ(d.rng, 3u);
    EXPECT_EQ(d.companies + d.persons + d.trains + d.industries + d.stations, 0u);
}

TEST(DailySnapshot, KeepsANormalisedSaveOnlyWhenAsked) {
    World w = load_world(game_builder());
    EXPECT_FALSE(DailySnapshot::take(w, &w.sim->map).save);
    set_peers(w, {{"a", 1, 1}, {"b", 2, 2}}, 1);
    EXPECT_FALSE(DailySnapshot::take(w, &w.sim->map).save);
    w.session->keep_saves = true;
    // The flag alone is not enough: without a map there is nothing to copy.
    EXPECT_FALSE(DailySnapshot::take(w, nullptr).save);

    // Byte 2000 lies within 1434..14364, which the digest does not compare, so the copy must clear
    // it.
    w.sim->map.state[2000] = 7;
    const DailySnapshot snap = DailySnapshot::take(w, &w.sim->map);
    EXPECT_EQ(snap.minute, static_cast<std::uint32_t>(w.clock));
    EXPECT_EQ(snap.digest, digest(w));
    ASSERT_TRUE(snap.save);
    const formats::Map& save = *snap.save;
    EXPECT_EQ(save.state[2000], 0);
    // Person 2 is the second record. Its identity word is cleared, while the word at 294 keeps its
    // value, so the record is not blanked as a whole.
    EXPECT_EQ(formats::load_u32(save.pool(MapPool::Persons).records[1].bytes, 1357), 0u);
    EXPECT_EQ(formats::load_i32(save.pool(MapPool::Persons).records[1].bytes, 294), 2);
    const auto& anim = save.pool(MapPool::Pool78);
    EXPECT_EQ(anim.head, 0);
    EXPECT_EQ(anim.tail, 0);
    // The list is rebuilt in ascending id order from 3, 1, and its links are zeroed, so two sides
    // that differ only in link order give equal copies.
    EXPECT_EQ(anim.order, (std::vector<std::uint64_t>{1, 3}));
    EXPECT_TRUE(std::ranges::all_of(anim.next, [](std::uint16_t v) { return v == 0; }));
    EXPECT_EQ(formats::load_u32(save.header, 35290), 0u);
    // The World's own map is untouched.
    EXPECT_EQ(w.sim->map.state[2000], 7);
    EXPECT_EQ(w.sim->map.pool(MapPool::Pool78).head, 3);
}

TEST(DailySnapshot, HeaderWordsClearedByHeaderLength) {
    // {header length, local company word cleared, word at 35290 cleared}
    struct Case {
        std::size_t len;
        bool company;
        bool word;
    };
    // Each word is cleared only if the header goes on past its end. The word at 35290 ends at
    // 35294: that length leaves it alone, 35295 clears it. The word at 35388 ends at 35392 and is
    // cleared from 35393.
    for (const Case c : {Case{35294, false, false}, Case{35295, false, true},
                         Case{35392, false, true}, Case{35393, true, true}}) {
        formats::Map map;
        // A non-zero filling, so a word that was left alone cannot read as cleared.
        map.header.assign(c.len, 0xAB);
        const formats::Map copy = normalised_save_copy(map);
        ASSERT_EQ(copy.header.size(), c.len);
        const auto at = [&](std::size_t off) { return formats::load_u32(copy.header, off); };
        EXPECT_EQ(at(35290) == 0u, c.word) << c.len;
        // A shorter header does not contain this word, so there is nothing to check.
        if (c.len >= 35392) {
            EXPECT_EQ(at(35388) == 0u, c.company) << c.len;
        }
        // Nothing outside the two words changes.
        EXPECT_EQ(copy.header[35289], 0xAB) << c.len;
        if (c.len > 35294) {
            EXPECT_EQ(copy.header[35294], 0xAB) << c.len;
        }
        if (c.len > 35387) {
            EXPECT_EQ(copy.header[35387], 0xAB) << c.len;
        }
    }
}

TEST(DesyncReport, Lines) {
    World w = load_world(game_builder());
    set_peers(w, {{"a", 1, 1}, {"b", 2, 2}}, 1);
    w.session->keep_saves = true;
    const DailySnapshot mine = DailySnapshot::take(w, &w.sim->map);

    // Against itself: no groups, nothing after the colon.
    EXPECT_EQ(digest_diff_report(mine, mine),
              (std::vector<std::string>{
                  fmt::format("minute {} vs {}; groups: ", mine.minute, mine.minute)}));

    // The same minute, different generator words.
    DailySnapshot theirs = mine;
    theirs.digest.rng = 0x2b;
    DailySnapshot ours = mine;
    ours.digest.rng = 0xdeadbeef;
    // One side without a save still gives a report, made from the digests alone.
    ours.save.reset();
    EXPECT_EQ(digest_diff_report(ours, theirs),
              (std::vector<std::string>{
                  fmt::format("minute {} vs {}; groups: rng", mine.minute, mine.minute),
                  "rng: 0xdeadbeef | 0x0000002b"}));

    // Field lines from the two save copies; a noted difference (the header
    // checksum) and the values the copies normalise give none.
    World other = w;
    other.sim->map.elevation[0] = -3;
    other.sim->map.state[3000] ^= 1;
    other.sim->map.header[formats::HEADER_CHECKSUM_OFFSET] ^= 1;
    person_bytes(other, 1)[1358] ^= 1;
    // One day later: this shows in the two minutes and the clock/roster group, but adds no field
    // line.
    other.clock += 1440;
    const DailySnapshot late = DailySnapshot::take(other, &other.sim->map);
    EXPECT_EQ(digest_diff_report(mine, late),
              (std::vector<std::string>{fmt::format("minute {} vs {}; groups: other, clock/roster",
                                                    mine.minute, mine.minute + 1440),
                                        "elevation[0,0]: 0 | -3"}));
}

TEST(DesyncReport, FieldLinesStopAtTheLimit) {
    World w = load_world(game_builder());
    set_peers(w, {{"a", 1, 1}, {"b", 2, 2}}, 1);
    w.session->keep_saves = true;
    const DailySnapshot mine = DailySnapshot::take(w, &w.sim->map);

    // One changed byte in each of 250 raw chunks of the compared state bytes.
    World other = w;
    // The changes are four bytes apart, so no two share a chunk. With 250 of them the last is at
    // 200 + 4 * 249 = 1196, below byte 1434, where the copies start clearing.
    constexpr std::size_t changed = SAVE_DIFF_LIMIT + 50, first = 200;
    for (std::size_t k = 0; k < changed; ++k)
        other.sim->map.state[first + 4 * k] ^= 1;
    const auto lines = digest_diff_report(mine, DailySnapshot::take(other, &other.sim->map));
    // The heading, one line for each field up to the limit, and the line that counts the rest.
    ASSERT_EQ(lines.size(), 1 + SAVE_DIFF_LIMIT + 1);
    for (std::size_t k = 0; k < SAVE_DIFF_LIMIT; ++k) {
        const std::size_t at = first + 4 * k;
        EXPECT_TRUE(lines[1 + k].starts_with(fmt::format("state.raw[{:#x}..{:#x}]: ", at, at + 4)))
            << lines[1 + k];
    }
    EXPECT_EQ(lines.back(), "... and 50 more fields differ");

    // At the limit exactly, no count line.
    World at_limit = w;
    for (std::size_t k = 0; k < SAVE_DIFF_LIMIT; ++k)
        at_limit.sim->map.state[first + 4 * k] ^= 1;
    const auto full = digest_diff_report(mine, DailySnapshot::take(at_limit, &at_limit.sim->map));
    ASSERT_EQ(full.size(), 1 + SAVE_DIFF_LIMIT);
    EXPECT_TRUE(full.back().starts_with("state.raw[")) << full.back();
}

}  // namespace
}  // namespace kelbo::sim
