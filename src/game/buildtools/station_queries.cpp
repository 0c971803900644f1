/*
 * Answers the build tools' questions about stations by reading the map's pools and the
 * executable's tables, without changing either. Positions come from station records, reached
 * directly by id or through the building that covers a tile, and track flags are found by
 * following a station to its tile and on to the track piece there. Prices are base amounts
 * multiplied by a company cost factor for a territory. The improvement list is made in two steps:
 * one function describes each offered row with its state, and the other keeps those that can still
 * be bought.
 */
#include "game/buildtools/station_queries.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "formats/map/directions.hpp"
#include "formats/numeric.hpp"
#include "game/buildtools/company_queries.hpp"
#include "sim/build/precheck.hpp"
#include "sim/build/sites/improve.hpp"
#include "sim/build/sites/station.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/track/track_record.hpp"

namespace kelbo::game {
namespace {

using SqBuilding = sim::IndustryRecord;
using SqStation = sim::StationRecord;

constexpr std::uint32_t SQ_CATEGORY_STATION = 8;
// A building record this short ends before its station id.
constexpr std::size_t SQ_BUILDING_WITHOUT_STATION = 8;
constexpr std::uint8_t SQ_TRACK_FLAG_BIT4 = 0x10;
// Rows never offered to a player, and those an industry set still offers.
constexpr std::array<std::int32_t, 4> SQ_NEVER_OFFERED = {12, 13, 14, 22};
constexpr std::array<std::int32_t, 3> SQ_INDUSTRY_SET_ROWS = {10, 11, 21};
// Rows 0 to 4 stay under the ordinary date test even when the map uses an industry set.
constexpr std::int32_t SQ_FIRST_INDUSTRY_SET_LIMITED = 5;
// An improvement of its first year is sold from this month on.
constexpr std::int32_t SQ_IMPROVEMENT_FIRST_MONTH = 9;

bool sq_contains(std::span<const std::int32_t> list, std::int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

std::optional<Tile> station_tile(const formats::Map& map, std::int32_t id) {
    if (id < 1) return std::nullopt;
    const auto s = sim::find_record<sim::StationRecord>(map, static_cast<std::uint32_t>(id));
    if (!s) return std::nullopt;
    return std::pair{s->get(sim::StationRecord::station_x), s->get(sim::StationRecord::station_y)};
}

// Where the grown rectangles of several buildings overlap, the first in pool order that leads to a
// station record wins.
Tile station_tile_at(const sim::Sim& sim, std::int32_t x, std::int32_t y) {
    const formats::Map& map = sim.map;
    const formats::SlotPool& pool = map.pool(SqBuilding::pool);
    for (const std::uint64_t id : pool.order) {
        const formats::Bytes* bytes = sim::pool_get(pool, id);
        // The length test comes before the view is made, so a record too short to reach its
        // station id is passed over instead of being read as having station 0.
        if (!bytes || bytes->size() <= SQ_BUILDING_WITHOUT_STATION) continue;
        const auto b = sim::record_view<SqBuilding>(map, *bytes);
        // Only buildings of industry type 0 are considered, and a record of another type never
        // captures the click.
        if (b.get_or_zero(SqBuilding::industry_type) != 0) continue;
        const std::int32_t x0 = b.get_or_zero(SqBuilding::rect[0]),
                           y0 = b.get_or_zero(SqBuilding::rect[1]);
        const std::int32_t x1 = b.get_or_zero(SqBuilding::rect[2]),
                           y1 = b.get_or_zero(SqBuilding::rect[3]);
        // A building spanning x 10 to 12 accepts x 9 to 13, and y is treated the same way. Both
        // corners of the rectangle are inclusive.
        if (x < x0 - 1 || x > x1 + 1 || y < y0 - 1 || y > y1 + 1) continue;
        const std::uint16_t station = b.get_or_zero(SqBuilding::station);
        if (station == 0) continue;
        // A station id without a record does not end the search, since a later building may still
        // cover the tile and lead to a real station.
        if (const auto tile = station_tile(map, station)) return *tile;
    }
    return {x, y};
}

Tile station_track_end(const sim::Sim& sim, Tile at, Tile toward) {
    return sim::station_track_end(sim.map, at, toward);
}

// Each link can be missing: the station, its tile on the map, the piece on that tile or the
// piece's record. Any gap returns the default, which is flags 0 and bit4 false, so a caller cannot
// tell it from track with no flags set.
StationTrackFlags station_track_flags(const sim::Sim& sim, std::int32_t station) {
    const formats::Map& map = sim.map;
    const auto tile = station_tile(map, station);
    const formats::Tile* on = tile ? sim::map_tile(map, tile->first, tile->second) : nullptr;
    if (!on) return {};
    // A piece number of 0 means the tile holds no track and is not looked up.
    const std::uint16_t piece = on->get(formats::TileFields::track);
    const auto t = piece != 0 ? sim::find_record<sim::TrackRecord>(map, piece) : std::nullopt;
    if (!t) return {};
    const std::uint8_t flags = t->get_or_zero(sim::TrackRecord::track_flags);
    return {flags, (flags & SQ_TRACK_FLAG_BIT4) != 0};
}

std::int64_t station_build_price(const formats::ExeTables& tables, const sim::Sim& sim,
                                 std::int32_t company, std::int32_t shape, std::int32_t x,
                                 std::int32_t y) {
    // The tile's territory number goes to the cost factor as the
    // construction's own charge takes it, so the price shown is the one paid.
    const float f =
        company_cost_factor(sim, SQ_CATEGORY_STATION, company, tile_territory_index(sim.map, x, y));
    // The product is formed in double and narrowed by a saturating cast, because converting an
    // out-of-range double directly would be undefined.
    return formats::saturating_cast<std::int64_t>(
        static_cast<double>(sim::building_base_price(tables.data_image, shape)) *
        static_cast<double>(f));
}

std::vector<ImprovementOffer> station_improvement_offers(const formats::ExeTables& tables,
                                                         const sim::Sim& sim, std::int32_t station,
                                                         std::int32_t year, std::int32_t month) {
    const formats::Map& map = sim.map;
    const auto s = station >= 1 ? sim::find_record<SqStation>(map, station) : std::nullopt;
    if (!s) return {};
    // The factor is taken for the station's owner and the territory stored in its record, not for
    // a company passed by the caller.
    const std::int32_t owner = s->get_or_zero(SqStation::owner);
    // A record that ends inside the word holds only its first bytes; the
    // missing ones read as 0.
    std::uint32_t mask = 0;
    // Both the start and the length are limited by the record's size. A record that ends before
    // the field gives an empty span and a mask of 0, and the subtraction cannot wrap below zero.
    const formats::ByteView word = s->bytes().subspan(
        std::min(SqStation::improvements.at, s->size()),
        std::min<std::size_t>(4, s->size() - std::min(SqStation::improvements.at, s->size())));
    // The bytes are joined lowest first, independent of the host's byte order: 01 02 gives 0x0201,
    // which marks rows 0 and 9 as built.
    for (std::size_t k = 0; k < word.size(); ++k)
        mask |= std::uint32_t{word[k]} << (8 * k);
    const std::int32_t territory = s->get_or_zero(SqStation::territory);
    const float f = company_cost_factor(sim, SQ_CATEGORY_STATION, owner, territory);
    const auto header = sim::header_block(map);
    const bool industry_set = header.has(formats::HeaderBlock::industry_set) &&
                              header.get(formats::HeaderBlock::industry_set) != 0;
    std::vector<ImprovementOffer> offers;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(sim::IMPROVEMENT_ROWS); ++i) {
        const sim::ImprovementRow row =
            sim::improvement_row(tables.data_image, static_cast<std::uint32_t>(i));
        // Skipped rows leave gaps, so an offer's position in the list is not its table row. Use
        // the index field for that.
        if (row.ai_flag == 0 || sq_contains(SQ_NEVER_OFFERED, i)) continue;
        ImprovementOffer o;
        o.index = i;
        o.price = formats::saturating_cast<std::int32_t>(static_cast<double>(row.price) *
                                                         static_cast<double>(f));
        o.built = (mask >> i & 1u) != 0;
        // The exclusion word uses the same bit per row as the mask, and one shared bit is enough:
        // exclusion 0b110 against a mask of 0b010 excludes the row.
        o.excluded = (mask & row.exclusion) != 0;
        // With an industry set, rows from 5 on are unavailable at any date unless they are 10, 11
        // or 21. The others follow the date: a row with first year 1900 opens in month 9 of 1900
        // and stays open to the end of its last year.
        if (industry_set && i >= SQ_FIRST_INDUSTRY_SET_LIMITED &&
            !sq_contains(SQ_INDUSTRY_SET_ROWS, i))
            o.available = false;
        else
            o.available = (year > row.first_year ||
                           (year == row.first_year && month >= SQ_IMPROVEMENT_FIRST_MONTH)) &&
                          year <= row.last_year;
        offers.push_back(o);
    }
    return offers;
}

// Filters copies and keeps their order, leaving the full list intact for a caller that also shows
// built or excluded rows.
std::vector<ImprovementOffer> purchasable_improvements(
    const std::vector<ImprovementOffer>& offers) {
    std::vector<ImprovementOffer> out;
    for (const ImprovementOffer& o : offers)
        if (o.available && !o.built && !o.excluded) out.push_back(o);
    return out;
}

}  // namespace kelbo::game
