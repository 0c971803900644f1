/*
 * Builds a table of record lengths at compile time, one for each pool, and measures a map against
 * it. The check walks the pools in index order, compares the length the map has with the length it
 * needs, and stops at the first shortfall. The pool's enum value indexes the table, the layout's
 * sizes and the pool names alike, so the three must keep the same order.
 */
#include "sim/core/record_lengths.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "sim/cargo/link_record.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/struct_record.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/anim_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/claim_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::sim {

namespace {

template <typename... Layouts>
constexpr std::array<std::uint64_t, formats::POOL_COUNT> lengths_of() {
    std::array<std::uint64_t, formats::POOL_COUNT> out{};
    ((out[static_cast<std::size_t>(Layouts::pool)] = Layouts::size), ...);
    return out;
}

constexpr auto SIM_RECORD_LENS =
    lengths_of<StructRecord, StationRecord, PersonRecord, CompanyRecord, CarRecord, IndustryRecord,
               AnimRecord, LinkRecord, LotRecord, TrackClaimRecord, TrackRecord, TrainRecord,
               PlaceRecord, TerritoryRecord, SavedTileRecord>();

// A pool that no listed layout names keeps its initial 0, and a needed length of 0 would let
// records of whatever length pass; this stops the build instead.
static_assert(std::ranges::find(SIM_RECORD_LENS, std::uint64_t{0}) == SIM_RECORD_LENS.end(),
              "every pool has the record of a kind");

}  // namespace

std::uint64_t sim_record_len(formats::MapPool pool) {
    return SIM_RECORD_LENS[static_cast<std::size_t>(pool)];
}

std::uint64_t needed_record_len(const formats::Map& map, formats::MapPool pool) {
    const std::uint64_t fixed = map.layout.record_sizes[static_cast<std::size_t>(pool)];
    return fixed != 0 ? fixed : sim_record_len(pool);
}

std::expected<void, std::string> check_pool_record_lengths(const formats::Map& map) {
    for (std::size_t i = 0; i < formats::POOL_COUNT; ++i) {
        const auto pool = static_cast<formats::MapPool>(i);
        const std::uint64_t have = pool_read_len(map, pool);
        const std::uint64_t need = needed_record_len(map, pool);
        // Longer records pass: with 100 bytes needed, 100 and 120 are accepted and 99 is refused.
        if (have < need)
            return std::unexpected(fmt::format(
                "the {} pool has records of {} bytes, shorter than the {} bytes the game needs",
                formats::POOL_NAMES[i], have, need));
    }
    return {};
}

}  // namespace kelbo::sim
