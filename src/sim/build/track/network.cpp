/*
 * Works out which stations can reach each other by track and refreshes what hangs on that: sharing
 * companies, connection bonuses and the figures of each company's first station. The rebuild
 * numbers the networks first, because its later passes read those ids and the station count of
 * each network. Since it plans many routes, station_networks_rebuild_or_defer runs it at once only
 * for small maps and otherwise raises a flag. The remaining functions release or renew train
 * routes and look up a place or a company.
 */
#include "sim/build/track/network.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "formats/numeric.hpp"
#include "sim/build/money.hpp"
#include "sim/build/track/path.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/track/rules.hpp"
#include "sim/trains/route_free.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::sim {

namespace {

using S = StationRecord;
constexpr std::size_t COUNTER_SLOTS = 100;
constexpr std::uint8_t TRIGGER_TRACK_OR_STATION = 4;
constexpr std::int32_t LEDGER_STATION_FEES = 4;

}  // namespace

void station_networks_rebuild(OpContext& ctx) {
    formats::Map& map = ctx.view.map;
    record_step(ctx.view.step_counters, "station_networks_rebuild");
    // Counted per network id: networks whose ids differ by 100 no longer
    // share a slot.
    std::vector<std::int32_t> counter;
    auto count_of = [&](std::uint16_t n) { return n < counter.size() ? counter[n] : 0; };
    auto bump = [&](std::uint16_t n) {
        // Grows to at least 100 slots at first, then just far enough for the id: network 100 needs
        // 101 slots.
        if (n >= counter.size()) counter.resize(std::max<std::size_t>(n + 1, COUNTER_SLOTS));
        ++counter[n];
    };
    const std::vector<std::int32_t> stations = pool_ids_i32(map, S::pool);
    auto station = [&](std::int32_t id) { return find_record_mut<StationRecord>(map, id); };
    // Zero means not yet assigned. The clearing must be complete before numbering starts, or an
    // old id would pass for a new one.
    for (std::int32_t s : stations)
        station(s)->set(S::network, 0);

    std::uint16_t next = 1;
    // The first unassigned station founds a network and gathers the later ones it has a route to.
    // With stations A, B, C and D and track only between A and C, A and C get 1, B founds 2 and D
    // founds 3. A frozen station founds none, but can still be gathered by an earlier one.
    for (std::size_t i = 0; i < stations.size(); ++i) {
        auto c = station(stations[i]);
        if (c->get(S::network) != 0 || c->get(S::supply_frozen) != 0) continue;
        c->set(S::network, next);
        bump(next);
        // Earlier stations need no test: each already has a network or is frozen. Routes are
        // planned from the founder only, not from the stations it gathered.
        for (std::size_t j = i + 1; j < stations.size(); ++j) {
            auto b = station(stations[j]);
            if (b->get(S::network) != 0) continue;
            RouteRequest rq;
            rq.start_x = c->get(S::station_x);
            rq.start_y = c->get(S::station_y);
            rq.target_x = b->get(S::station_x);
            rq.target_y = b->get(S::station_y);
            if (!plan_track_route(ctx, rq).found) continue;
            b->set(S::network, next);
            bump(next);
        }
        ++next;
    }

    const std::vector<std::int32_t> roster =
        state_roster_companies_i32(map.state, 0, state_company_count(map.state));
    for (std::int32_t s : stations) {
        auto a = station(s);
        a->set(S::sharing_companies, 0);
        if (a->get(S::supply_frozen) != 0) continue;
        // Without companies on the roster the count is still 1, the same floor that the max below
        // keeps.
        if (roster.empty()) {
            a->set(S::sharing_companies, 1);
            continue;
        }
        std::int32_t n = 0;
        for (std::int32_t r : roster) {
            const auto rc = find_record<CompanyRecord>(map, r);
            const std::int32_t id = rc ? rc->get(CompanyRecord::company_id) : 0;
            // This is the network id stored before the present run; the last loop of the function
            // replaces it, so moving that loop up would change the counts.
            const std::int32_t net = rc ? rc->get(CompanyRecord::first_station_network) : 0;
            // A company that owns the station and also has its first station in the network counts
            // once.
            if (a->get(S::owner) == id || net == a->get(S::network)) ++n;
        }
        a->set(S::sharing_companies, std::max(n, 1));
    }

    auto place_of = [&](std::int32_t building) -> std::uint16_t {
        const auto b = find_record<IndustryRecord>(map, building);
        return b ? b->get(IndustryRecord::place) : 0;
    };
    for (std::int32_t s : stations) {
        const auto a = find_record<StationRecord>(map, s);
        const std::uint16_t net = a->get(S::network);
        // A network of one station cannot join two places, so the search through the others is
        // spared.
        if (count_of(net) < 2 || a->get(S::supply_frozen) != 0) continue;
        const std::int32_t building = a->get(S::building);
        if (building < 1 || !find_record<IndustryRecord>(map, building)) continue;
        const std::uint16_t p = place_of(building);
        auto place = find_record_mut<PlaceRecord>(map, p);
        if (p == 0 || !place) continue;
        const std::int32_t bonus = place->get(PlaceRecord::connection_bonus);
        if (bonus == 0) continue;
        // Looks for another station of the same network whose building belongs to a different
        // place, of kind 0 or without a record. A second station in the same place does not count.
        const bool joined = std::any_of(stations.begin(), stations.end(), [&](std::int32_t d) {
            if (d == s) return false;
            const auto ds = find_record<StationRecord>(map, d);
            if (ds->get(S::network) != net) return false;
            const std::int32_t db = ds->get(S::building);
            if (!find_record<IndustryRecord>(map, db)) return false;
            const std::uint16_t q = place_of(db);
            if (q == 0 || q == p) return false;
            const auto qr = find_record<PlaceRecord>(map, q);
            return !qr || qr->get(PlaceRecord::kind) == 0;
        });
        if (!joined) continue;
        const std::int32_t owner = a->get(S::owner);
        // Clearing the bonus makes it a single payment: another station of this place later in the
        // loop finds 0 and moves on. It is cleared even when the owner has no company record to
        // credit.
        place->set(PlaceRecord::connection_bonus, 0);
        if (find_record<CompanyRecord>(map, owner))
            company_ledger_add(ctx.view, owner, LEDGER_STATION_FEES, static_cast<double>(bonus));
    }

    for (std::int32_t k : pool_ids_i32(map, CompanyRecord::pool)) {
        auto c = find_record_mut<CompanyRecord>(map, k);
        const std::int32_t s = c->get(CompanyRecord::first_station);
        std::uint16_t net = 0;
        if (const auto fs = find_record<StationRecord>(map, s)) net = fs->get(S::network);
        // A company without a first station gets 0 for both figures, whatever the lookup gave.
        c->set(CompanyRecord::first_station_network, s != 0 ? net : 0);
        c->set(CompanyRecord::first_network_size, s != 0 ? count_of(net) : 0);
    }
    ctx.triggers.push_back(TRIGGER_TRACK_OR_STATION);
}

void trains_route_free_all(OpContext& ctx) {
    for (std::int32_t t : pool_ids_i32(ctx.view.map, TrainRecord::pool))
        train_route_free(ctx.view.map, ctx.image(), ctx.view.deviation_notes, t);
    ctx.view.scratch.consist_refresh_count = 0;
}

void trains_replan_all(OpContext& ctx) {
    // Plans nothing itself; it only sets the retry field on each train.
    for (std::int32_t t : pool_ids_i32(ctx.view.map, TrainRecord::pool))
        ctx.view.write(TrainRecord::path_retry, t, 1);
}

// Returns the place's own id field, not its pool id, or -1 when no candidate lies closer than
// 99999.
std::int32_t nearest_place(const OpContext& ctx, std::int32_t x, std::int32_t y) {
    const formats::Map& map = ctx.view.map;
    // The length test comes first, so a header too short for the field counts as having no
    // expansion.
    const bool expansion = map.header.size() > formats::HeaderBlock::industry_set.at &&
                           header_block(map).get(formats::HeaderBlock::industry_set) != 0;
    std::vector<std::uint64_t> ids = pool_ids(map.pool(PlaceRecord::pool));
    // Ascending order together with the strict comparison below gives a tie to the lowest pool id.
    // Distances are compared as whole numbers, so nearly equal ones can tie.
    std::sort(ids.begin(), ids.end());
    std::int32_t best = 99999;
    std::int32_t result = -1;
    for (std::uint64_t id : ids) {
        const auto p = find_record<PlaceRecord>(map, id);
        const auto px = static_cast<std::int16_t>(p->get(PlaceRecord::x));
        const auto py = static_cast<std::int16_t>(p->get(PlaceRecord::y));
        const std::uint8_t kind = p->get(PlaceRecord::kind);
        // Kind 2 counts only with the expansion and when its tile is not ocean.
        const bool candidate = kind == 0 || (kind == 2 && expansion && !tile_is_ocean(map, px, py));
        if (!candidate) continue;
        // In 64 bits: a tile far off the map (a damaged car position) would
        // wrap the squares of 32 bits and make a distant place the nearest.
        const std::int64_t dx = std::int64_t{x} - px, dy = std::int64_t{y} - py;
        const auto d = formats::saturating_cast<std::int32_t>(
            std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        if (d < best) {
            best = d;
            result = p->get(PlaceRecord::id);
        }
    }
    return result;
}

// Takes the first active human company in pool order; 0 means there is none.
std::int32_t first_human_company(const OpContext& ctx) {
    for (std::int32_t k : pool_ids_i32(ctx.view.map, CompanyRecord::pool)) {
        const auto c = find_record<CompanyRecord>(ctx.view.map, k);
        if (c->get(CompanyRecord::active) != 0 && company_is_human(ctx.view.map, k)) return k;
    }
    return 0;
}

// With 19 stations the rebuild runs now, with 20 it is put off. If no two were joined, 20 unfrozen
// stations would take 190 route plans. While it is deferred, the network fields keep their earlier
// values, so callers cannot count on fresh ones after this returns.
void station_networks_rebuild_or_defer(OpContext& ctx) {
    constexpr std::size_t NETWORK_REBUILD_LIMIT = 20;
    if (pool_ids(ctx.view.map.pool(StationRecord::pool)).size() < NETWORK_REBUILD_LIMIT)
        station_networks_rebuild(ctx);
    else
        ctx.networks_deferred = true;
}

}  // namespace kelbo::sim
