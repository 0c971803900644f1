/*
 * Finds the city or region that a tile belongs to and makes the name of a new station. place_at
 * walks the place pool once, keeping the nearest region and the nearest city in reach.
 * station_name_compose copies the nearest place's name, books a bit in that place's station_mark
 * and passes the name through unique_station_name, which compares it with the stations on the map.
 * Composing can write to the map, so calling it only to preview a name changes later results.
 */
#include "sim/build/naming.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "formats/exe/image_addresses.hpp"
#include "formats/map/map_blocks.hpp"
#include "sim/build/track/network.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::sim {

namespace {

using P = PlaceRecord;

constexpr std::uint8_t KIND_CITY = 0, KIND_REGION = 1;
constexpr std::uint8_t VARIANT_COUNT = 6;

// The table holds 4-byte entries indexed by size class, so class 3 is read at base + 12. An entry
// the image cannot supply counts as 0.
std::int32_t radius(const OpContext& ctx, std::uint32_t base, std::uint8_t size) {
    return static_cast<std::int32_t>(ctx.image().u32_at(base + 4u * size).value_or(0));
}

bool station_named(const formats::Map& map, const formats::Bytes& name) {
    for (const std::uint64_t id : pool_ids(map.pool(StationRecord::pool))) {
        const auto st = find_record<StationRecord>(map, id);
        if (!st) continue;
        const auto run = st->run(StationRecord::name);
        std::size_t n = 0;
        while (n < run.size() && n < StationRecord::name_max && run[n] != 0)
            ++n;
        // The length test comes first: it keeps "Stone" from matching "Stonegate", and it makes
        // sure that the run holds as many bytes as std::equal will read.
        if (n == name.size() && std::equal(name.begin(), name.end(), run.begin())) return true;
    }
    return false;
}

// A route that reads "1> Stonegate / 2 Stonegate" tells the player nothing:
// a place's second station is "Stonegate 2", its third "Stonegate 3", the
// first number no station of the map carries, the place's part shortened
// so that the whole fits a station's name.
formats::Bytes unique_station_name(const formats::Map& map, formats::Bytes name) {
    if (name.empty() || !station_named(map, name)) return name;
    // The loop ends because each n gives a different ending and the map holds a finite number of
    // stations.
    for (std::uint32_t n = 2;; ++n) {
        const std::string suffix = " " + std::to_string(n);
        // The cut falls on the place's part, not on the number: a 30-byte name keeps 28 bytes
        // before " 2" and 27 before " 10".
        formats::Bytes candidate(
            name.begin(),
            name.begin() + static_cast<std::ptrdiff_t>(std::min(
                               name.size(),
                               STATION_NAME_BYTES - std::min(STATION_NAME_BYTES, suffix.size()))));
        candidate.insert(candidate.end(), suffix.begin(), suffix.end());
        if (!station_named(map, candidate)) return candidate;
    }
}

}  // namespace

std::int32_t place_at(const OpContext& ctx, std::int32_t x, std::int32_t y, bool ignore_bounds) {
    const formats::Map& map = ctx.view.map;
    // The start value is also a limit: a place whose squared distance is 99999 or more, about 316
    // tiles, is not found.
    std::int32_t g = 99999, h = 99999, region = 0, city = 0;
    for (const std::uint64_t id : pool_ids(map.pool(P::pool))) {
        const auto p = find_record<PlaceRecord>(map, id);
        if (!p) continue;
        const auto s16 = [&](auto f) {
            return static_cast<std::int32_t>(static_cast<std::int16_t>(p->get(f)));
        };
        const bool inside = ignore_bounds || (s16(P::bbox_x0) <= x && x <= s16(P::bbox_x1) &&
                                              s16(P::bbox_y0) <= y && y <= s16(P::bbox_y1));
        const std::int32_t dx = s16(P::x) - x, dy = s16(P::y) - y;
        const std::int32_t dsq = static_cast<std::int32_t>(static_cast<std::uint32_t>(dy * dy) +
                                                           static_cast<std::uint32_t>(dx * dx));
        const std::uint8_t kind = p->get(P::kind);
        const auto own = static_cast<std::int32_t>(p->get(P::id));
        if (kind == KIND_REGION) {
            if (inside && city == 0 && dsq < g) region = own, g = dsq;
        } else if (kind == KIND_CITY) {
            // The table value is compared with the squared distance, so it acts as a squared
            // radius. The naming radius used for stations is compared with the plain distance
            // instead.
            if (inside && dsq <= radius(ctx, formats::CITY_RADIUS_VA, p->get(P::size_class)) &&
                dsq < h)
                h = dsq, city = own;
        }
    }
    return city != 0 ? city : region;
}

formats::Bytes station_name_compose(OpContext& ctx, std::int32_t sx, std::int32_t sy) {
    formats::Map& map = ctx.view.map;
    const std::int32_t place = nearest_place(ctx, sx, sy);
    if (place < 1) {
        auto state = state_block(map);
        const auto f = formats::StateBlock::unnamed_station_count;
        if (state.has(f)) state.set(f, state.get(f) + 1);
        return {};
    }
    auto p = find_record_mut<PlaceRecord>(map, place);
    if (!p) return {};
    formats::Bytes name;
    for (const std::uint8_t b : p->run(P::name)) {
        if (b == 0) break;
        name.push_back(b);
    }
    const double dx = static_cast<std::int16_t>(p->get(P::x)) - sx;
    const double dy = static_cast<std::int16_t>(p->get(P::y)) - sy;
    const double dist = std::sqrt(dx * dx + dy * dy);
    const std::int32_t r = radius(ctx, formats::PLACE_NAMING_RADIUS_VA, p->get(P::size_class));
    const std::uint8_t used = p->get(P::station_mark);
    // The nearest variant is kept for a station within the naming radius;
    // the others go in order of building.
    std::uint8_t bit = 0;
    // With r = 3 a station at distance 3.9 may take bit 0x01 and one at 4.0 may not. A distant
    // station that finds used = 0x03 books 0x04. With used = 0x3E it gets no bit, since the loop
    // starts at 1 and leaves 0x01 to near stations.
    if (dist < r + 1.0 && (used & 0x01) == 0) bit = 0x01;
    for (std::uint8_t j = 1; bit == 0 && j < VARIANT_COUNT; ++j)
        if ((used & (1u << j)) == 0) bit = static_cast<std::uint8_t>(1u << j);
    if (bit != 0)
        p->set(P::station_mark, static_cast<std::uint8_t>(used | bit));
    else
        p->set(P::land_tiles, 0);
    // The booked bit does not enter the name; only the comparison with existing stations decides
    // whether a number is added.
    return unique_station_name(map, std::move(name));
}

}  // namespace kelbo::sim
