/*
 * Turns old-layout pool records, train blocks and rule blocks into their longer successors, using
 * fixed byte positions throughout. Six pools share one table-driven loop; companies need their own
 * function because their 32 entries grow individually and push the tail back. The top-level
 * functions change the map in place, and the block functions return new buffers. Running a step
 * twice would misread its own output: five converted cars, 70 bytes, would count as seven old
 * ones.
 */
#include "sim/convert/upgrade_records.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "sim/convert/fill.hpp"

namespace kelbo::sim {

namespace {

using formats::Bytes;
using formats::ByteView;
using formats::MapPool;

// The span does not own its ranges. It may point at the tables below because they are constants
// that live as long as the program.
struct PoolUpgrade {
    MapPool pool;
    std::uint64_t new_len;
    std::span<const ByteMove> moves;
};

constexpr std::array STATION_MOVES{
    move_old(1197, 1211, 897),
    move_zero(97, 1196),
    move_zero(1214, 1215),
};
// The 79 bytes from old position 1165 move up to 1319, and the 154 positions this opens are
// cleared. The order of the two lines does not matter, as copies read the old record and not the
// widened one.
constexpr std::array PERSON_MOVES{
    move_old(1319, 1397, 1165),
    move_zero(1165, 1318),
};
constexpr std::array LOT_MOVES{move_zero(17, 20)};
constexpr std::array TRAIN_MOVES{move_zero(252, 252)};
constexpr std::array PLACE_MOVES{move_zero(150, 179)};
constexpr std::array TERRITORY_MOVES{move_zero(634, 787)};

constexpr std::array<PoolUpgrade, 6> POOL_UPGRADES{{
    {MapPool::Stations, STATION_LEN_2348, STATION_MOVES},
    {MapPool::Persons, PERSON_LEN_2348, PERSON_MOVES},
    {MapPool::Pool7c, LOT_LEN_2348, LOT_MOVES},
    {MapPool::Trains, TRAIN_LEN_2348, TRAIN_MOVES},
    {MapPool::Places, PLACE_LEN_2348, PLACE_MOVES},
    {MapPool::Territories, TERRITORY_LEN_2348, TERRITORY_MOVES},
}};

// A converted train starts with byte 243 set.
constexpr std::size_t TRAIN_BYTE_SET_TO_ONE = 243;

// Company records: 32 per-territory entries, 73 bytes at 991 in the old
// record, 493 bytes at 1145 in the new one; only their first word and the
// byte after it carry over.
constexpr std::size_t COMPANY_ENTRIES = 32;
constexpr std::size_t OLD_COMPANY_ENTRY = 991;
constexpr std::size_t OLD_COMPANY_ENTRY_LEN = 73;
constexpr std::size_t NEW_COMPANY_ENTRY = 1145;
constexpr std::size_t NEW_COMPANY_ENTRY_LEN = 493;
// New positions 1145 to 16920 are left out here, being the 32 entries of 493 bytes: 1145 + 493 *
// 32 = 16921, where the tail resumes.
constexpr std::array COMPANY_MOVES{
    move_old(0, 975, 0),
    move_old(1130, 1144, 976),
    move_old(16921, 20101, 3327),
};

constexpr std::size_t OLD_CAR_ENTRY = 10;
constexpr std::size_t NEW_CAR_ENTRY = 14;
constexpr std::size_t OLD_ROUTE_STEP = 7;

constexpr std::size_t OLD_RULE_BLOCK = 712;
constexpr std::size_t NEW_RULE_BLOCK = 866;
constexpr std::array RULE_MOVES{
    move_old(0, 372, 0),
    move_old(450, 722, 373),
    move_old(800, 865, 646),
};
constexpr std::size_t RULE_WORD_SET_TO_ONE = 814;

}  // namespace

Bytes upgrade_company_record(ByteView old) {
    Bytes out(COMPANY_LEN_2348, 0);
    apply_moves(out, old, COMPANY_MOVES);
    for (std::size_t k = 0; k < COMPANY_ENTRIES; ++k) {
        const std::size_t from = OLD_COMPANY_ENTRY + OLD_COMPANY_ENTRY_LEN * k;
        const std::size_t to = NEW_COMPANY_ENTRY + NEW_COMPANY_ENTRY_LEN * k;
        // For k = 1 this copies old bytes 1064 to 1068 to 1638 to 1642.
        const std::array moves{move_old(to, to + 4, from)};
        apply_moves(out, old, moves);
    }
    return out;
}

void upgrade_pool_records(formats::Map& map) {
    for (const PoolUpgrade& u : POOL_UPGRADES) {
        formats::SlotPool& pool = map.pool(u.pool);
        for (formats::PoolRecord& r : pool.records) {
            Bytes widened = widen_record(r.bytes, r.id, u.new_len);
            // Must follow widen_record, whose result it patches, and precede the assignment to
            // r.bytes, which is its source.
            apply_moves(widened, r.bytes, u.moves);
            if (u.pool == MapPool::Trains) widened[TRAIN_BYTE_SET_TO_ONE] = 1;
            r.bytes = std::move(widened);
        }
        pool.record_size = u.new_len;
    }
    formats::SlotPool& companies = map.pool(MapPool::Companies);
    for (formats::PoolRecord& r : companies.records)
        r.bytes = upgrade_company_record(r.bytes);
    companies.record_size = COMPANY_LEN_2348;
}

Bytes upgrade_car_block(ByteView old) {
    const std::size_t n = old.size() / OLD_CAR_ENTRY;
    Bytes out(n * NEW_CAR_ENTRY, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const ByteView from = old.subspan(k * OLD_CAR_ENTRY, OLD_CAR_ENTRY);
        std::uint8_t* to = out.data() + k * NEW_CAR_ENTRY;
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        // Clears bit 0x08 and keeps the other seven. Of the 14 new bytes, the last four are never
        // written and stay zero.
        to[3] = static_cast<std::uint8_t>(from[3] & ~0x08u);
        // Two cargo ids were renumbered between the layouts.
        for (std::size_t i = 4; i < OLD_CAR_ENTRY; ++i)
            to[i] = from[i] == 32 ? 44 : from[i] == 33 ? 45 : from[i];
    }
    return out;
}

Bytes upgrade_route_block(ByteView old) {
    const std::size_t n = old.size() / OLD_ROUTE_STEP;
    Bytes out(8 * n, 0);
    // Bytes past 6 * n are not carried over, and the last 2 * n bytes of the result stay zero.
    std::copy_n(old.begin(), 6 * n, out.begin());
    return out;
}

void upgrade_train_extras(formats::Map& map) {
    for (formats::TrainExtras& x : map.train_extras) {
        x.cars = upgrade_car_block(x.cars);
        x.route = upgrade_route_block(x.route);
    }
}

Bytes upgrade_rule_block(ByteView old) {
    Bytes out(NEW_RULE_BLOCK, 0);
    // The limit keeps first() within a shorter block and ignores anything past 712 bytes.
    apply_moves(out, old.first(std::min(old.size(), OLD_RULE_BLOCK)), RULE_MOVES);
    // Position 814 lies inside the last copied run (old bytes 660 to 663), so this store has to
    // come after the moves or the old value would win.
    formats::store_le<std::uint32_t>(out, RULE_WORD_SET_TO_ONE, 1);
    return out;
}

void upgrade_rules(formats::Map& map) {
    for (formats::Rule& r : map.rules)
        r.fixed = upgrade_rule_block(r.fixed);
}

}  // namespace kelbo::sim
