/*
 * Winds up companies and removes persons from the game. company_liquidate deletes the trains,
 * releases the industries, then either destroys stations and track or merely leaves the stations
 * without an owner, and finally retires the company. Owner 0 stands for nobody throughout. Train
 * and track work runs through a TrainStepView that is opened on the Sim and closed before the next
 * phase opens its own. player_remove and stations_destroy_effect are separate entry points, the
 * latter sharing stations_destroy with the full liquidation.
 */
#include "sim/fincmd/liquidate.hpp"

#include <algorithm>
#include <ranges>
#include <utility>

#include "sim/build/context.hpp"
#include "sim/build/sites/demolish.hpp"
#include "sim/build/train.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/manager.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/fincmd/retire.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/growth.hpp"
#include "sim/towns/growth_destroy.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using B = IndustryRecord;
using P = PersonRecord;
using S = StationRecord;
using formats::StateBlock;

// Returns a separate list, so callers can delete records while they walk it. They look each id up
// again, as an earlier deletion may have removed it.
std::vector<std::int32_t> ids_last_first(const formats::Map& map, formats::MapPool pool) {
    std::vector<std::int32_t> ids = pool_ids_i32(map, pool);
    std::ranges::reverse(ids);
    return ids;
}

void delete_company_trains(Sim& sim, World& world, std::int32_t minute, std::int32_t company) {
    TrainStepView view = TrainStepView::open(sim, world, minute);
    for (const std::int32_t t : ids_last_first(view.map, TrainRecord::pool)) {
        const auto train = find_record<TrainRecord>(view.map, t);
        if (!train || train->get(TrainRecord::company) != company) continue;
        // Opened anew for each train, so no deletion works with the context of the one before.
        OpContext ctx = OpContext::open(view);
        train_delete(ctx, t);
    }
    view.close(sim);
}

void unown_industries(Sim& sim, std::int32_t company) {
    for (const std::int32_t g : ids_last_first(sim.map, B::pool)) {
        auto b = find_record_mut<B>(sim.map, g);
        // Records with industry_type 0 are passed over here; a station's building gets its owner
        // cleared in unown_stations instead.
        if (b && b->get(B::owner) == company && b->get(B::industry_type) != 0) b->set(B::owner, 0);
    }
}

void unown_stations(Sim& sim, std::int32_t company) {
    for (const std::int32_t s : ids_last_first(sim.map, S::pool)) {
        auto st = find_record_mut<S>(sim.map, s);
        if (!st || st->get(S::owner) != company) continue;
        st->set(S::owner, 0);
        if (auto b = find_record_mut<B>(sim.map, st->get(S::building))) b->set(B::owner, 0);
    }
}

// Removes the company's stations and track, the track tiles redrawn over the
// whole map against the junctions as they were before anything went.
void remove_stations_and_track(Sim& sim, World& world, std::int32_t minute, std::int32_t company) {
    const auto w = static_cast<std::int32_t>(sim.map.width);
    const auto h = static_cast<std::int32_t>(sim.map.height);
    // Kept outside the block because the context that produces the snapshot ends there, while the
    // redraw needs it after the stations are gone.
    std::optional<JunctionSnapshot> snapshot;
    {
        TrainStepView view = TrainStepView::open(sim, world, minute);
        {
            OpContext ctx = OpContext::open(view);
            track_junction_snapshot(ctx, 0, 0, w - 1, h - 1);
            snapshot = std::move(ctx.junction_snapshot);
        }
        // stations_destroy opens a view of its own, so this one is closed first.
        view.close(sim);
    }
    stations_destroy(sim, world, minute, company, 0);
    // Taken after the stations went but before the track does, unlike the snapshot, which still
    // shows both.
    formats::Bytes grid = junction_grid_full(sim);
    TrainStepView view = TrainStepView::open(sim, world, minute);
    {
        OpContext ctx = OpContext::open(view);
        remove_company_track(ctx, company, 0, true);
        ctx.junction_snapshot = std::move(snapshot);
        // The grid is lent to the context for the redraw and taken back before the context ends;
        // it then becomes sim.ground_flags.
        ctx.whole_map_junctions = std::move(grid);
        track_tiles_recompute(ctx, 0, 0, w, h);
        if (ctx.whole_map_junctions) grid = std::move(*ctx.whole_map_junctions);
    }
    view.close(sim);
    sim.ground_flags = std::move(grid);
}

}  // namespace

// The order matters: trains go before the track under them, and the company is retired last, after
// the steps that search for records by its id. Without full, stations and track stay on the map
// and only the ownership of stations and their buildings is cleared.
void company_liquidate(Sim& sim, World& world, std::int32_t minute, std::int32_t company,
                       bool full) {
    delete_company_trains(sim, world, minute, company);
    unown_industries(sim, company);
    if (full)
        remove_stations_and_track(sim, world, minute, company);
    else
        unown_stations(sim, company);
    company_retire(sim, company, !full);
    record_step(sim.step_counters, "company_liquidate");
}

void player_remove(Sim& sim, std::int32_t minute, std::int32_t person) {
    // Person 0, an unknown id or a person already removed changes nothing and records no step.
    if (person == 0) return;
    auto p = find_record_mut<P>(sim.map, person);
    if (!p || p->get(P::exists) == 0) return;
    const std::int32_t chaired = p->get(P::chaired_company);
    // A chaired_company id whose record is gone is ignored.
    if (chaired != 0 && find_record<CompanyRecord>(sim.map, chaired))
        company_set_chairman(sim, minute, chaired);
    // The chairman change may have moved the pool's records.
    p = find_record_mut<P>(sim.map, person);
    // The shares are simply dropped; no cash is credited for them here.
    for (std::size_t k = 0; k < P::holding_slots; ++k)
        p->set(P::holdings[k], 0);
    // The record stays in the pool and is only marked as not existing, so lookups by id must test
    // this field.
    p->set(P::exists, 0);
    const std::uint32_t own_id = p->get(P::person_id);

    auto state = state_block(sim.map);
    const std::int32_t count = state.get(StateBlock::person_count);
    if (count > 0) {
        // The id list holds 32 ids; a larger count must not shift the words
        // that follow it (the unnamed-company count, the message flag).
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, PLAYER_LIST_LIMIT));
        for (std::size_t k = 0; k < n; ++k) {
            if (state.get(StateBlock::person_ids[k]) != own_id) continue;
            // Closes the gap while keeping the order: removing 5 from 3, 5, 8 leaves 3, 8, 8 with
            // a count of 2, so the stale last entry lies beyond the count.
            for (std::size_t j = k; j + 1 < n; ++j)
                state.set(StateBlock::person_ids[j], state.get(StateBlock::person_ids[j + 1]));
            state.set(StateBlock::person_count, count - 1);
            break;
        }
    }
    record_step(sim.step_counters, "player_remove");
}

// A territory of 0 means stations in every territory; any other value limits the removal to that
// one.
void stations_destroy(Sim& sim, World& world, std::int32_t minute, std::int32_t company,
                      std::int32_t territory) {
    TrainStepView view = TrainStepView::open(sim, world, minute);
    for (const std::int32_t s : ids_last_first(sim.map, S::pool)) {
        const auto st = find_record<S>(sim.map, s);
        if (!st || st->get(S::owner) != company) continue;
        if (territory != 0 && st->get(S::territory) != territory) continue;
        const std::int32_t b = st->get(S::building);
        // The building id is narrowed to 16 bits below, so 65537 would turn into building 1.
        // Stations with an id outside 1 to 65535 are skipped.
        if (b < 1 || b > 0xFFFF) continue;
        building_destroy(sim, world.seed_word, minute, &view, static_cast<std::uint16_t>(b));
    }
    view.close(sim);
    record_step(sim.step_counters, "stations_destroy");
}

void stations_destroy_effect(Sim& sim, World& world, std::int32_t minute, std::int32_t company,
                             std::int32_t territory) {
    // A positive company is handled alone, and only if its record exists; 0 or a negative number
    // applies the removal to each company on the roster.
    if (company >= 1) {
        if (find_record<CompanyRecord>(sim.map, company))
            stations_destroy(sim, world, minute, company, territory);
        return;
    }
    for (const std::uint64_t c : company_roster(sim))
        stations_destroy(sim, world, minute, static_cast<std::int32_t>(c), territory);
}

}  // namespace kelbo::sim
