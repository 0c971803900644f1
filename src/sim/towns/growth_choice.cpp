/*
 * Decides what a growing place builds and finds a tile for it. town_pick_building gathers the
 * types that may be built with a weight each, draws among them until one passes its chance, and
 * hands it to town_place_building, which picks a building row and tries random tiles until the
 * host accepts one. Both take their random numbers from the one state passed in, so adding,
 * dropping or reordering a draw, or a test that guards a draw, changes every later result.
 */
#include "sim/towns/growth_choice.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "formats/numeric.hpp"
#include "sim/core/rng.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint8_t FARM_ROW_TYPE = 28;
constexpr std::array<std::uint8_t, 4> FARM_ROWS{84, 85, 86, 87};
constexpr std::uint8_t MAX_TERRAIN_CLASS = 18;
constexpr std::uint8_t MARSH_CLASS = 8;

// Types whose design is drawn at random; for the rest town_place_building takes the first matching
// row after row 0 and spends no draw.
bool variant_type(std::uint8_t type) {
    switch (type) {
        case 10:
        case 11:
        case 16:
        case 18:
        case 28:
        case 29:
        case 30:
        case 33:
        case 39:
        case 40:
        case 41:
            return true;
        default:
            return type > 48;
    }
}

// The number of tiles to try, tripled for a region: types 39 to 41 get 900 in a city and 2700 in a
// region. The count also sets strictness, since site_ok is called strictly while 301 or more tries
// are left; a plain city type with 300 never gets the strict test.
std::int32_t attempt_budget(std::uint8_t type, bool region) {
    std::int32_t n = 300;
    if (type == FARM_ROW_TYPE) n = 10500;
    if (type >= 39 && type <= 41) n = 900;
    return region ? 3 * n : n;
}

// The c-th row after row 0, cycling, whose type is `value`; none when no row
// has it.
std::optional<std::uint8_t> design_row(const formats::GrowthTables& t, std::uint8_t value,
                                       std::uint32_t c) {
    const std::size_t rows = t.building_types.size();
    std::size_t matches = 0;
    for (std::size_t k = 0; k < rows; ++k)
        if (t.building_types[k] == value) ++matches;
    // Needed for the loop below to end, as it cycles until it has found c matches. Row 0 is looked
    // at last: with types 5, 7, 5 and value 5, c = 1 gives row 2 and c = 2 wraps round to row 0.
    if (matches == 0 || rows == 0) return std::nullopt;
    std::size_t row = 0;
    for (std::uint32_t found = 0; found < c;) {
        row = (row + 1) % rows;
        if (t.building_types[row] == value) ++found;
    }
    return static_cast<std::uint8_t>(row);
}

// The geometric mean of two draws from 0 to o, which leans towards the centre: draws of 2 and 8
// give 4, where the plain mean is 5, and a single 0 gives 0.
std::int32_t sqrt_step(std::uint32_t& rng, std::int32_t o) {
    const std::int32_t a = rng_range(rng, 0, o);
    const std::int32_t b = rng_range(rng, 0, o);
    return static_cast<std::int32_t>(
        formats::saturating_cast<std::int64_t>(std::sqrt(static_cast<double>(a * b))));
}

bool classes_allow_all(const formats::GrowthRow& r) {
    return r.ground_min <= 0 && r.ground_max >= 2 && r.relief_min <= 0 && r.relief_max >= 2;
}

bool ground_fits(std::uint32_t& rng, const formats::GrowthRow& r, TownSiteHost& host,
                 std::int32_t x, std::int32_t y) {
    const TileClasses c = host.tile_classes(x, y);
    const std::uint8_t t = host.terrain_class(x, y);
    if (c.ground < r.ground_min || c.ground > r.ground_max || c.relief < r.relief_min) return false;
    // The bound on t must be tested before t is used as an index into allowed_terrain.
    if (t > MAX_TERRAIN_CLASS || c.relief > r.relief_max || !r.allowed_terrain[t]) return false;
    // Marsh passes for remainders 0 to 40 of 101, about two times in five. The draw is taken only
    // once all other tests have passed.
    return !(t == MARSH_CLASS && GameRng::step(rng) % 101 > 40);
}

}  // namespace

bool town_place_building(std::uint32_t& rng, const formats::GrowthTables& t, const TownPlacement& p,
                         std::uint8_t type, TownSiteHost& host) {
    if (type >= t.rows.size()) return false;
    const formats::GrowthRow& growth = t.rows[type];
    // Types above 48 borrow the house designs but keep the ground and relief limits of their own
    // growth row.
    const std::uint8_t value = type > 48 ? HOUSE_TYPE : type;
    const std::uint32_t c = variant_type(type) ? GameRng::step(rng) % 24 + 1 : 1;
    const std::optional<std::uint8_t> design = design_row(t, value, c);
    // No design of the type: nothing can be built.
    if (!design) return false;
    const std::size_t size = std::min<std::size_t>(p.size, 4);
    const std::int32_t radius_limit = t.table_c0[size] + 1;
    std::int32_t o = type == HOUSE_TYPE ? 1 : 0;

    for (std::int32_t n = attempt_budget(type, p.is_region); n > 0; --n) {
        // Widens the search by one tile every eighth try. From a budget of 300 the first step
        // comes at n = 295, so the first five tries of a city type that starts with o = 0 all fall
        // on the centre tile.
        if (n % 8 == 7) o = std::min(o + 1, radius_limit);
        std::int32_t x = 0, y = 0;
        if (p.is_region) {
            x = rng_range(rng, p.bbox_x0, p.bbox_x1);
            y = rng_range(rng, p.bbox_y0, p.bbox_y1);
        } else {
            const std::int32_t dx = sqrt_step(rng, o);
            const std::int32_t dy = sqrt_step(rng, o);
            const bool east = (GameRng::step(rng) & 1) != 0;
            const bool south = (GameRng::step(rng) & 1) != 0;
            x = east ? p.x + dx : p.x - dx;
            y = south ? p.y + dy : p.y - dy;
        }
        if (static_cast<std::uint16_t>(host.place_of_tile(x, y)) != p.place) continue;
        // A row that accepts every ground and relief class skips ground_fits whole, and with it
        // the terrain list and the marsh draw.
        if (!classes_allow_all(growth) && !ground_fits(rng, growth, host, x, y)) continue;
        std::optional<std::uint8_t> row;
        if (type == FARM_ROW_TYPE) {
            // This type takes the first of its four rows that fits, in fixed order; the design
            // drawn above only proved that the type has one.
            for (const std::uint8_t r : FARM_ROWS)
                if (host.site_ok(x, y, r, false)) {
                    row = r;
                    break;
                }
        } else if (host.site_ok(x, y, *design, n >= 301)) {
            row = *design;
        }
        if (!row) continue;
        host.create(rng, x, y, *row);
        return true;
    }
    return false;
}

bool town_pick_building(std::uint32_t& rng, const formats::GrowthTables& t,
                        const TypeWeights& weights, bool is_region,
                        const std::array<std::uint16_t, TOWN_TYPE_COUNT>& affinity,
                        const std::array<std::uint8_t, TOWN_TYPE_COUNT>& count, bool houses_pass,
                        const TownPlacement& placement, TownSiteHost& host) {
    if (houses_pass && !weights.building_set)
        return town_place_building(rng, t, placement, HOUSE_TYPE, host);

    std::vector<std::uint8_t> candidates;
    std::array<std::int32_t, TOWN_TYPE_COUNT> w{};
    for (std::size_t k = 0; k < TOWN_TYPE_COUNT && k < t.rows.size(); ++k) {
        if (!weights.building_set && k == HOUSE_TYPE) continue;
        if (affinity[k] == 0 || weights.year < t.rows[k].first_year || weights.disabled[k])
            continue;
        // An affinity of 1000 with weight 50 and weight_pct 200 gives 1000 * (0.5 * 2) = 1000. A
        // type whose weight comes to 0 stays a candidate but can't pass the draw below.
        w[k] = static_cast<std::int32_t>(formats::saturating_cast<std::int64_t>(
            affinity[k] * ((weights.weight[k] * 0.01) * (t.rows[k].weight_pct * 0.01))));
        candidates.push_back(static_cast<std::uint8_t>(k));
    }
    if (candidates.empty()) return false;

    std::int32_t limit = 0;
    std::uint32_t divisor = 1024;
    std::int32_t left = 3000;
    while (true) {
        const auto d = static_cast<std::int32_t>(candidates.size());
        const auto o = static_cast<std::size_t>(rng_range(rng, 0, d - 1));
        const std::uint8_t type = candidates[o];
        // A city takes a type only while it has few such buildings: the limit is 0 at first, 1
        // after 1024 misses and 2 after 2048. A type over the limit costs a try but no second
        // draw.
        if (is_region || count[type] <= limit) {
            const auto x = static_cast<std::uint16_t>(GameRng::step(rng));
            if (x % static_cast<std::uint16_t>(divisor + 1) < w[type]) {
                if (town_place_building(rng, t, placement, type, host)) return true;
                // A type that found no site is dropped, so its long search isn't repeated; the
                // tries already used stay used.
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(o));
                if (candidates.empty()) return false;
            }
        }
        // When a round runs out, the divisor falls from 1024 to 256, 64, 16 and 4, which makes low
        // weights ever likelier to pass: a weight of 5 passes 5 times in 1025 at first and every
        // time at the end. The first round has 3000 tries and the four others 500 each, so the
        // loop ends after at most 5000.
        if (divisor > 8 && left == 1) {
            divisor /= 4;
            limit = 2;
            left = 500;
        } else {
            limit = (3001 - left) >> 10;
            if (--left == 0) return false;
        }
    }
}

}  // namespace kelbo::sim
