/*
 * Gives the records of a new game their starting values: companies, territories, stations,
 * persons, trains, industries, places and track. newgame_setup calls the functions one by one, and
 * each walks whole pools by id and looks a record up before writing to it. Table values come from
 * the data image when the Sim has one, and missing values fall back to zero or to a refusal. The
 * random values come from the shared seed word, so the number and order of draws are part of the
 * result: one draw more or less changes every value drawn afterwards. engine_available stands
 * apart, as it only reads.
 */
#include "sim/newgame/newgame_start.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "formats/exe/data_image.hpp"
#include "formats/exe/image_addresses.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/industries/industry_production.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/growth_create.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/trainstep/periodic.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using formats::StateBlock;
using C = CompanyRecord;
using P = PlaceRecord;
using T = TerritoryRecord;

// Classic addresses of the tables read here.

constexpr std::int32_t TOWN_SIZE_MAX = 4;
constexpr std::uint32_t PERSON_TIMER_A_VA = 0x535390;
constexpr std::uint32_t PERSON_TIMER_B_VA = 0x5375D8;

constexpr std::int32_t DAY = formats::MINUTES_PER_DAY;
constexpr std::int32_t FOUR_YEARS = 4 * formats::MINUTES_PER_YEAR;
constexpr std::size_t TERRITORY_BLOCK = 493;
constexpr std::size_t TERRITORY_BLOCK_END = 1638;  // record bytes block 0 reaches to
constexpr std::uint8_t CLASS_WATER = formats::TERRAIN_WATER;
// place_extents does not count tiles of this class as land, though they still widen a place's box;
// territory_tile_counts does count them.
constexpr std::uint8_t CLASS_NO_TOWN = 8;
// Train records shorter than this are passed over by dated_start_values.
constexpr std::size_t TRAIN_YEAR_SLOTS_END = 317;
constexpr std::size_t INDUSTRY_MIN_LEN = 80;
constexpr std::uint8_t PLACE_TOWN = 0, PLACE_FALLBACK = 1;

// Null without tables; the readers below turn that into an empty result or 0.
const formats::DataImage* image_of(const Sim& sim) {
    return sim.tables ? &sim.tables->data_image : nullptr;
}

std::optional<std::uint32_t> image_u32(const Sim& sim, std::uint32_t va) {
    const formats::DataImage* image = image_of(sim);
    return image ? image->u32_at(va) : std::nullopt;
}

std::optional<std::uint8_t> image_u8(const Sim& sim, std::uint32_t va) {
    const formats::DataImage* image = image_of(sim);
    return image ? image->u8_at(va) : std::nullopt;
}

std::optional<std::uint16_t> image_u16(const Sim& sim, std::uint32_t va) {
    const formats::DataImage* image = image_of(sim);
    return image ? image->u16_at(va) : std::nullopt;
}

// A missing value becomes 0.0 here, whereas the integer readers above let the caller tell missing
// from zero.
double image_f64(const Sim& sim, std::uint32_t va) {
    const formats::DataImage* image = image_of(sim);
    return image ? image->f64_at(va).value_or(0.0) : 0.0;
}

std::uint8_t terrain_class(const formats::Tile& tile) {
    return formats::terrain_types().type_of_word(tile.get(formats::TileFields::terrain));
}

// Reads a stored word as signed, so 0xFFFF is -1.
std::int32_t s16(std::uint16_t v) {
    return static_cast<std::int16_t>(v);
}

// A double truncated toward zero into an int32; NaN gives 0, values beyond
// the range saturate.
std::int64_t trunc_i64(double v) {
    // NaN has to be caught first, since it would fail both range tests below and reach the cast.
    // The limits of 9.2e18 lie just inside the 64-bit range, which keeps the cast defined.
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    if (t <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    if (t >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(t);
}

}  // namespace

// The map's two override bytes decide first, and only when both are 0 do the tables count. The
// engine's row must then be in use, the map must allow the engine, and the date must fall in its
// years.
bool engine_available(const Sim& sim, std::int32_t engine, std::int32_t year, std::int32_t month) {
    if (engine < 0 || engine >= ENGINE_COUNT) return false;
    const auto e = static_cast<std::size_t>(engine);
    const auto st = state_block(sim.map);
    const std::uint8_t first = st.get_or_zero(StateBlock::engine_override(e, 0));
    const std::uint8_t second = st.get_or_zero(StateBlock::engine_override(e, 1));
    // This bit forbids the engine and is tested before the general test for nonzero, which would
    // otherwise take 0x80 as permission.
    if (second & 0x80) return false;
    if (first != 0 || second != 0) return true;
    const std::uint32_t row = formats::engine_row_va(static_cast<std::uint32_t>(engine));
    if (image_u8(sim, row).value_or(0) == 0) return false;
    if (!st.has(StateBlock::engine_allowed[e]) || st.get(StateBlock::engine_allowed[e]) == 0)
        return false;
    // The engine row holds no years itself but the number of a car row, and that row holds the
    // first and last year.
    const auto years = image_u8(sim, row + formats::ENGINE_FIRST_CAR);
    if (!years) return false;
    const std::uint32_t year_row = formats::car_row_va(*years);
    const auto first_year = image_u16(sim, year_row + formats::CAR_FIRST_YEAR);
    const auto last_year = image_u16(sim, year_row + formats::CAR_LAST_YEAR);
    if (!first_year || !last_year) return false;
    if (*first_year > year) return false;
    // In its first year an engine comes on offer in June: with a first year of 1870, May 1870
    // gives false and June true. The last year counts in full.
    if (*first_year == year && month < 6) return false;
    return *last_year >= year;
}

void company_rights_start(Sim& sim) {
    struct Listed {
        std::size_t t;
        std::int16_t value;
        std::uint8_t separate;
        std::array<std::uint8_t, 4> rights;
    };
    // The territories' defaults are gathered once, then applied to each company on the state
    // roster.
    std::vector<Listed> listed;
    for (const std::uint64_t id : pool_ids(sim.map.pool(T::pool))) {
        const auto r = find_record<T>(sim.map, id);
        if (!r) continue;
        Listed l{};
        l.t = static_cast<std::size_t>(
            std::max<std::int32_t>(static_cast<std::int32_t>(r->get(T::territory_id)), 0));
        l.value = static_cast<std::int16_t>(r->get(T::default_goodwill));
        l.separate = r->get(T::separate_rights);
        for (std::size_t k = 0; k < 4; ++k)
            l.rights[k] = r->get(T::default_rights[k]);
        listed.push_back(l);
    }
    const bool lifted = state_block(sim.map).get(StateBlock::limits_lifted) != 0;
    const auto& state = sim.map.state;
    for (const std::uint64_t id : state_roster_companies(state, 0, state_company_count(state))) {
        const auto c = find_record_mut<C>(sim.map, id);
        if (!c) continue;
        for (const Listed& l : listed) {
            // Territory t needs 493 * t + 1638 bytes of the company record, so territory 2 needs
            // 2624. A shorter record skips that territory.
            if (c->size() < TERRITORY_BLOCK * l.t + TERRITORY_BLOCK_END) continue;
            std::uint8_t rights = 0;
            // With limits lifted all four rights are given. With separate rights each default sets
            // its own bit, so defaults of 1, 0, 1, 0 give 5. Otherwise the first default alone
            // decides between 15 and 0.
            if (lifted) {
                rights = 15;
            } else if (l.separate != 0) {
                for (std::size_t k = 0; k < 4; ++k)
                    if (l.rights[k] != 0) rights |= static_cast<std::uint8_t>(1u << k);
            } else {
                rights = l.rights[0] != 0 ? 15 : 0;
            }
            c->set(C::territory_rights[l.t], rights);
            // Maps the default to twice its value less 5000: 2500 gives 0 and 4000 gives 3000. A
            // default of 0 gives 5000 and not -5000.
            c->set(C::territory_goodwill[l.t], l.value != 0
                                                   ? static_cast<std::int16_t>(2 * l.value - 5000)
                                                   : std::int16_t{5000});
            const auto rest = c->run_mut(C::territory_figures(l.t));
            std::fill(rest.begin(), rest.end(), std::uint8_t{0});
        }
        c->set(C::goodwill, 5000);
        // True only when each listed territory has the bit. A company record too short for a
        // territory's field counts as lacking it, and on a map without territories the answer is
        // true.
        const auto every = [&](std::uint8_t bit) {
            return std::all_of(listed.begin(), listed.end(), [&](const Listed& l) {
                const auto f = C::territory_rights[l.t];
                return c->has(f) && (c->get(f) & bit) != 0;
            });
        };
        c->set(C::all_track_rights, every(2) ? 1 : 0);
        c->set(C::all_train_rights, every(1) ? 1 : 0);
        for (std::size_t k = 0; k < 4; ++k)
            c->set(C::variables[k], 0);
    }
}

void territory_station_start(Sim& sim) {
    for (const std::uint64_t id : pool_ids(sim.map.pool(T::pool))) {
        const auto r = find_record_mut<T>(sim.map, id);
        if (!r) continue;
        for (std::size_t k = 0; k < 4; ++k)
            r->set(T::variables[k], 0);
        r->set(T::loads_to_this_year, 0);
        r->set(T::loads_to_lifetime, 0);
        const std::size_t end = std::min(r->size(), T::size);
        // Clears two-byte modifiers only while a whole one still fits, both in the actual record
        // and in the standard size.
        for (std::size_t k = 0; T::modifiers[k].at + 2 <= end; ++k)
            r->set(T::modifiers[k], 0);
    }
    for (const std::uint64_t id : pool_ids(sim.map.pool(StationRecord::pool)))
        if (const auto s = find_record_mut<StationRecord>(sim.map, id))
            s->set(StationRecord::visited, 0);
}

void dated_start_values(Sim& sim, World& world, std::int32_t year, std::int32_t start) {
    formats::Map& map = sim.map;
    const auto y16 = static_cast<std::int16_t>(year);
    for (const std::uint64_t id : pool_ids(map.pool(C::pool))) {
        if (!find_record<C>(map, id)) continue;
        {
            const auto c = *find_record_mut<C>(map, id);
            c.set(C::founding_year, year);
            c.set(C::founding_time, start);
            c.set(C::chairman_since, y16);
            c.set(C::bonus_year, 0);
            c.set(C::ai_dividend_year, 0);
            c.set(C::reorganisation_year, 0);
            c.set(C::warning_year, 0);
            c.set(C::ai_last_industry_time, 0);
            c.set(C::ai_last_trains_time, 0);
            c.set(C::merger_attempt_time, 0);
            c.set(C::ai_old_stops_year, 0);
            c.set(C::ai_renewal_year, 0);
            c.set(C::chairman_standing, 0);
            c.set(C::share_demand, 0.0f);
        }
        // The resets above are done before the price is worked out, so the calculation meets start
        // values. The record is fetched again afterwards instead of holding the old view across a
        // call that receives the whole Sim.
        const std::int32_t price =
            company_share_price_refresh(sim, start, static_cast<std::int32_t>(id), true);
        const auto c = find_record_mut<C>(map, id);
        if (!c) continue;
        c->set(C::founding_price, static_cast<float>(price));
        c->set(C::merger_attempt_time, 0);
        c->set(C::speed_record, 15);
        c->set(C::issue_year, 1800);
        c->set(C::issue_month, 1);
        c->set(C::issue_day, 1);
        c->set(C::issue_hour, 0);
        c->set(C::issue_minute, 0);
        // One draw for each company, in pool order. It sets the next investment 30 to 90 days
        // after the start: a draw of 100 gives 100 % 61 + 30 = 69 days. The sum is unsigned, so a
        // late start cannot cause signed overflow.
        const std::uint32_t r = GameRng::step(world.seed_word);
        c->set(C::loads_lifetime, 0);
        c->set(C::speed_count_lifetime, 0);
        c->set(C::speed_sum_lifetime, 0);
        c->set(C::next_investment_time,
               static_cast<std::int32_t>((r % 61 + 30) * static_cast<std::uint32_t>(DAY) +
                                         static_cast<std::uint32_t>(start)));
        for (std::size_t k = 0; k < C::ledger_categories; ++k)
            c->set(C::ledger(0, k), 0.0);
    }
    for (const std::uint64_t id : pool_ids(map.pool(PersonRecord::pool))) {
        const auto p = find_record_mut<PersonRecord>(map, id);
        if (!p) continue;
        // Gives 60 to 450 days in minutes: a draw of 400 gives 69 days, or 99360.
        // person_random_start writes next_found again later, but this draw still moves the seed
        // and cannot simply be dropped.
        const std::uint32_t r = GameRng::step(world.seed_word);
        p->set(PersonRecord::next_found, static_cast<std::int32_t>((r % 391 + 60) * 1440u));
    }

    // From here to view.close the records are reached through view.map and the seed through
    // view.seed_word; the loops after the close go back to `map`.
    TrainStepView view = TrainStepView::open(sim, world, world.clock);
    for (const std::int32_t id : pool_ids_i32(view.map, TrainRecord::pool)) {
        const auto t = find_record<TrainRecord>(view.map, id);
        if (!t || t->size() < TRAIN_YEAR_SLOTS_END) continue;
        train_year_step(view, id);
        // Fetched again after the year step and used without a check, so train_year_step must
        // leave the train in the pool. The two years are set after that step, so the start year is
        // what remains.
        const auto w = *find_record_mut<TrainRecord>(view.map, id);
        w.set(TrainRecord::service_year, static_cast<std::uint16_t>(year));
        w.set(TrainRecord::purchase_year, static_cast<std::uint16_t>(year));
        w.set(TrainRecord::step_speed, 0);
        w.set(TrainRecord::step_start, 0);
        w.set(TrainRecord::wait_timer, 0);
        w.set(TrainRecord::consist_cache, 0);
        w.set(TrainRecord::wait_base, start);
        w.set(TrainRecord::leg_start, start);
    }
    using G = IndustryRecord;
    static const formats::IndustryTypeRow no_row{};
    for (const std::int32_t id : pool_ids_i32(view.map, G::pool)) {
        {
            const auto g = find_record_mut<G>(view.map, id);
            // A short or destroyed industry is left out entirely: its pile recount, built year and
            // station totals are skipped too.
            if (!g || g->size() < INDUSTRY_MIN_LEN || g->get(G::destroyed) != 0) continue;
            for (std::size_t k = 0; k < 4; ++k) {
                g->set(G::lots_delivered[k], 0);
                g->set(G::lots_made[k], 0);
            }
            const std::uint8_t type = g->get(G::industry_type);
            // A type beyond the table gets an empty row instead of a read past the end.
            const auto& row =
                type < view.industry_inputs.size() ? view.industry_inputs[type] : no_row;
            const auto dates =
                building_set_date(view.seed_word, row, year, start, g->get(G::uncounted) != 0);
            for (std::size_t k = 0; k < 4; ++k)
                g->set(G::slot_dates[k], dates[k]);
        }
        industry_recount_piles(view, id);
        // Looked up again after the recount, which works on the same map.
        const auto g = find_record_mut<G>(view.map, id);
        if (!g) continue;
        g->set(G::built_year, static_cast<std::uint16_t>(year));
        if (const auto s = find_record_mut<StationRecord>(view.map, g->get(G::station))) {
            s->set(StationRecord::revenue_shipped, 0);
            s->set(StationRecord::revenue_received, 0);
            s->set(StationRecord::lots_offered, 0);
            s->set(StationRecord::lots_shipped, 0);
            s->set(StationRecord::lots_received, 0);
        }
    }
    record_step(view.step_counters, "building_set_date");
    // Closed after the last use of the view and before the places and tracks are changed through
    // `map`.
    view.close(sim);

    const auto places = pool_ids(map.pool(P::pool));
    if (!places.empty()) {
        // Places are protected for four years from the start. The sum is made unsigned because a
        // start near the top of the 32-bit range would overflow a signed one.
        const std::int32_t later =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(start) + FOUR_YEARS);
        for (const std::uint64_t id : places) {
            const auto p = find_record_mut<P>(map, id);
            if (!p) continue;
            p->set(P::connection_bonus, 0);
            p->set(P::lots_delivered, 0);
            p->set(P::lots_shipped, 0);
            p->set(P::growth_index, 100);
            p->set(P::protected_until, later);
            // A single counter of the whole map and not of the place; it is reset as soon as one
            // place record is found.
            state_block(map).set(StateBlock::lot_deliveries, 0);
        }
    }
    for (const std::uint64_t id : pool_ids(map.pool(TrackRecord::pool))) {
        if (const auto t = find_record_mut<TrackRecord>(map, id)) {
            t->set(TrackRecord::traffic_b_last_year, 0.0f);
            t->set(TrackRecord::traffic_b, 0.0f);
        }
    }
}

// Assigns each tile to at most one place, then stores every place's land count and bounding box. A
// town within reach wins; otherwise the nearest fallback place takes the tile, however far away it
// is. Places of other kinds own no tiles.
void place_extents(Sim& sim) {
    formats::Map& map = sim.map;
    struct Place {
        std::uint64_t id;
        std::int64_t x, y, radius;
        std::uint8_t kind;
        std::int32_t tiles = 0;
        // These start values mean that no tile has been seen yet: the first tile replaces all
        // four. The test for 9999 further down relies on map coordinates staying below that
        // number.
        std::int32_t x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
    };
    std::vector<Place> places;
    for (const std::uint64_t id : pool_ids(map.pool(P::pool))) {
        const auto p = find_record<P>(map, id);
        if (!p) continue;
        const std::int32_t size = std::clamp<std::int32_t>(p->get(P::size_class), 0, TOWN_SIZE_MAX);
        // The table has one 4-byte entry for each size class, so class 3 reads 12 bytes in. The
        // value is compared with a squared distance below, and a missing one gives 0, which leaves
        // a town only its own tile.
        const auto radius =
            image_u32(sim, formats::CITY_RADIUS_VA + 4u * static_cast<std::uint32_t>(size));
        places.push_back({id, s16(p->get(P::x)), s16(p->get(P::y)),
                          static_cast<std::int32_t>(radius.value_or(0)), p->get(P::kind)});
    }
    if (places.empty()) return;
    const auto w = static_cast<std::int64_t>(map.width), h = static_cast<std::int64_t>(map.height);
    for (std::int64_t x = 0; x < w; ++x) {
        for (std::int64_t y = 0; y < h; ++y) {
            // Tiles lie row by row: on a map 100 wide, x 3 and y 2 is tile 203.
            const std::size_t i = static_cast<std::size_t>(y * w + x);
            if (i >= map.tiles.size()) continue;
            Place* town = nullptr;
            Place* fallback = nullptr;
            std::int64_t best_town = 0, best_fallback = 0;
            for (Place& p : places) {
                const std::int64_t s = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
                if (p.kind == PLACE_TOWN) {
                    // The nearest town within its radius wins. The strict comparison keeps the
                    // earlier place in the list when two are equally near.
                    if (s <= p.radius && (!town || s < best_town)) {
                        town = &p;
                        best_town = s;
                    }
                } else if (p.kind == PLACE_FALLBACK) {
                    if (!town && (!fallback || s < best_fallback)) {
                        fallback = &p;
                        best_fallback = s;
                    }
                }
            }
            Place* owner = town ? town : fallback;
            if (!owner) continue;
            const std::uint8_t cls = terrain_class(map.tiles[i]);
            // Water and class 8 tiles add nothing to the land count, but they still stretch the
            // owner's box below.
            if (cls != CLASS_WATER && cls != CLASS_NO_TOWN) ++owner->tiles;
            const auto xi = static_cast<std::int32_t>(x), yi = static_cast<std::int32_t>(y);
            owner->x0 = std::min(owner->x0, xi);
            owner->y0 = std::min(owner->y0, yi);
            owner->x1 = std::max(owner->x1, xi);
            owner->y1 = std::max(owner->y1, yi);
        }
    }
    for (Place& p : places) {
        // A place that owns no tile gets the whole map as its box, 0, 0 to 99, 79 on a 100 by 80
        // map, while its land count stays 0.
        if (p.x0 == 9999) {
            p.x0 = p.y0 = 0;
            p.x1 = static_cast<std::int32_t>(w) - 1;
            p.y1 = static_cast<std::int32_t>(h) - 1;
        }
        const auto r = find_record_mut<P>(map, p.id);
        if (!r) continue;
        r->set(P::land_tiles, p.tiles);
        r->set(P::bbox_x0, static_cast<std::uint16_t>(p.x0));
        r->set(P::bbox_y0, static_cast<std::uint16_t>(p.y0));
        r->set(P::bbox_x1, static_cast<std::uint16_t>(p.x1));
        r->set(P::bbox_y1, static_cast<std::uint16_t>(p.y1));
    }
}

// Counts the tiles that are not water by the low five bits of their territory number. The mask
// keeps the index inside the 32 counters, both when counting and when a territory reads its count
// back.
void territory_tile_counts(Sim& sim) {
    formats::Map& map = sim.map;
    std::array<std::int32_t, 32> counts{};
    for (const formats::Tile& tile : map.tiles)
        if (terrain_class(tile) != CLASS_WATER)
            ++counts[tile.get(formats::TileFields::territory) & 31];
    // The map's total also includes land whose territory number has no record in the pool.
    std::int32_t sum = 0;
    for (const std::int32_t n : counts)
        sum += n;
    state_block(map).set(StateBlock::land_tiles, sum);
    for (const std::uint64_t id : pool_ids(map.pool(T::pool)))
        if (const auto t = find_record_mut<T>(map, id))
            t->set(T::land_tiles, counts[t->get(T::territory_id) & 31]);
}

void person_random_start(Sim& sim, World& world, std::uint8_t options) {
    const double a = image_f64(sim, PERSON_TIMER_A_VA);
    const double b = image_f64(sim, PERSON_TIMER_B_VA);
    const std::int32_t level = options & 7, investors = (options >> 3) & 7;
    auto ids = pool_ids(sim.map.pool(PersonRecord::pool));
    // Sorting makes the draws follow the person ids and not the list order of the pool. Each
    // person found takes exactly three draws.
    std::sort(ids.begin(), ids.end());
    for (const std::uint64_t id : ids) {
        const auto p = find_record_mut<PersonRecord>(sim.map, id);
        if (!p) continue;
        const std::uint32_t r1 = GameRng::step(world.seed_word);
        const std::uint32_t r2 = GameRng::step(world.seed_word);
        const std::uint32_t r3 = GameRng::step(world.seed_word);
        // The remainder runs from 0 to 65534, so the result lies between -32767 and 32767. Draws
        // of 1 and 5 give 32773 - 32767 = 6.
        p->set(PersonRecord::random,
               static_cast<std::int32_t>((r1 * 32768u + r2) % 65535u) - 32767);
        p->set(PersonRecord::last_found_time, 0);
        // A negative persona, or one whose row lies past the image, reads row 0.
        const auto persona = static_cast<std::int8_t>(p->get(PersonRecord::persona));
        std::optional<std::uint32_t> base;
        if (persona >= 0)
            base =
                image_u32(sim, formats::PERSONA_TABLE_VA +
                                   formats::PERSONA_ROW_LEN * static_cast<std::uint32_t>(persona));
        // When even row 0 cannot be read, as without tables, the value below becomes 0.
        if (!base) base = image_u32(sim, formats::PERSONA_TABLE_VA);
        const auto d = static_cast<std::int32_t>(base.value_or(0));
        // The draw gives -20 to 140, and the persona's value d adds (200 - d) * a before the
        // scaling by b. With a draw of 100 and d of 50 this is (80 + 150 * a) * b.
        const double v = (static_cast<double>(static_cast<std::int32_t>(r3 % 161) - 20) +
                          static_cast<double>(200 - d) * a) *
                         b;
        std::int64_t x = trunc_i64(v);
        // Keeps the time between 72000 and 576000 minutes, or 50 to 400 days.
        if (x < 72001) x = 72000;
        if (x >= 576000) x = 576000;
        // Applied after the limits, so the result may leave them a little. Level 2 with investors
        // 3 takes off 80 minutes, both at 0 add 320, and the highest settings take off 800.
        p->set(PersonRecord::next_found,
               static_cast<std::int32_t>(x + (4 - (level + investors)) * 80));
    }
}

}  // namespace kelbo::sim
