/*
 * Strips a company of its track, trains, stations and buildings by walking the map or a record
 * pool once per company, and deletes the trains on a tile and its neighbours.
 * remove_company_assets picks the passes by kind and runs track before trains, so with destroy the
 * trains standing on that track are already gone when the train pass looks for the rest. Track
 * removal and demolish_at both go through delete_trains_on, which reaches a train from the tile's
 * piece by way of the claim stored there.
 */
#include "sim/build/sites/demolish.hpp"

#include <vector>

#include "sim/build/sites/bulldoze.hpp"
#include "sim/build/train.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/track/rules.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/claim_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::sim {

namespace {

using T = TrainRecord;

// The companies an operation acts on: every roster company for one below 1,
// none for an id without a record.
std::vector<std::int32_t> companies_of(const formats::Map& map, std::int32_t company) {
    if (company >= 1) {
        if (find_record<CompanyRecord>(map, company)) return {company};
        return {};
    }
    std::vector<std::int32_t> out;
    for (std::int32_t c : state_roster_companies_i32(map.state, 0, state_company_count(map.state)))
        if (c >= 1) out.push_back(c);
    return out;
}

// The train whose claim heads the piece of the tile; 0 when none exists.
std::int32_t claiming_train(const TrainStepView& view, std::int32_t x, std::int32_t y) {
    // Three steps lead to the train: the tile's piece, the claim in the piece's occupancy, and the
    // train id in the claim's key. Each link is checked, so a stale claim or a deleted train gives
    // 0 rather than an id that delete_trains_on would try to delete.
    const std::uint16_t piece = view.tile_track_piece(x, y);
    const std::uint16_t claim = view.read(TrackRecord::occupancy, piece);
    if (claim == 0 || !find_record<TrackClaimRecord>(view.map, claim)) return 0;
    const std::int32_t train = view.read(TrackClaimRecord::key, claim);
    return find_record<TrainRecord>(view.map, train) ? train : 0;
}

// Deletes the trains holding the tile's piece; a claim naming no train ends
// the loop, and so does one that deleting the train left in place.
void delete_trains_on(OpContext& ctx, std::int32_t x, std::int32_t y) {
    // The claim is looked up afresh on each pass because deleting one train can bring another to
    // the head. The guard bounds the passes: with 3 trains in the pool there are at most 4.
    std::size_t guard = kind_pool(ctx.view.map, PoolKind::Train).records.size() + 1;
    while (guard-- > 0) {
        const std::int32_t train = claiming_train(ctx.view, x, y);
        if (train == 0) return;
        train_delete(ctx, train);
    }
}

}  // namespace

void remove_company_track(OpContext& ctx, std::int32_t company, std::int32_t territory,
                          bool destroy) {
    formats::Map& map = ctx.view.map;
    const auto w = static_cast<std::int32_t>(map.width), h = static_cast<std::int32_t>(map.height);
    if (w <= 0 || h <= 0) return;
    for (std::int32_t c : companies_of(map, company))
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) {
                // Ownership is tested per piece and territory per tile (byte 9), so a line
                // crossing a border loses only the part inside the territory.
                const formats::Tile* t = map_tile(map, x, y);
                if (!t) continue;
                const std::uint16_t piece = t->get(formats::TileFields::track);
                if (!find_record<TrackRecord>(map, piece) ||
                    ctx.view.read(TrackRecord::owner, piece) != c ||
                    (territory != 0 && t->bytes[9] != territory))
                    continue;
                // Only the owner changes on this path: directions and claims stay, so trains on
                // the piece keep running and other tiles' connections still match.
                if (!destroy) {
                    map.track_mark.bump();
                    ctx.view.write(TrackRecord::owner, piece, 0);
                    continue;
                }
                // The trains must go first, since they are found through the piece that the next
                // edit removes.
                delete_trains_on(ctx, x, y);
                // tile_track_edit needs somewhere to add the value of the removed piece; the sum
                // is dropped here, so nobody is paid. Directions of 0 are what makes the edit a
                // removal.
                std::int64_t value = 0;
                tile_track_edit(ctx, x, y, 0, c, true, value);
            }
}

void remove_company_trains(OpContext& ctx, std::int32_t company, std::int32_t territory) {
    TrainStepView& view = ctx.view;
    for (std::int32_t c : companies_of(view.map, company)) {
        // The ids are copied before the loop because train_delete changes the pool being walked.
        const std::vector<std::int32_t> ids = pool_ids_i32(view.map, T::pool);
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            const std::int32_t t = *it;
            if (view.read(T::company, t) != c) continue;
            // A train has no territory of its own, so the tile under its head car decides: one
            // whose tail alone is inside stays. Inactive trains are passed over here, but go when
            // territory is 0.
            if (territory != 0) {
                if (view.read(T::active, t) == 0) continue;
                const std::int32_t head = view.read(T::head_car, t);
                if (view.tile_byte(view.read(CarRecord::tile_x, head),
                                   view.read(CarRecord::tile_y, head), 9) != territory)
                    continue;
            }
            train_delete(ctx, view.read(T::occupancy_key, t));
        }
    }
}

void confiscate_destroy_station(TrainStepView& view, std::int32_t company, std::int32_t territory,
                                bool destroy) {
    using S = StationRecord;
    for (std::int32_t c : companies_of(view.map, company)) {
        const std::vector<std::int32_t> ids = pool_ids_i32(view.map, S::pool);
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            const std::int32_t s = *it;
            if (view.read(S::owner, s) != c ||
                (territory != 0 && view.read(S::territory, s) != territory))
                continue;
            if (destroy) {
                note_deviation(view.deviation_notes, "confiscate_destroy_station",
                               "a confiscated station is not destroyed; it keeps its owner",
                               "removal of a company's stations");
                continue;
            }
            // The station's building is released before the station itself, so the two don't end
            // up with different owners. A building id of 0 or one without a record is skipped, and
            // the station is still released.
            const std::int32_t b = view.read(S::building, s);
            if (b >= 1 && find_record<IndustryRecord>(view.map, b))
                view.write(IndustryRecord::owner, b, 0);
            view.write(S::owner, s, 0);
        }
    }
}

void remove_company_buildings(OpContext& ctx, std::int32_t company, std::int32_t territory) {
    using B = IndustryRecord;
    TrainStepView& view = ctx.view;
    for (std::int32_t c : companies_of(view.map, company)) {
        const std::vector<std::int32_t> ids = pool_ids_i32(view.map, B::pool);
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            const std::int32_t b = *it;
            // Records with industry_type 0 are left alone, whoever owns them.
            if (view.read(B::owner, b) != c || view.read(B::industry_type, b) == 0 ||
                (territory != 0 && view.read(B::territory, b) != territory))
                continue;
            view.write(B::owner, b, 0);
        }
    }
}

void remove_company_assets(OpContext& ctx, std::int32_t company, std::int32_t territory,
                           std::uint8_t kind, bool destroy) {
    // Kinds 0 and 5 both give all four passes. The destroy flag matters only to track and
    // stations: trains are deleted either way, and buildings only lose their owner.
    const bool all = kind < 1 || kind > 4;
    if (all || kind == 1) remove_company_track(ctx, company, territory, destroy);
    if (all || kind == 2) remove_company_trains(ctx, company, territory);
    if (all || kind == 3) confiscate_destroy_station(ctx.view, company, territory, destroy);
    if (all || kind == 4) remove_company_buildings(ctx, company, territory);
}

void demolish_at(OpContext& ctx, std::int32_t x, std::int32_t y) {
    const formats::Map& map = ctx.view.map;
    if (!on_map(map, x, y)) return;
    const std::uint16_t piece = ctx.view.tile_track_piece(x, y);
    if (!find_record<TrackRecord>(map, piece)) return;
    // The directions are copied before any deletion and steer the loop below. A tile without a
    // piece, or with a piece that has no directions, returns early and deletes nothing.
    const std::uint8_t dirs = ctx.view.read(TrackRecord::dirs, piece);
    if (dirs == 0) return;
    delete_trains_on(ctx, x, y);
    for (std::size_t d = 0; d < 8; ++d) {
        // Bit d stands for the neighbour at DIR_DX[d], DIR_DY[d]; directions 0x05 set bits 0 and
        // 2, so two neighbours are cleared besides the tile itself. The track stays in place.
        if ((dirs & (1u << d)) == 0) continue;
        const std::int32_t nx = x + DIR_DX[d], ny = y + DIR_DY[d];
        if (on_map(map, nx, ny)) delete_trains_on(ctx, nx, ny);
    }
}

}  // namespace kelbo::sim
