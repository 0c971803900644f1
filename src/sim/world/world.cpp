/*
 * Builds a World around a Map and answers the screens' queries and edits on it. The three builders
 * end in the same step, which copies the map into a new Sim and boxes it; older maps are first
 * converted and later rebuilt. Queries read the boxed Sim directly and give a neutral value when
 * there is none. Work that needs the Sim and the World together goes through with_sim, which
 * empties the box for the length of the call, so a nested lookup through the World finds no Sim.
 * Construction edits are packed as commands for apply_build, whose result word has bit 0 set on
 * refusal.
 */
#include "sim/world/world.hpp"

#include <algorithm>
#include <stdexcept>

#include "formats/exe/data_image.hpp"
#include "formats/text/latin1.hpp"
#include "sim/build/context.hpp"
#include "sim/build/train.hpp"
#include "sim/convert/adapters.hpp"
#include "sim/convert/post_load.hpp"
#include "sim/convert/upgrade/upgrade.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/places.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/fincmd/found.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/network/seats.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/newgame/newgame_start.hpp"
#include "sim/scenario/rules/options.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/inputs.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

namespace {

// Becomes saved_speed when the map was stored at speed 0, so build leaves a nonzero speed to
// return to. A stored 0 gives speed 0 and saved_speed 3; a stored 2 gives 2 for both.
constexpr std::uint8_t PAUSED_RESUME_SPEED = 3;

void shade_dirty_rect(formats::Map& map, const TileRect& r) {
    shade_rect(map, r.x0, r.y0, r.x1, r.y1);
}

}  // namespace

// Fills the plain World fields first, then a Sim on the heap that is boxed as the last step. The
// map is copied, so the caller's stays untouched. The two generator words come in separately
// because the callers may start them from different seeds.
World World::build(const formats::Map& map, SharedTables tables, std::uint32_t seed_word,
                   std::uint32_t crt_rng) {
    World w;
    // The clock counts minutes from the start of year 0 and only runs
    // forward; a negative count (only a damaged file has one) would make
    // the day arithmetic cross the same midnight for ever, so it starts at 0.
    w.clock = std::max<std::int32_t>(map.game_minutes, 0);
    w.game_seed = map.game_seed;
    w.speed = map.game_speed;
    w.saved_speed = map.game_speed != 0 ? map.game_speed : PAUSED_RESUME_SPEED;
    w.seed_word = seed_word;
    w.crt_rng = crt_rng;

    auto sim = std::make_unique<Sim>();
    sim->map = map;
    sim->tables = std::move(tables);
    sim->industry_slots = map.pool(formats::MapPool::Objects).slots;
    // Marks the map for shading without doing it; from_loaded shades and clears the mark itself.
    // The casts come before the subtraction to keep it signed: a width of 256 gives x1 = 254, and
    // a width of 1 gives -1 instead of wrapping.
    sim->shade_dirty = TileRect{0, 0, static_cast<std::int32_t>(map.width) - 2,
                                static_cast<std::int32_t>(map.height) - 2};
    // Works on the whole Sim, so it has to follow the map and table assignments above.
    industry_rebuild_inputs(*sim, map.year);
    w.sim = Box<Sim>(std::move(sim));
    return w;
}

// A map at or above MAP_VERSION_2348 is built as it is. An older one is converted into a local
// copy, built, and then rebuilt through with_sim.
World World::from_loaded(const formats::Map& map, SharedTables tables, std::uint32_t seed) {
    World w;
    if (map.version >= formats::MAP_VERSION_2348) {
        w = build(map, std::move(tables), seed, seed);
    } else {
        std::uint32_t upgraded_seed = seed;
        formats::Map upgraded = convert_233c(map, upgraded_seed);
        // The seed variable handed to the conversion becomes seed_word, while crt_rng starts from
        // the caller's own seed.
        w = build(upgraded, std::move(tables), upgraded_seed, seed);
        // Passes the version of the map as loaded, not that of the converted copy, so the rebuild
        // can tell what it came from.
        w.with_sim([&](Sim& s, World& world) { post_load_rebuild(s, world, map.version); });
    }
    if (!w.sim) throw std::logic_error("from_loaded builds the sim");
    if (w.sim->shade_dirty) {
        // The rectangle is copied out because the reset on the next line ends the life of the
        // optional's value.
        const TileRect r = *w.sim->shade_dirty;
        w.sim->shade_dirty.reset();
        shade_dirty_rect(w.sim->map, r);
    }
    return w;
}

// Unlike from_loaded, this runs the post-load rebuild for both map versions, and the new-game
// setup follows it on the same Sim. The shading mark is not handled here.
World World::new_game(const formats::Map& map, const NewGameSetup& setup, SharedTables tables,
                      std::uint32_t seed) {
    // Checked before any work, since the seed is later read out of this trailer. A longer trailer
    // passes.
    if (setup.trailer.size() < formats::TRAILER_LEN)
        throw std::logic_error("the new-game setup needs a whole trailer");
    std::uint32_t upgraded_seed = seed;
    formats::Map copy;
    if (map.version >= formats::MAP_VERSION_2348) {
        copy = map;
        map_normalize_new_game(copy);
    } else {
        copy = convert_233c(map, upgraded_seed);
    }
    copy.trailer = setup.trailer;
    // Must follow the trailer assignment and precede build: the seed comes from the setup's
    // trailer, and build copies game_seed into the World.
    copy.game_seed = trailer_block(copy).get(formats::TrailerBlock::seed);
    World w = build(copy, std::move(tables), upgraded_seed, static_cast<std::uint32_t>(setup.seed));
    if (!w.sim) throw std::logic_error("new_game builds the sim");
    w.with_sim([&](Sim& s, World& world) {
        post_load_rebuild(s, world, map.version);
        newgame_setup(s, world, setup);
    });
    return w;
}

bool World::check_building_placement(std::int32_t type, std::int32_t x, std::int32_t y) {
    bool ok = false;
    with_sim([&](Sim& s, World& world) {
        // The full qualification is needed because the member of the same name hides the free
        // function.
        ok = kelbo::sim::check_building_placement(s, world, type, x, y);
    });
    return ok;
}

// ---------------------------------------------------------------- interface
// The queries and edits of the screens.

FoundCompany FoundCompany::create(std::int32_t person, std::string_view name, std::int32_t color,
                                  std::int32_t capital, std::int32_t player_investment) {
    FoundCompany f;
    f.person = person;
    // The limit is one less than the field, so a name of full length still leaves the last byte at
    // its initial value.
    const formats::Bytes bytes = formats::string_to_latin1(name, f.name.size() - 1);
    std::copy(bytes.begin(), bytes.end(), f.name.begin());
    f.color = color;
    f.capital = capital;
    f.player_investment = player_investment;
    return f;
}

std::uint64_t World::found_company(const FoundCompany& request) {
    // Stays as the answer when with_sim finds no Sim and skips the call. NO_SIM is 2817 = (11 <<
    // 8) | 1, which reads as refusal code 11 in the usual result layout.
    std::uint64_t result = NO_SIM;
    with_sim([&](Sim& s, World& w) { result = company_found(s, w, request); });
    return result;
}

std::uint64_t World::set_company_info(std::uint8_t company, const Name31& name, std::uint8_t logo) {
    return apply_build(BuildCommand{build_cmd::SetCompanyInfo{company, name, logo}});
}

BuildCommand consist_cars_command(std::int32_t train, std::uint8_t stop,
                                  std::span<const std::uint8_t> cars) {
    std::array<std::uint8_t, 8> packed;
    // The array starts uninitialised, so the fill must come before the copy. Cars 5, 6, 7 give 5,
    // 6, 7 and five bytes of 0xFF; of ten cars the last two are dropped.
    packed.fill(0xFF);
    std::copy_n(cars.begin(), std::min(cars.size(), packed.size()), packed.begin());
    return BuildCommand{build_cmd::ConsistCars{train, stop, packed}};
}

std::uint64_t World::apply_consist(std::uint16_t train, std::uint8_t stop,
                                   std::span<const std::uint8_t> cars) {
    return apply_build(consist_cars_command(train, stop, cars));
}

namespace {

// The engine of a car type, from the car table; none past the data image.
std::optional<std::int8_t> car_engine(const formats::DataImage& image, std::uint8_t car_type) {
    const auto e = image.u8_at(formats::car_row_va(car_type) + formats::CAR_ENGINE);
    if (!e) return std::nullopt;
    // The byte is read as signed, so 0xFF becomes -1; replace_engine_trains skips negative
    // engines.
    return static_cast<std::int8_t>(*e);
}

}  // namespace

std::uint64_t World::replace_engines(std::uint8_t company, std::uint8_t only_from,
                                     std::uint8_t from_engine, std::uint8_t to_engine) {
    // The company is tested here as well because the list version answers an unknown company with
    // an empty list, which would look like 0 replaced. Three replaced trains give 3 << 32.
    if (!sim || company == 0 || !find_record<CompanyRecord>(sim->map, company)) return NO_SIM;
    return std::uint64_t{replace_engine_trains(company, only_from, from_engine, to_engine).size()}
           << 32;
}

// Works in two passes: it first collects the matching train ids, then prices and replaces them one
// by one. Applying a command can change the map, so the second pass keeps ids rather than records
// and looks each train up again.
std::vector<std::int32_t> World::replace_engine_trains(std::uint8_t company, std::uint8_t only_from,
                                                       std::uint8_t from_engine,
                                                       std::uint8_t to_engine) {
    std::vector<std::int32_t> replaced;
    if (!sim || company == 0 || !find_record<CompanyRecord>(sim->map, company)) return replaced;
    // Engine rows 0..65 only: another engine replaces nothing.
    if (!sim->tables || to_engine >= ENGINE_COUNT) return replaced;
    std::vector<std::int32_t> candidates;
    for (const std::int32_t id : pool_ids_i32(sim->map, TrainRecord::pool)) {
        const auto t = find_record<TrainRecord>(sim->map, id);
        if (!t || t->get(TrainRecord::company) != company) continue;
        // The head car alone decides which engine a train has; a train whose head car is not found
        // is left out.
        const auto car = find_record<CarRecord>(sim->map, t->get(TrainRecord::head_car));
        if (!car) continue;
        const std::uint8_t type = car->get_or_zero(CarRecord::car_type);
        const auto engine = car_engine(sim->tables->data_image, type);
        // Skips cars without an engine and trains that already have the wanted one, so neither
        // costs anything.
        if (!engine || *engine < 0 || *engine == to_engine) continue;
        if (only_from != 0 && *engine != from_engine) continue;
        candidates.push_back(id);
    }
    for (const std::int32_t id : candidates) {
        if (!sim) break;
        const auto t = find_record<TrainRecord>(sim->map, id);
        if (!t) continue;
        const std::int32_t territory = t->get_or_zero(TrainRecord::territory);
        std::int32_t price = 0;
        with_sim([&](Sim& s, World& w) {
            TrainStepView view = TrainStepView::open(s, w, w.clock);
            {
                // The context is opened from the view, so the inner block ends its life before the
                // view is closed.
                const OpContext ctx = OpContext::open(view);
                price = engine_purchase_price(ctx, to_engine, company, territory, nullptr);
            }
            view.close(s);
        });
        // Cash is read afresh for each train, and a price equal to it still passes. The first
        // train that costs too much ends the whole run, even if a later one in another territory
        // might be cheaper.
        if (static_cast<double>(price) > company_cash(company)) break;
        const std::uint64_t r = apply_build(BuildCommand{build_cmd::ReplaceEngine{id, to_engine}});
        // A refused train is left out of the answer, and the loop goes on with the next.
        if ((r & 1) == 0) replaced.push_back(id);
    }
    return replaced;
}

double World::company_cash(std::uint8_t company) const {
    if (!sim || company == 0) return 0.0;
    const auto c = find_record<CompanyRecord>(sim->map, company);
    return c ? c->get(CompanyRecord::balance[CompanyRecord::cash_account]) : 0.0;
}

std::uint8_t World::territory_remove(std::uint8_t territory) {
    return sim ? map_territory_remove(sim->map, territory) : OPTION_NO_TERRITORY;
}

std::optional<PlaceForm> World::place_edit_form(std::uint16_t place) const {
    if (!sim || place == 0) return std::nullopt;
    const formats::Bytes* b = pool_get(sim->map.pool(PlaceRecord::pool), place);
    if (!b) return std::nullopt;
    // The qualifier selects the namespace's free function: a name before :: is looked up among
    // namespaces and types, so the member called sim does not interfere.
    return sim::place_edit_form(*b, place);
}

std::vector<PlaceForm> World::places() const {
    std::vector<PlaceForm> out;
    if (!sim) return out;
    for (const std::uint64_t id : pool_ids(sim->map.pool(PlaceRecord::pool))) {
        auto form = place_edit_form(static_cast<std::uint16_t>(id));
        // An id that yields no form ends the list instead of being skipped; territories does the
        // same.
        if (!form) break;
        out.push_back(std::move(*form));
    }
    return out;
}

std::vector<TerritoryForm> World::territories() const {
    std::vector<TerritoryForm> out;
    if (!sim) return out;
    for (const std::uint64_t id : pool_ids(sim->map.pool(TerritoryRecord::pool))) {
        const formats::Bytes* b = pool_get(sim->map.pool(TerritoryRecord::pool), id);
        if (!b) break;
        out.push_back(territory_edit_form(*b));
    }
    return out;
}

void World::reset_places() {
    if (!sim) return;
    place_extents(*sim);
    territory_tile_counts(*sim);
}

// Reads the scenario state even in a session of several peers, whereas the flag and level below
// then come from the roster.
formats::Bytes World::local_outcome_text() const {
    if (!sim || !sim->scenario_state) return {};
    return sim->scenario_state->outcome_text;
}

namespace {

// Turns the stored 1..4 into 0..3: level 1 gives 0 and level 4 gives 3, while 0 or 5 and above
// give 255.
std::uint8_t outcome_level_of(std::uint8_t level) {
    return level >= 1 && level <= 4 ? static_cast<std::uint8_t>(level - 1) : 255;
}

// The local player's roster entry in a session of two or more peers.
const RosterEntry* local_entry(const World& world) {
    const auto person = person_of_peer(world, world.session->local_net_id);
    if (!person) return nullptr;
    for (const RosterEntry& e : world.sim->roster)
        if (static_cast<std::int64_t>(e.person) == *person) return &e;
    return nullptr;
}

}  // namespace

std::uint8_t World::local_outcome_flag() const {
    if (!sim) return 0;
    if (multi_peer()) {
        const RosterEntry* e = local_entry(*this);
        // Flag 2, meaning no outcome yet, is reported as 0, the same as a missing entry.
        return e && e->flag != 2 ? e->flag : 0;
    }
    return sim->scenario_state ? sim->scenario_state->outcome_flag : 0;
}

std::uint8_t World::local_outcome_level() const {
    if (!sim) return 255;
    if (multi_peer()) {
        const RosterEntry* e = local_entry(*this);
        // A roster level counts only once the flag has left 2: level 3 with flag 2 gives 255, and
        // with flag 0 or 1 gives 2. Outside such a session the level is read without looking at
        // the flag.
        return e && e->flag != 2 ? outcome_level_of(e->level) : 255;
    }
    return sim->scenario_state ? outcome_level_of(sim->scenario_state->outcome_level) : 255;
}

Sim::Sim() = default;
Sim::Sim(const Sim&) = default;
Sim::Sim(Sim&&) = default;
Sim& Sim::operator=(const Sim&) = default;
Sim& Sim::operator=(Sim&&) noexcept = default;
Sim::~Sim() = default;

// Overwrites whatever minute the caller filled in. It takes the Sim itself, so code running inside
// with_sim can call it while the World's box is empty.
void raise_notice(Sim& sim, Notice notice) {
    notice.minute = sim.map.game_minutes;
    sim.notices.push_back(std::move(notice));
}

World::World() noexcept = default;
World::World(const World&) = default;
World::World(World&&) noexcept = default;
World& World::operator=(const World&) = default;
World& World::operator=(World&&) noexcept = default;
World::~World() = default;

}  // namespace kelbo::sim
