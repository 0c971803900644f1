/*
 * Gives the train step one view through which it reads and changes the simulation, and computes
 * the values that are derived from several records. The map is held by reference, so record, tile
 * and route writes take effect at once, while notices and scratch data are moved into the view by
 * open and reach the Sim again only through close. Lookups that fail mostly answer 0, null or an
 * empty result; refused writes are noted as deviations and the step carries on. The free functions
 * in the second half work on cars, industries, companies and stops through the same view.
 */
#include "sim/trainstep/mem.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "formats/text/latin1.hpp"
#include "sim/build/sites/station_link.hpp"
#include "sim/build/track/tiles.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/station_unlink.hpp"
#include "sim/core/option_flags.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/map/struct_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/tick/clock.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/track/reach.hpp"
#include "sim/track/rules.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trains/route_free.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/car_reads.hpp"

namespace kelbo::sim {

namespace {
// A header option byte; a header that ends before it reads 0 without a fault.
std::uint8_t header_option(const formats::Map& map,
                           formats::Field<formats::HeaderBlock, std::uint8_t> f) {
    const auto header = header_block(map);
    return header.get_or_zero(f);
}

// Ids below 1 are turned away before the cast, which would make a negative id a huge unsigned one.
const formats::Bytes* kind_get(const formats::Map& map, PoolKind kind, std::int32_t id) {
    if (id < 1) return nullptr;
    return pool_get(kind_pool(map, kind), static_cast<std::uint64_t>(id));
}

}  // namespace

// Takes the Sim's notices and scratch data away for the life of the view, so each open needs its
// close: without it they are lost. A second view opened in between would start with both empty,
// and the view closed last would overwrite what the other handed back.
TrainStepView TrainStepView::open(Sim& sim, World& world, std::int32_t clock) {
    TrainStepView v = open_read_only(sim, world, clock);
    v.notices = std::move(sim.notices);
    v.scratch = std::move(sim.scratch);
    // A moved-from container has no promised content, so both are reset to a known empty state.
    sim.notices.clear();
    sim.scratch = TrainStepScratch{};
    return v;
}

TrainStepView TrainStepView::open_read_only(const Sim& sim, const World& world,
                                            std::int32_t clock) {
    // The view's members are mutable references because the train step
    // writes through them; the callers of this view only read, so the Sim
    // and the World are never written.
    Sim& s = const_cast<Sim&>(sim);
    World& w = const_cast<World&>(world);
    // The year and the two option bytes are worked out once from the clock and the header given
    // here. A view kept across a change of year would go on using the old one.
    TrainStepView v{
        .map = s.map,
        .tables = sim.tables.get(),
        .industry_inputs = sim.industry_inputs,
        .notices = {},
        .scratch = {},
        .fix_bits = sim.fix_bits,
        .industry_slots = sim.industry_slots,
        .step_counters = s.step_counters,
        .step_times = s.step_times,
        .deviation_notes = s.deviation_notes,
        .seed_word = w.seed_word,
        .crt_rng = w.crt_rng,
        .clock = clock,
        .year = static_cast<std::uint16_t>(clock_year(clock)),
        .option_34545 = header_option(sim.map, formats::HeaderBlock::option_34545),
        .option_34558 = header_option(sim.map, formats::HeaderBlock::option_34558),
    };
    // The one scratch value a read-only view carries over. Its notices and other scratch data
    // start empty, so such a view must not be closed into the Sim: that would replace the real
    // ones. When called from open, this copy is overwritten by the whole scratch data.
    v.scratch.world_factor = sim.scratch.world_factor;
    return v;
}

// Replaces the Sim's notices and scratch data with the view's and leaves the view's own moved out,
// so it is the last thing done with a view. Map changes need no step here.
void TrainStepView::close(Sim& sim) {
    sim.notices = std::move(notices);
    sim.scratch = std::move(scratch);
}

// The minute is set from the view's clock, whatever the caller put there, and notices keep the
// order in which they were raised.
void TrainStepView::raise_notice(Notice notice) {
    notice.minute = clock;
    notices.push_back(std::move(notice));
}

// Returns a copy, so later writes to the record do not show in it. An absent record gives no
// bytes.
formats::Bytes TrainStepView::record_bytes(PoolKind kind, std::int32_t id) const {
    const formats::Bytes* b = kind_get(map, kind, id);
    return b ? *b : formats::Bytes{};
}

void TrainStepView::record_free(PoolKind kind, std::int32_t id) {
    if (id < 1) return;
    // Only cars leave a copy behind, for car_alloc to restore when the pool hands out the same id.
    // It has to be taken before pool_free, since it is read from the pool; a later free of the
    // same id replaces it.
    if (kind == PoolKind::Car)
        if (const formats::Bytes* b = kind_get(map, kind, id))
            scratch.freed_cars[static_cast<std::uint64_t>(id)] = *b;
    pool_free(kind_pool(map, kind), static_cast<std::uint64_t>(id));
}

// Follows the tile's object list from its head and returns the first object of the kind, so
// further objects of that kind on the tile are not seen here.
std::uint16_t TrainStepView::tile_find_object(std::int32_t x, std::int32_t y,
                                              std::uint8_t kind) const {
    const formats::Tile* t = map_tile(map, x, y);
    if (!t) return 0;
    // A damaged list may loop: never walk more links than there are objects.
    std::size_t budget = kind_pool(map, PoolKind::Struct).records.size() + 1;
    // With 3 records in the pool the walk may visit 4 ids, enough for any sound list, and then
    // gives up with 0. An id without a record ends it the same way.
    for (std::uint16_t id = tile_first_object(*t); id != 0 && budget-- > 0;) {
        auto r = find_record<StructRecord>(map, id);
        if (!r) return 0;
        if (r->get(StructRecord::kind) == kind) return id;
        id = r->get(StructRecord::next);
    }
    return 0;
}

// A result of 0 covers a tile off the map and a tile without an object of kind 4 alike.
std::int32_t TrainStepView::tile_kind4_ref(std::int32_t x, std::int32_t y) const {
    const std::uint16_t id = tile_find_object(x, y, 4);
    return id ? read(StructRecord::ref, id) : 0;
}

std::uint16_t TrainStepView::tile_add_object(std::int32_t x, std::int32_t y, std::uint8_t kind,
                                             std::int32_t ref) {
    formats::Tile* tile = map_tile(map, x, y);
    // The tile is passed on by reference, so a missing one has to be caught here.
    if (!tile) {
        note_violation("tile_off_map", fmt::format("tile ({}, {}) is off the map", x, y));
        return 0;
    }
    return sim::tile_add_object(map, *tile, kind, ref);
}

void TrainStepView::tile_remove_object(std::int32_t x, std::int32_t y, std::uint8_t kind,
                                       std::int32_t ref) {
    sim::tile_remove_object(map, x, y, kind, ref);
}

// A company gets in by bit 0 of its rights value for the tile's territory, or else by the tile
// itself. The has() test keeps a short company record from being read past its end.
bool TrainStepView::tile_open_to_company(std::int32_t company, std::int32_t x,
                                         std::int32_t y) const {
    const formats::Tile* t = map_tile(map, x, y);
    if (!t) return false;
    const std::uint8_t territory = t->get(formats::TileFields::territory);
    // Only territories 0..31 have a rights block; others fall back to the
    // tile test without reading past the blocks. A company without the right
    // falls back to it too.
    if (territory < CompanyRecord::territory_blocks)
        if (auto c = find_record<CompanyRecord>(map, company);
            c && c->has(CompanyRecord::territory_rights[territory]) &&
            (c->get(CompanyRecord::territory_rights[territory]) & 1) != 0)
            return true;
    // The values 97 and 98 open the tile to every company, even to an id without a record, so this
    // test must stay outside the company lookup.
    const std::uint8_t b1 = t->bytes[1];
    return b1 == 97 || b1 == 98;
}

// Searches the list from the front and remembers where it found the train. The hint is a bare
// index: once entries are erased it may name another train or lie past the end, so it has to be
// checked against the train id before use. A miss leaves it unchanged.
const formats::TrainExtras* TrainStepView::extras_scan(std::int32_t train) const {
    if (train < 1) return nullptr;
    const auto id = static_cast<std::uint64_t>(train);
    const auto& list = map.train_extras;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].train_id == id) {
            extras_hint = i;
            return &list[i];
        }
    return nullptr;
}

formats::TrainExtras* TrainStepView::extras_mut(std::int32_t train) {
    // Goes through the const lookup and strips the const from its result, so reading and writing
    // find the same entry.
    return const_cast<formats::TrainExtras*>(std::as_const(*this).extras(train));
}

namespace {
std::uint32_t route_cell_value(const formats::Bytes& route, RouteColumn column, std::uint32_t n,
                               std::uint32_t i) {
    // The cell's place is worked out from the step count as well as the column and the step, so n
    // must be the length the route block was laid out with.
    const auto [at, width] = route_cell(column, n, i);
    // A two-byte cell at offset 99 of a 100-byte block would end at 101 and reads as 0. The check
    // also guarantees that the load below has a value to dereference.
    if (at + width > route.size()) return 0;
    return width == 1 ? route[at] : *formats::load_le<std::uint16_t>(route, at);
}
}  // namespace

// Missing extras and a step past the route both read as 0, which a caller cannot tell from a
// stored 0.
std::uint32_t TrainStepView::route_get(std::int32_t train, RouteColumn column,
                                       std::uint32_t i) const {
    const std::uint32_t n = route_len(train);
    const formats::TrainExtras* e = extras(train);
    if (!e || i >= n) return 0;
    return route_cell_value(e->route, column, n, i);
}

// Reads all five columns of one step. The caller must have extras and a step below n, as neither
// is tested here; cells beyond the block's end read as 0.
RouteCells TrainRoute::step_cut(std::uint32_t i) const {
    const auto cell = [&](RouteColumn c) { return route_cell_value(extras->route, c, n, i); };
    return {static_cast<std::uint16_t>(cell(RouteColumn::X)),
            static_cast<std::uint16_t>(cell(RouteColumn::Y)),
            static_cast<std::uint8_t>(cell(RouteColumn::DirA)),
            static_cast<std::uint8_t>(cell(RouteColumn::DirB)),
            static_cast<std::uint16_t>(cell(RouteColumn::Flags))};
}

void TrainStepView::route_set(std::int32_t train, RouteColumn column, std::uint32_t i,
                              std::uint32_t value) {
    route_set_in(extras_mut(train), route_len(train), train, column, i, value);
}

// Route writes that cannot be made end here: the value is dropped, a note names the train, and the
// step goes on. Extras are tested first because TrainRoute would otherwise be built on a null
// pointer.
void TrainStepView::route_set_in(formats::TrainExtras* e, std::uint32_t n, std::int32_t train,
                                 RouteColumn column, std::uint32_t i, std::uint32_t value) {
    if (!e) return note_violation("train_no_extras", fmt::format("train {} has no extras", train));
    if (!TrainRoute{e, n}.set(column, i, value))
        return note_violation("route_index", fmt::format("route step {} of train {} is past its "
                                                         "route",
                                                         i, train));
}

void TrainStepView::route_set_flags_low(const TrainRoute& r, std::int32_t train, std::uint32_t i,
                                        std::uint8_t value) {
    // The cell keeps its high byte; a cell outside the block is only noted.
    if (std::uint8_t* low = r.flags_cell(i))
        *low = value;
    else
        route_set_in(r.extras, r.n, train, RouteColumn::Flags, i, value);
}

// Looks up the extras and the length once for all four writes. The step's flags are not touched,
// so a reused step keeps its old ones unless the caller sets them.
void TrainStepView::route_set_step(std::int32_t train, std::uint32_t i, std::uint16_t x,
                                   std::uint16_t y, std::uint8_t dir_a, std::uint8_t dir_b) {
    formats::TrainExtras* e = extras_mut(train);
    const std::uint32_t n = route_len(train);
    route_set_in(e, n, train, RouteColumn::X, i, x);
    route_set_in(e, n, train, RouteColumn::Y, i, y);
    route_set_in(e, n, train, RouteColumn::DirA, i, dir_a);
    route_set_in(e, n, train, RouteColumn::DirB, i, dir_b);
}

formats::Bytes TrainStepView::stop_consist_cars(std::int32_t train, std::uint32_t k,
                                                std::uint32_t a, std::uint32_t b) const {
    formats::Bytes out;
    const formats::TrainExtras* e = extras(train);
    if (!e) return out;
    // a and b are byte offsets within stop k, b not included: 2 and 5 give bytes 2, 3 and 4. The
    // cap at the record size keeps the loop out of the next stop, and a short block ends it early,
    // so the result can hold fewer than b - a bytes.
    for (std::uint32_t i = a; i < b && i < TrainStop::size; ++i) {
        const std::size_t at = k * TrainStop::size + i;
        if (at >= e->cars.size()) break;
        out.push_back(e->cars[at]);
    }
    return out;
}

std::uint32_t TrainStepView::stop_consist_count(std::int32_t train, std::uint32_t k,
                                                std::uint32_t a, std::uint32_t b,
                                                std::uint8_t cargo) const {
    std::uint32_t n = 0;
    // Each equal slot adds 1. With slots 4, 4, 1 and the range 0 to 3, cargo 4 counts 2. The cap
    // of 8 keeps the index within the slots.
    for (std::uint32_t i = a; i < b && i < 8; ++i)
        n += stop_get(train, k, TrainStop::consist_slots[i]) == cargo;
    return n;
}

std::string TrainStepView::robber_name(std::uint32_t n) const {
    const auto state = state_block(map);
    const auto run = formats::StateBlock::robber_name(n);
    // Without this exit the unsigned subtraction below would wrap for a block that ends before the
    // name.
    if (state.size() <= run.at) return {};
    // A short block cuts the name at its end.
    formats::ByteView bytes =
        state.bytes().subspan(run.at, std::min(run.len, state.size() - run.at));
    // A name that fills its whole run has no zero byte; the search then stops at the end and all
    // of it is used.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return formats::latin1_to_string(bytes.first(static_cast<std::size_t>(end - bytes.begin())));
}

void TrainStepView::note_missing(std::optional<PoolKind> kind, std::int32_t id) {
    note_violation("write_missing_record", fmt::format("write to missing record {}({})",
                                                       kind ? pool_kind_name(*kind) : "?", id));
}

void TrainStepView::note_outside(std::optional<PoolKind> kind, std::int32_t id) {
    note_violation("write_outside_record", fmt::format("write outside record {}({})",
                                                       kind ? pool_kind_name(*kind) : "?", id));
}

void TrainStepView::note_violation(std::string_view key, std::string_view text) {
    note_deviation(deviation_notes, key, text, "train-step view");
}

// The weight for a car comes from its type row, and from the loaded column if it has a lot. With
// 20 empty and 50 loaded, a car without a lot gives 20 and one with a lot 50; a non-zero
// option_34558 makes both 50. An absent car, absent tables or a type past the table gives 0.
std::int32_t car_type_value(const TrainStepView& view, std::int32_t car) {
    auto r = find_record<CarRecord>(view.map, car);
    if (!r || !view.tables) return 0;
    // A record under 9 bytes is too short for its type to be read and counts as type 0.
    const std::uint8_t type = r->size() < 9 ? 0 : r->get(CarRecord::car_type);
    const auto& rows = view.tables->car_types;
    if (type >= rows.size()) return 0;
    const bool loaded = view.option_34558 != 0 || r->get(CarRecord::lot) != 0;
    return loaded ? rows[type].loaded_value : rows[type].empty_value;
}

const formats::DataImage& view_image(const TrainStepView& view) {
    // A static, so the returned reference stays valid after the call and callers need not test for
    // tables themselves.
    static const formats::DataImage zeros;
    return view.tables ? view.tables->data_image : zeros;
}

std::int32_t car_half_length(const TrainStepView& view, std::uint8_t car_type) {
    const std::uint16_t len =
        car_type_row(view_image(view), car_type, view.map.record_faults).get(CarTypeRow::length);
    // The halving drops the remainder before the shift to 16.16: a length of 25 gives 12, stored
    // as 786432. The largest half, 32767, still fits a signed 32-bit value after the shift.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(len / 2) << 16);
}

double car_grade(const TrainStepView& view, std::int32_t car) {
    const auto c = find_record<CarRecord>(view.map, car);
    if (!c) return 0.0;
    // Corner indices as the classic grid computes them, in 32 bits; an index
    // outside the grid (a tile off the map) has height 0.
    const auto w = static_cast<std::uint32_t>(view.map.width);
    // Each grid row has one corner more than the map has tiles. On a map 10 wide, tile (3, 2)
    // starts at 3 + 2 * 11 = 25, and its corners 25, 26, 37 and 36 are passed in order round the
    // tile.
    const std::uint32_t at = static_cast<std::uint32_t>(c->get(CarRecord::tile_x)) +
                             static_cast<std::uint32_t>(c->get(CarRecord::tile_y)) * (w + 1);
    const auto& grid = view.map.elevation;
    auto height = [&](std::uint32_t i) -> std::int32_t { return i < grid.size() ? grid[i] : 0; };
    return track_grade(height, {at, at + 1, at + w + 2, at + w + 1}, c->get(CarRecord::dir_in),
                       c->get(CarRecord::dir_out));
}

// An absent car reads as all zeros: a plain curve, no turn point.
std::int32_t car_piece_length(const TrainStepView& view, std::int32_t car) {
    const auto c = find_record<CarRecord>(view.map, car);
    return c ? car_piece_length_of(view, *c) : track_piece_length(view_image(view), 0, 0, 0) << 16;
}

// For callers that already hold the record, which saves a second lookup.
std::int32_t car_piece_length(const TrainStepView& view, const RecordView<CarRecord>& car) {
    return car_piece_length_of(view, car);
}

bool car_away_from_target(const TrainStepView& view, std::int32_t car, std::int32_t train) {
    const auto c = find_record<CarRecord>(view.map, car);
    // An absent car counts as not away, and the route is looked up only once the car is found.
    return c && car_away_from_target_of(view.route_of(train), *c);
}

bool car_away_from_target(const TrainStepView& view, const RecordView<CarRecord>& car,
                          std::int32_t train) {
    return car_away_from_target_of(view.route_of(train), car);
}

std::int32_t industry_linked_station(const TrainStepView& view, std::int32_t industry,
                                     std::uint32_t i) {
    const auto b = find_record<IndustryRecord>(view.map, industry);
    if (!b) return 0;
    // A list has no more links than the pool: an index past that could only
    // be reached round a damaged, looping list.
    if (i >= kind_pool(view.map, PoolKind::Link).records.size()) return 0;
    std::int32_t link = b->get(IndustryRecord::link_head);
    // Passes i links: 0 stays on the head, 2 follows `next` twice. An id of 0 or below ends the
    // list early.
    for (std::uint32_t k = 0; k < i && link > 0; ++k) {
        const auto l = find_record<LinkRecord>(view.map, link);
        if (!l) return 0;
        link = l->get(LinkRecord::next);
    }
    const auto l = find_record<LinkRecord>(view.map, link);
    return l ? l->get(LinkRecord::other_end) : 0;
}

// The numbers come back in the order of the given fields. An absent building gives four zeros,
// which look the same as a stored rectangle of zeros.
std::array<std::int32_t, 4> building_rect(
    const TrainStepView& view, const std::array<Field<IndustryRecord, std::int16_t>, 4>& fields,
    std::int32_t building) {
    std::array<std::int32_t, 4> out{};
    if (const auto b = find_record<IndustryRecord>(view.map, building))
        for (std::size_t k = 0; k < out.size(); ++k)
            out[k] = b->get(fields[k]);
    return out;
}

void place_name_chars(const TrainStepView& view, std::int32_t place, std::uint32_t begin,
                      std::uint32_t end, std::string& text) {
    const auto p = find_record<PlaceRecord>(view.map, place);
    if (!p) return;
    const formats::ByteView bytes = p->bytes();
    // Appends to what `text` already holds: for the name Ulm, the range 1 to 10 adds "lm" and
    // stops at the zero byte. The range must start no later than that zero and stay within the
    // name, because the only other stop is the end of the record. The 64-bit index keeps the sum
    // from wrapping.
    for (std::uint64_t i = begin; i < end; ++i) {
        const std::uint64_t at = PlaceRecord::name.at + i;
        if (at >= bytes.size() || bytes[at] == 0) break;
        const std::uint8_t b = bytes[at];
        text += formats::latin1_to_string(formats::ByteView(&b, 1));
    }
}

void company_capital_post(TrainStepView& view, std::int32_t company, std::uint32_t account,
                          double amount) {
    using C = CompanyRecord;
    auto c = find_record_mut<CompanyRecord>(view.map, company);
    if (!c) return view.note_missing(PoolKind::Company, company);
    // Testing the last balance up front covers both accounts, so a refused posting changes nothing
    // at all.
    if (account >= C::account_count || !c->has(C::balance[C::account_count - 1]))
        return view.note_outside(PoolKind::Company, company);
    c->set(C::value_time, 0);
    // Every posting has a counter account, which keeps the sum of the balances level apart from
    // rounding. Posting 500 to account 3 takes 500 from account 0; posting 500 to account 0 takes
    // it from account 7. The two are never the same account.
    const std::uint32_t from = account == 0 ? 7 : 0;
    c->set(C::balance[account], c->get(C::balance[account]) + amount);
    c->set(C::balance[from], c->get(C::balance[from]) - amount);
}

// Keeps, in the given order, the territories whose group is t but which are neither t itself nor
// marked with a non-zero own_group. Ids without a record are passed over.
std::vector<std::int32_t> rights_territories(const TrainStepView& view,
                                             const std::vector<std::int32_t>& territories,
                                             std::int32_t t) {
    std::vector<std::int32_t> out;
    for (const std::int32_t g : territories) {
        const auto r = find_record<TerritoryRecord>(view.map, g);
        if (!r) continue;
        if (r->get(TerritoryRecord::territory_id) == static_cast<std::uint32_t>(t)) continue;
        if (r->get(TerritoryRecord::own_group) != 0) continue;
        if (std::int32_t{r->get(TerritoryRecord::group)} != t) continue;
        out.push_back(g);
    }
    return out;
}

std::optional<std::int32_t> next_active_human_company(const TrainStepView& view,
                                                      const std::vector<std::uint64_t>& companies,
                                                      std::size_t& cursor) {
    while (cursor < companies.size()) {
        // The cursor moves on before the test, so the next call resumes after the company
        // returned. With companies 3, 5 and 8, of which 5 fails, successive calls give 3, then 8,
        // then nothing. The caller starts it at 0 and must keep the list unchanged between calls.
        const auto id = static_cast<std::int32_t>(companies[cursor++]);
        if (view.read(CompanyRecord::active, id) != 0 && company_is_human(view.map, id)) return id;
    }
    return std::nullopt;
}

bool company_has_old_train(const TrainStepView& view, const std::vector<std::uint64_t>& trains,
                           std::size_t& cursor, std::int32_t company, std::int32_t year) {
    while (cursor < trains.size()) {
        const auto id = static_cast<std::int32_t>(trains[cursor++]);
        if (view.read(TrainRecord::company, id) == company &&
            year - std::int32_t{view.read(TrainRecord::built_year, id)} > 6)
            return true;
    }
    // The cursor is now at the end of the list, so asking about another company needs it set back
    // to 0.
    return false;
}

void train_stops_copy(const TrainStepView& view, std::int32_t train, std::uint32_t start,
                      std::uint32_t end, std::vector<formats::Bytes>& out) {
    const formats::TrainExtras* e = view.extras(train);
    if (!e) return;
    for (std::uint64_t k = start; k < end; ++k) {
        const std::uint64_t at = k * TrainStop::size;
        // Only whole stop records are copied, and the first that would run past the block ends the
        // loop. Stops are added behind what `out` already holds, so it may gain fewer than end -
        // start entries.
        if (at + TrainStop::size > e->cars.size()) break;
        out.emplace_back(e->cars.begin() + static_cast<std::ptrdiff_t>(at),
                         e->cars.begin() + static_cast<std::ptrdiff_t>(at + TrainStop::size));
    }
}

// Erasing shifts the entries behind it, so pointers to extras and any TrainRoute taken earlier
// must not be used afterwards.
void train_extras_remove(TrainStepView& view, std::int32_t train) {
    std::erase_if(view.map.train_extras, [&](const formats::TrainExtras& e) {
        // The step through 32 unsigned bits keeps a negative id from being sign-extended: -1
        // compares as 4294967295.
        return e.train_id == static_cast<std::uint64_t>(static_cast<std::uint32_t>(train));
    });
}

std::int32_t track_extent_max_y(const TrainStepView& view) {
    const auto state = state_block(view.map);
    const auto f = formats::StateBlock::track_extent[3];
    // A state block too short to hold the extent gives 0.
    return state.get_or_zero(f);
}

bool state_option_flag(const TrainStepView& view, std::uint32_t n) {
    return state_option_on(view.map, n);
}

// Gives either the whole range or an error, never a part of it. An empty range succeeds with no
// bytes, whatever the base is.
std::expected<formats::Bytes, std::string> data_image_bytes(const TrainStepView& view,
                                                            std::uint32_t base, std::uint32_t begin,
                                                            std::uint32_t end) {
    const formats::ByteView image = view_image(view).bytes();
    formats::Bytes out;
    for (std::uint64_t i = begin; i < end; ++i) {
        const std::uint64_t va = std::uint64_t{base} + i;
        // This test has to come before the subtraction below, which is unsigned and would wrap for
        // a lower address.
        if (va < formats::DATA_IMAGE_BASE)
            return std::unexpected(fmt::format("VA below the data image: {:#x}", va));
        if (va - formats::DATA_IMAGE_BASE >= image.size())
            return std::unexpected(fmt::format("VA past the data image: {:#x}", va));
        out.push_back(image[va - formats::DATA_IMAGE_BASE]);
    }
    return out;
}

void train_route_free(TrainStepView& view, std::int32_t train) {
    train_route_free(view.map, view_image(view), view.deviation_notes, train);
}

void station_clear_links(TrainStepView& view, std::int32_t station) {
    station_clear_links(view.map, station);
}

void station_link_industries(TrainStepView& view, std::int32_t station) {
    // The reach tables come from the view's tables, so without them the station's links stay as
    // they are.
    if (!view.tables) return;
    station_link_industries(view.map, station_reach_tables(*view.tables), station,
                            &view.deviation_notes);
}

bool tile_track_junction(const TrainStepView& view, std::int32_t x, std::int32_t y) {
    return tile_track_junction(TileRefreshContext{view.map, view_image(view)}, x, y);
}

}  // namespace kelbo::sim
