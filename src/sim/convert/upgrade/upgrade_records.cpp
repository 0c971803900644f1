/*
 * Rebuilds the records of a map from the old layout at their new lengths. Simple pool records are
 * widened and then patched from a table of byte ranges, while companies, cars, routes and rules
 * are written into zeroed buffers. In each case the old bytes are the source of the copies, so
 * they are replaced only once the new record is complete. Nothing here detects converted input, so
 * each step must run just once per map.
 */
#include "sim/convert/upgrade/upgrade_records.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/convert/upgrade/fill.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/scenario/rules/event_record.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"

namespace kelbo::sim {

namespace {

using formats::Bytes;
using formats::ByteView;
using formats::MapPool;

struct PoolUpgrade {
    MapPool pool;
    std::uint64_t new_len;
    std::span<const ByteMove> moves;
};

// Ranges are inclusive positions in the new record, and the last argument of move_old is the old
// position the copy starts from: 1197 to 1211 take old bytes 897 to 911. Bytes that no range names
// keep what widen_record gave them.
constexpr std::array STATION_MOVES{
    move_old(1197, 1211, 897),
    move_zero(97, 1196),
    move_zero(1214, 1215),
};
constexpr std::array PERSON_MOVES{
    move_old(1319, 1397, 1165),
    move_zero(1165, 1318),
};
constexpr std::array LOT_MOVES{move_zero(17, 20)};
constexpr std::array TRAIN_MOVES{move_zero(252, 252)};
constexpr std::array PLACE_MOVES{move_zero(150, 179)};
constexpr std::array TERRITORY_MOVES{move_zero(634, 787)};

constexpr std::array<PoolUpgrade, 6> POOL_UPGRADES{{
    {StationRecord::pool, StationRecord::size, STATION_MOVES},
    {PersonRecord::pool, PersonRecord::size, PERSON_MOVES},
    {LotRecord::pool, LotRecord::size, LOT_MOVES},
    {TrainRecord::pool, TrainRecord::size, TRAIN_MOVES},
    {PlaceRecord::pool, PlaceRecord::size, PLACE_MOVES},
    {TerritoryRecord::pool, TerritoryRecord::size, TERRITORY_MOVES},
}};

// Company records: one per-territory block each, 73 bytes at 991 in the old
// record (493 bytes in the new one); only their first word and the byte
// after it carry over.
constexpr std::size_t OLD_COMPANY_ENTRY = 991;
constexpr std::size_t OLD_COMPANY_ENTRY_LEN = 73;
// The tail starts at old byte 3327, which is 991 + 73 * 32, directly after 32 old entries. These
// ranges therefore hold only while CompanyRecord::territory_blocks is 32; the blocks themselves
// are copied one by one in upgrade_company_record.
constexpr std::array COMPANY_MOVES{
    move_old(0, 975, 0),
    move_old(1130, 1144, 976),
    move_old(16921, 20101, 3327),
};

constexpr std::size_t OLD_CAR_ENTRY = 10;
constexpr std::size_t NEW_CAR_ENTRY = TrainStop::size;
constexpr std::size_t OLD_ROUTE_STEP = 7;

constexpr std::size_t OLD_RULE_BLOCK = 712;
constexpr std::size_t NEW_RULE_BLOCK = EventRecord::size;
// The runs carry 373 + 273 + 66 = 712 bytes, the whole old block. The gaps at 373 to 449 and 723
// to 799 stay zero.
constexpr std::array RULE_MOVES{
    move_old(0, 372, 0),
    move_old(450, 722, 373),
    move_old(800, 865, 646),
};

}  // namespace

Bytes upgrade_company_record(ByteView old) {
    Bytes out(CompanyRecord::size, 0);
    apply_moves(out, old, COMPANY_MOVES);
    for (std::size_t k = 0; k < CompanyRecord::territory_blocks; ++k) {
        const std::size_t from = OLD_COMPANY_ENTRY + OLD_COMPANY_ENTRY_LEN * k;
        const std::size_t to = CompanyRecord::territory_rights[k].at;
        // Five bytes per block; for k = 1 they come from old bytes 1064 to 1068. The rest of the
        // new block stays zero.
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
            apply_moves(widened, r.bytes, u.moves);
            // A converted train starts in territory 1.
            if (u.pool == TrainRecord::pool)
                record_span<TrainRecord>(map, widened).set(TrainRecord::territory, 1);
            // The old bytes may go only now, since both the widening and the moves read them.
            r.bytes = std::move(widened);
        }
        // Set outside the record loop, so that an empty pool also gets the new length.
        pool.record_size = u.new_len;
    }
    formats::SlotPool& companies = map.pool(CompanyRecord::pool);
    for (formats::PoolRecord& r : companies.records)
        r.bytes = upgrade_company_record(r.bytes);
    companies.record_size = CompanyRecord::size;
}

Bytes upgrade_car_block(ByteView old) {
    // The division drops an incomplete last entry: 25 old bytes give two cars.
    const std::size_t n = old.size() / OLD_CAR_ENTRY;
    Bytes out(n * NEW_CAR_ENTRY, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const ByteView from = old.subspan(k * OLD_CAR_ENTRY, OLD_CAR_ENTRY);
        std::uint8_t* to = out.data() + k * NEW_CAR_ENTRY;
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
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
    // The first 6 * n bytes are copied as one run, not step by step. For n = 3, 18 of 21 old bytes
    // are kept and the last 6 of the 24 new bytes stay zero.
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
    apply_moves(out, old.first(std::min(old.size(), OLD_RULE_BLOCK)), RULE_MOVES);
    // A fresh block holds every field: nothing to count.
    formats::RecordFaults faults;
    formats::RecordSpan<EventRecord>(out, faults).set(EventRecord::message_once, 1);
    return out;
}

void upgrade_rules(formats::Map& map) {
    for (formats::Rule& r : map.rules)
        r.fixed = upgrade_rule_block(r.fixed);
}

}  // namespace kelbo::sim
