/*
 * Keeps cargo lots and money consistent as trains load and unload. A new lot goes on the front of
 * its industry's list and raises the industry's count, then the count at the linked stations;
 * taking it for a car lowers those counts but leaves it in the list. A zero pickup station is what
 * marks a listed lot as still waiting. A returned lot has that mark cleared and the counts raised
 * again, or is unlinked and freed. Lists and counts are separate state in the map, so a change to
 * one needs its match in the other. Money posts go through the train's tallies to the company
 * ledger.
 */
#include "sim/trainstep/stops/arrive.hpp"

#include <algorithm>
#include <limits>

#include "sim/cargo/link_record.hpp"
#include "sim/cargo/link_walk.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/motion.hpp"
#include "sim/trainstep/stops/supply.hpp"

namespace kelbo::sim {

namespace {
using B = IndustryRecord;
using C = CompanyRecord;
using L = LotRecord;
using S = StationRecord;
constexpr std::string_view UNLINK_KEY = "station_unlink_lot";
constexpr std::string_view UNLINK_NOTE =
    "a lot dropped at a station (loaded saves only) was counted or freed there";
constexpr std::string_view UNLINK_REFERENCE = "station_unlink_lot";

// Adds `delta` to the station's waiting count of the cargo; a cargo without
// a station slot has no count.
void station_waiting_add(formats::Map& map, std::int32_t station, std::uint8_t cargo, int delta) {
    const auto slot = cargo_slot(S::waiting, cargo);
    auto s = find_record_mut<StationRecord>(map, station);
    if (!slot || !s) return;
    // Nothing clamps the result at zero, so a unit added for a lot has to be taken off exactly
    // once, or the count drifts from the lots a car can really take.
    s->set(*slot, static_cast<std::int16_t>(s->get(*slot) + delta));
}

// Calls `f` with the station at the other end of each of the industry's
// links, as many as its link count; a missing link ends the walk.
template <typename F>
void for_each_linked_station(const formats::Map& map, std::int32_t industry, F f) {
    const auto b = find_record<IndustryRecord>(map, industry);
    if (!b) return;
    std::int32_t link = b->get(B::link_head);
    // Bounded by the count rather than by a zero link, so a chain that loops back on itself still
    // ends; a zero or negative count visits nothing.
    for (int i = 0; i < b->get(B::link_count); ++i) {
        const auto l = find_record<LinkRecord>(map, link);
        if (!l) return;
        f(static_cast<std::int32_t>(l->get(LinkRecord::other_end)));
        link = l->get(LinkRecord::next);
    }
}

// The walk bound of a lot list: no list holds more lots than the pool.
std::size_t lot_walk_limit(const formats::Map& map) {
    // With 200 records in the pool a walk gives up after 201 steps, so a list that loops through
    // damage cannot hang the step.
    return map.pool(L::pool).records.size() + 1;
}

// The first matching slot wins. Its index is also the index into the industry's per-output
// counters, so a caller has to rule out -1 before using it as one.
int output_slot_of_type(const TrainStepView& view, std::uint8_t type, std::uint8_t cargo) {
    if (type >= view.industry_inputs.size()) return -1;
    const auto& slots = view.industry_inputs[type].slots;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        if (slots[k].output_cargo == cargo) return static_cast<int>(k);
    }
    return -1;
}

void lots_waiting_add(formats::Map& map, std::int32_t industry, int k, int delta) {
    auto b = find_record_mut<IndustryRecord>(map, industry);
    if (!b || k < 0) return;
    const auto f = B::lots_waiting[static_cast<std::size_t>(k)];
    b->set(f, static_cast<std::int16_t>(b->get(f) + delta));
}
}  // namespace

void company_ledger_add(TrainStepView& view, std::int32_t company, std::uint32_t category,
                        double amount) {
    auto c = find_record_mut<CompanyRecord>(view.map, company);
    if (!c) return view.note_missing(PoolKind::Company, company);
    // Tested before any write, so a refused post leaves the rows, the cash and the counter account
    // untouched together.
    if (category >= LEDGER_POST_CATEGORIES) {
        return view.note_violation("company_ledger_add",
                                   "a post past the 13 ledger categories was dropped");
    }
    const auto k = static_cast<std::size_t>(category);
    c->set(C::value_time, 0);
    c->set(C::ledger_year[k], c->get(C::ledger_year[k]) + amount);
    c->set(C::ledger_total[k], c->get(C::ledger_total[k]) + amount);
    // Cash and counter account move by opposite amounts, so their sum stays the same: a post of
    // -200 lowers cash by 200 and raises the counter account by 200.
    c->set(C::balance[C::cash_account], c->get(C::balance[C::cash_account]) + amount);
    c->set(C::balance[C::counter_account], c->get(C::balance[C::counter_account]) - amount);
}

std::int32_t train_tally_add(TrainStepView& view, std::int32_t train, std::uint32_t category,
                             std::int32_t amount) {
    using T = TrainRecord;
    auto t = find_record_mut<TrainRecord>(view.map, train);
    if (!t) {
        view.note_missing(PoolKind::Train, train);
        return 0;
    }
    // The three revenue categories share tally slot 0 and differ only in the ledger row they
    // reach: 101 goes to row 0, while 102 and 103 go to row 1. Other categories are their own
    // slot, so 3 is slot 3.
    const bool revenue = category >= TALLY_REVENUE_CARGO0 && category <= TALLY_REVENUE_OTHER;
    const std::uint32_t slot = revenue ? 0 : category;
    const std::int32_t company = t->get(T::company);
    if (slot >= TALLY_SLOTS) {
        view.note_violation("train_tally_add", "a tally past the 16 slots was dropped");
        return company;
    }
    // Added as unsigned because signed overflow is undefined in C++; the sum wraps instead.
    const auto wrap = [amount](std::int32_t v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) +
                                         static_cast<std::uint32_t>(amount));
    };
    t->set(T::tally_a[slot], wrap(t->get(T::tally_a[slot])));
    t->set(T::tally_b[slot], wrap(t->get(T::tally_b[slot])));
    const auto money = static_cast<double>(amount);
    // Only these three costs also build up the leg's costs. They map to the ledger by adding 5, so
    // the constants have to stay consecutive and in this order.
    if (category >= TALLY_RUNNING && category <= TALLY_FUEL) {
        t->set(T::leg_costs, wrap(t->get(T::leg_costs)));
        // Running 6, car upkeep 7, fuel 8.
        company_ledger_add(view, company, category + 5, money);
    } else if (category == TALLY_REVENUE_CARGO0) {
        company_ledger_add(view, company, 0, money);
    } else if (revenue) {
        company_ledger_add(view, company, 1, money);
    }
    // Categories 0 and 4 to 15 get here with the tallies changed and nothing posted to the ledger.
    return company;
}

bool no_lot_expiry(const formats::Map& map) {
    constexpr std::uint8_t TRAILER_NO_EXPIRY_BIT = 0x40;
    // The size is checked before the read, so a header or trailer too short to hold its option
    // counts as not having it set. Either one alone is enough to switch expiry off.
    const bool header = formats::HeaderBlock::no_lot_expiry.fits(map.header.size()) &&
                        header_block(map).get(formats::HeaderBlock::no_lot_expiry) != 0;
    const bool trailer =
        formats::TrailerBlock::options.fits(map.trailer.size()) &&
        (trailer_block(map).get(formats::TrailerBlock::options) & TRAILER_NO_EXPIRY_BIT) != 0;
    return header || trailer;
}

int industry_output_slot(const TrainStepView& view, std::int32_t industry, std::uint8_t cargo) {
    const auto b = find_record<IndustryRecord>(view.map, industry);
    if (!b) return -1;
    return output_slot_of_type(view, b->get(B::industry_type), cargo);
}

void industry_output_to_stations(TrainStepView& view, std::int32_t industry, std::uint8_t cargo) {
    const auto b = find_record<IndustryRecord>(view.map, industry);
    if (industry <= 0 || !b || b->get(B::link_count) <= 0) return;
    const auto links = static_cast<std::uint32_t>(b->get(B::link_count));
    // Every station counts the new unit before any is recomputed, so each
    // recompute sees it at all of them.
    for (std::uint32_t i = 0; i < links; ++i) {
        // Counted once per link; station_lot_detach takes the unit off again by walking the
        // industry's links in the same way.
        station_waiting_add(view.map, industry_linked_station(view, industry, i), cargo, 1);
    }
    for (std::uint32_t i = 0; i < links; ++i) {
        const std::int32_t s = industry_linked_station(view, industry, i);
        station_recompute_supply_demand(view, s);
        if (auto st = find_record_mut<StationRecord>(view.map, s)) {
            st->set(S::lots_offered, static_cast<std::int16_t>(st->get(S::lots_offered) + 1));
        }
    }
}

bool industry_add_lot(TrainStepView& view, std::int32_t industry, std::uint8_t cargo) {
    auto b = find_record_mut<IndustryRecord>(view.map, industry);
    if (!b) {
        view.note_missing(PoolKind::Industry, industry);
        return false;
    }
    if (b->get(B::destroyed) != 0) return false;
    const int k = output_slot_of_type(view, b->get(B::industry_type), cargo);
    if (k < 0) return false;
    const auto ku = static_cast<std::size_t>(k);
    // Only lots still waiting count against the limit, since station_take_lot lowers the number.
    // At 49 a lot is made and the count becomes 50; at 50 the call is refused.
    if (!no_lot_expiry(view.map) && b->get(B::lots_waiting[ku]) >= LOTS_WAITING_LIMIT) return false;
    b->set(B::lots_made[ku], static_cast<std::uint8_t>(b->get(B::lots_made[ku]) + 1));
    b->set(B::lots_waiting[ku], static_cast<std::int16_t>(b->get(B::lots_waiting[ku]) + 1));
    const std::uint16_t head = b->get(B::lot_head);
    const std::int8_t links = b->get(B::link_count);

    formats::SlotPool& pool = view.map.pool(L::pool);
    // Zero-filled because zero has a meaning in these fields: no pickup station, no carrier car
    // and no station link together say the lot waits at its origin. The size is at least the
    // layout's, so the writes below fit even if the pool states a smaller record.
    formats::Bytes rec(std::max<std::size_t>(pool.record_size, L::size), 0);
    auto lot = record_span<LotRecord>(view.map, formats::MutableByteView(rec));
    lot.set(L::cargo, cargo);
    lot.set(L::origin, static_cast<std::uint16_t>(industry));
    lot.set(L::created, view.clock);
    // The old head becomes the new lot's successor, and the industry's head is moved to the new
    // lot only once the pool has given it an id. A failed allocation therefore leaves the list
    // intact.
    lot.set(L::next_of_origin, head);
    const auto id = pool_alloc(view.map, L::pool, rec, &view.deviation_notes);
    if (!id) {
        view.note_violation("industry_make_lot", "the lot pool is full");
        return false;
    }
    if (auto again = find_record_mut<IndustryRecord>(view.map, industry)) {
        again->set(B::lot_head, static_cast<std::uint16_t>(*id));
    }
    return links > 0;
}

void industry_make_lot(TrainStepView& view, std::int32_t industry, std::uint8_t cargo) {
    if (industry_add_lot(view, industry, cargo)) industry_output_to_stations(view, industry, cargo);
}

std::int32_t station_take_lot(TrainStepView& view, std::int32_t station, std::uint8_t cargo,
                              std::int16_t car) {
    const formats::Map& map = view.map;
    const auto s = find_record<StationRecord>(map, station);
    if (!s) {
        view.note_missing(PoolKind::Station, station);
        return 0;
    }
    // The start value lies above the clock so that a lot made this very minute still passes the
    // strict comparison: at clock 2000000500 it is 2000000501. Being strict, the comparison also
    // settles ties for the lot met first, so an industry's lot beats a dropped one of equal age.
    std::int32_t best = std::max(view.clock + 1, 1999999999);
    std::int32_t chosen = 0;
    std::int32_t chosen_industry = 0;
    const std::size_t limit = lot_walk_limit(map);

    for_each_station_link(map, station, [&](const RecordView<LinkRecord>& l) {
        const std::int32_t industry = l.get(LinkRecord::industry);
        const auto b = find_record<IndustryRecord>(map, industry);
        if (industry == 0 || !b) return;
        const int k = output_slot_of_type(view, b->get(B::industry_type), cargo);
        if (k < 0 || b->get(B::lots_waiting[static_cast<std::size_t>(k)]) == 0) return;
        std::uint16_t cur = b->get(B::lot_head);
        for (std::size_t n = 0; cur != 0 && n < limit; ++n) {
            const auto lot = find_record<LotRecord>(map, cur);
            if (!lot) break;
            // Lots already taken stay in the origin's list until they are freed, so the zero
            // pickup station is needed to skip those now riding in cars.
            if (lot->get(L::cargo) == cargo && lot->get(L::pickup_station) == 0 &&
                lot->get(L::created) < best) {
                best = lot->get(L::created);
                chosen = cur;
                chosen_industry = industry;
            }
            cur = lot->get(L::next_of_origin);
        }
    });
    std::uint16_t cur = s->get(S::dropped_head);
    for (std::size_t n = 0; cur != 0 && n < limit; ++n) {
        const auto lot = find_record<LotRecord>(map, cur);
        if (!lot) break;
        if (lot->get(L::cargo) == cargo && lot->get(L::created) < best) {
            best = lot->get(L::created);
            chosen = cur;
        }
        cur = lot->get(L::next_dropped);
    }
    // No lot to give: nothing is written, so the car loads nothing.
    auto lot = find_record_mut<LotRecord>(view.map, chosen);
    if (chosen == 0 || !lot) return 0;

    // Set only on the first loading. A lot loaded again after being dropped keeps its first pickup
    // station, which is the one its delivery is later priced and counted from.
    if (lot->get(L::pickup_station) == 0) {
        lot->set(L::pickup_station, static_cast<std::uint16_t>(s->get(S::station_id)));
    }
    lot->set(L::carrier_car, static_cast<std::uint16_t>(car));
    lot->set(L::loaded_at, view.clock);
    const bool dropped = lot->get(L::station_link) != 0 || lot->get(L::next_dropped) != 0;
    const bool at_station = lot->get(L::station_link) != 0;
    // A lot from an industry leaves the industry's own count here and the stations' counts in the
    // detach below. A dropped lot touches no industry count; the detach lowers only the station
    // that holds it.
    if (!dropped) {
        lots_waiting_add(view.map, chosen_industry,
                         industry_output_slot(view, chosen_industry, cargo), -1);
    }
    station_lot_detach(view.map, view.deviation_notes, chosen);
    if (cargo == formats::CARGO_17 && !at_station) {
        if (auto st = find_record_mut<StationRecord>(view.map, station)) {
            st->set(S::cargo17_loaded, 1);
        }
    }
    return chosen;
}

void lot_back_to_industry(TrainStepView& view, std::int32_t lot_id) {
    auto lot = find_record_mut<LotRecord>(view.map, lot_id);
    const std::uint8_t cargo = lot ? lot->get(L::cargo) : 0;
    const std::int32_t created = lot ? lot->get(L::created) : 0;
    // Without tables there are no rows, so any cargo counts as old and its lot is freed rather
    // than returned.
    const auto& rows = view.tables ? view.tables->cargo_types : std::vector<formats::CargoRow>{};
    bool old = cargo >= rows.size();
    if (!old) {
        // The unsigned difference makes a creation time ahead of the clock look huge, hence old.
        // With a lifetime of 1001 the half is 500: age 499 goes back, age 500 is freed.
        const auto age =
            static_cast<std::uint32_t>(view.clock) - static_cast<std::uint32_t>(created);
        old =
            static_cast<std::int64_t>(age) >= static_cast<std::int64_t>(rows[cargo].lifetime >> 1);
    }
    const std::int32_t origin = lot ? lot->get(L::origin) : 0;
    // A lot whose origin makes no such output would be counted where no
    // station could hand it out again: it is freed instead.
    const int k = industry_output_slot(view, origin, cargo);
    if (lot && !old && origin != 0 && k >= 0) {
        // No list needs changing, because the lot did not leave its origin's list when it was
        // taken. Raising the count and clearing the pickup station make it available to
        // station_take_lot again.
        lots_waiting_add(view.map, origin, k, 1);
        lot->set(L::pickup_station, 0);
        lot->set(L::carrier_car, 0);
        lot->set(L::loaded_at, 0);
        for_each_linked_station(view.map, origin, [&](std::int32_t station) {
            station_waiting_add(view.map, station, cargo, 1);
        });
        record_step(view.step_counters, "lot_back_to_industry");
        return;
    }
    station_unlink_lot(view, lot_id);
}

void station_lot_detach(formats::Map& map, DeviationNotes& notes, std::int32_t lot_id) {
    const auto lot = find_record<LotRecord>(map, lot_id);
    if (lot_id < 1 || !lot) return;
    const std::uint8_t cargo = lot->get(L::cargo);
    if (const std::int32_t at = lot->get(L::station_link); at != 0) {
        station_waiting_add(map, at, cargo, -1);
        const auto slot = cargo_slot(S::waiting, cargo);
        const auto flag = cargo_slot(S::slot_flag_a, cargo);
        auto s = find_record_mut<StationRecord>(map, at);
        // Once the last waiting unit of the cargo is gone, a flag value of 2 falls back to 0;
        // other values are kept.
        if (s && slot && flag && s->get(*slot) == 0 && s->get(*flag) == 2) s->set(*flag, 0);
        note_deviation(notes, UNLINK_KEY, UNLINK_NOTE, UNLINK_REFERENCE);
        return;
    }
    const std::int32_t origin = lot->get(L::origin);
    if (origin == 0) return;
    for_each_linked_station(
        map, origin, [&](std::int32_t station) { station_waiting_add(map, station, cargo, -1); });
}

void station_unlink_lot(TrainStepView& view, std::int32_t lot_id) {
    formats::Map& map = view.map;
    auto lot = find_record_mut<LotRecord>(map, lot_id);
    if (lot_id < 1 || !lot) return;
    if (const std::int32_t origin = lot->get(L::origin); origin != 0) {
        auto b = find_record_mut<IndustryRecord>(map, origin);
        // Tells whether the lot was really found in its origin's list, either as the head or
        // behind a predecessor whose link then skips over it.
        bool held = false;
        if (b && b->get(B::lot_head) != 0) {
            const std::uint16_t next = lot->get(L::next_of_origin);
            std::uint16_t cur = b->get(B::lot_head);
            if (cur == lot_id) {
                b->set(B::lot_head, next);
                held = true;
            } else {
                const std::size_t limit = lot_walk_limit(map);
                for (std::size_t n = 0; cur != 0 && n < limit; ++n) {
                    auto p = find_record_mut<LotRecord>(map, cur);
                    if (!p) break;
                    const std::uint16_t after = p->get(L::next_of_origin);
                    if (after == lot_id) {
                        p->set(L::next_of_origin, next);
                        held = true;
                        break;
                    }
                    cur = after;
                }
            }
            lot->set(L::next_of_origin, 0);
        }
        if (!held) lot->set(L::station_link, 0);
    }
    if (lot->get(L::station_link) != 0) {
        note_deviation(view.deviation_notes, UNLINK_KEY, UNLINK_NOTE, UNLINK_REFERENCE);
    }
    // A lot with a pickup station already left the waiting counts in station_take_lot, so
    // detaching it again would take off a second unit.
    if (lot->get(L::pickup_station) == 0) station_lot_detach(map, view.deviation_notes, lot_id);
    if (const std::int32_t car = lot->get(L::carrier_car); car != 0) {
        auto c = find_record_mut<CarRecord>(map, car);
        // The car is cleared only if it still names this lot, so a car that has since been given
        // another one keeps it.
        if (c && c->get(CarRecord::lot) == lot_id) c->set(CarRecord::lot, 0);
    }
    // Freed last, since the steps above still read the record; the id must not be used as this lot
    // afterwards.
    pool_free(map.pool(L::pool), static_cast<std::uint64_t>(lot_id));
}

}  // namespace kelbo::sim
