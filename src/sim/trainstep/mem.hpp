#pragma once
// The view over the Sim through which the classic routines (train, station,
// industry and computer-player steps) read and write the simulation. The
// Sim's notice list and train-step scratch move into the view while it is
// open and move back when it closes.
//
// Reads of an absent record (id 0 or below, a free slot) give 0 or an empty
// list; callers rely on it to treat a missing car or train as zeros. A write
// the data model rules out (a missing record, a field past the record's end,
// a stop or route step past its bytes, a tile off the map) changes nothing
// and leaves a deviation note.

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/map/map.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"
#include "sim/trainstep/scratch.hpp"
#include "sim/world/notice.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

// The columns of a train's planned route: n steps, each column an array.
enum class RouteColumn : std::uint8_t { X, Y, DirA, DirB, Flags };

// Byte offset and width of step i of a route column over n steps.
inline std::pair<std::size_t, std::size_t> route_cell(RouteColumn c, std::size_t n, std::size_t i) {
    switch (c) {
        case RouteColumn::X:
            return {2 * i, 2};
        case RouteColumn::Y:
            return {2 * n + 2 * i, 2};
        case RouteColumn::DirA:
            return {4 * n + i, 1};
        case RouteColumn::DirB:
            return {5 * n + i, 1};
        case RouteColumn::Flags:
            return {6 * n + 2 * i, 2};
    }
    return {0, 0};
}

// The five columns of one route step, each read as `route_get` reads it.
struct RouteCells {
    std::uint16_t x = 0, y = 0;
    std::uint8_t dir_a = 0, dir_b = 0;
    std::uint16_t flags = 0;
};

// The route block of one train with its extras and step count looked up
// once, for a routine that reads and writes several of its cells. Valid
// while no train's extras are added or removed and its `route_steps` stays.
struct TrainRoute {
    formats::TrainExtras* extras = nullptr;
    std::uint32_t n = 0;

    // All columns of step i; zeros past the end, as `route_get` reads them.
    // Inline for a block that holds the step's last cell, and so all five.
    RouteCells step(std::uint32_t i) const {
        if (!extras || i >= n) return {};
        const formats::Bytes& r = extras->route;
        const std::size_t flags = std::size_t{6} * n + std::size_t{2} * i;
        if (flags + 2 > r.size()) return step_cut(i);
        const auto u16 = [&](std::size_t at) {
            return static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8));
        };
        return {u16(std::size_t{2} * i), u16(std::size_t{2} * (n + i)), r[std::size_t{4} * n + i],
                r[std::size_t{5} * n + i], u16(flags)};
    }
    // Writes step i's cell of the column, low byte first; false, with
    // nothing written, unless the whole cell lies inside the block. Inline:
    // the path search writes four cells of every slot it appends.
    bool set(RouteColumn column, std::uint32_t i, std::uint32_t value) const {
        if (!extras || i >= n) return false;
        const auto [at, width] = route_cell(column, n, i);
        formats::Bytes& r = extras->route;
        if (at + width > r.size()) return false;
        r[at] = static_cast<std::uint8_t>(value);
        if (width == 2) r[at + 1] = static_cast<std::uint8_t>(value >> 8);
        return true;
    }
    // `step` of a block cut short, each cell checked on its own.
    RouteCells step_cut(std::uint32_t i) const;
    // The low byte of step i's flags; 0 unless the whole cell lies inside.
    std::uint8_t flags_low(std::uint32_t i) const {
        const std::uint8_t* low = flags_cell(i);
        return low ? *low : 0;
    }
    // The low byte of step i's flags cell; none unless the whole cell lies
    // inside the block.
    std::uint8_t* flags_cell(std::uint32_t i) const {
        if (!extras || i >= n) return nullptr;
        const std::size_t at = std::size_t{6} * n + std::size_t{2} * i;
        return at + 2 <= extras->route.size() ? &extras->route[at] : nullptr;
    }
};

struct TrainStepView {
    formats::Map& map;
    const formats::ExeTables* tables;
    const std::vector<formats::IndustryTypeRow>& industry_inputs;
    std::vector<Notice> notices;
    TrainStepScratch scratch;
    std::uint64_t fix_bits;
    std::uint64_t industry_slots;
    StepCounters& step_counters;
    StepTimes& step_times;
    DeviationNotes& deviation_notes;
    std::uint32_t& seed_word;
    std::uint32_t& crt_rng;
    std::int32_t clock;
    std::uint16_t year;
    std::uint8_t option_34545;
    std::uint8_t option_34558;
    // Where the extras of the train looked up last lie in the list: the
    // routines of one train ask for its route slot by slot, and a scan of
    // every train's entry each time dominated the train step. Checked by id
    // on each use, so a changed list only costs a scan.
    mutable std::size_t extras_hint = 0;

    // Opens a view over the Sim at a clock, with the World's generator words.
    static TrainStepView open(Sim& sim, World& world, std::int32_t clock);
    // The same view for code that only reads through it: no lists are taken
    // from the Sim (the view starts with empty ones and needs no close), and
    // nothing may be written through it.
    static TrainStepView open_read_only(const Sim& sim, const World& world, std::int32_t clock);
    // Gives the lists back to the Sim; what the Sim's own lists gained
    // meanwhile is dropped.
    void close(Sim& sim);
    // Queues a notice raised at the view's clock.
    void raise_notice(Notice notice);

    // A field of record `id`; 0 when the record is absent.
    template <typename Layout, typename T>
    T read(Field<Layout, T> f, std::int32_t id) const {
        auto r = find_record<Layout>(map, id);
        return r ? r->get(f) : T{};
    }
    // Writes a field of record `id`; a missing record or a field outside it
    // changes nothing and is noted.
    template <typename Layout, typename T>
    void write(Field<Layout, T> f, std::int32_t id, std::type_identity_t<T> value) {
        auto r = find_record_mut<Layout>(map, id);
        if (!r) return note_missing(kind_of(Layout::pool), id);
        if (!r->has(f)) return note_outside(kind_of(Layout::pool), id);
        r->set(f, value);
    }
    // A copy of all the record's bytes; empty when absent.
    formats::Bytes record_bytes(PoolKind kind, std::int32_t id) const;
    // Frees the slot; a Car's bytes are kept first for its next allocation.
    void record_free(PoolKind kind, std::int32_t id);

    // Tiles; off the map they read 0. Inline, like the look-ups of the
    // route below: the train step and the path search read them for every
    // tile they pass.
    const formats::Tile* tile_at(std::int32_t x, std::int32_t y) const {
        if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= map.width ||
            static_cast<std::uint32_t>(y) >= map.height)
            return nullptr;
        const std::uint64_t i = std::uint64_t{static_cast<std::uint32_t>(y)} * map.width +
                                static_cast<std::uint32_t>(x);
        return i < map.tiles.size() ? &map.tiles[i] : nullptr;
    }
    std::uint8_t tile_byte(std::int32_t x, std::int32_t y, std::uint32_t i) const {
        const formats::Tile* t = tile_at(x, y);
        return t && i < formats::TILE_SIZE ? t->bytes[i] : 0;
    }
    std::uint16_t tile_track_piece(std::int32_t x, std::int32_t y) const {
        const formats::Tile* t = tile_at(x, y);
        return t ? t->get(formats::TileFields::track) : 0;
    }
    // The id of the first object of the kind on the tile, 0 when none.
    std::uint16_t tile_find_object(std::int32_t x, std::int32_t y, std::uint8_t kind) const;
    // `ref` of the first kind-4 object on the tile, 0 when none or absent.
    std::int32_t tile_kind4_ref(std::int32_t x, std::int32_t y) const;
    std::uint16_t tile_add_object(std::int32_t x, std::int32_t y, std::uint8_t kind,
                                  std::int32_t ref);
    void tile_remove_object(std::int32_t x, std::int32_t y, std::uint8_t kind, std::int32_t ref);
    bool tile_open_to_company(std::int32_t company, std::int32_t x, std::int32_t y) const;

    // The route steps of a train: its `route_steps`, 0 when negative or absent.
    std::uint32_t route_len(std::int32_t train) const {
        return static_cast<std::uint32_t>(std::max(0, read(TrainRecord::route_steps, train)));
    }
    // Step i of a route column; 0 past the end.
    std::uint32_t route_get(std::int32_t train, RouteColumn column, std::uint32_t i) const;
    // All columns of step i with one look-up of the train and its extras.
    RouteCells route_step(std::int32_t train, std::uint32_t i) const {
        return route_of(train).step(i);
    }
    void route_set(std::int32_t train, RouteColumn column, std::uint32_t i, std::uint32_t value);
    std::uint8_t route_flags_low(std::int32_t train, std::uint32_t i) const {
        return route_of(train).flags_low(i);
    }
    void route_set_flags_low(std::int32_t train, std::uint32_t i, std::uint8_t value) {
        route_set_flags_low(route_of(train), train, i, value);
    }
    // The train's route block, one look-up of the train and its extras.
    TrainRoute route_of(std::int32_t train) const {
        return route_of(train, read(TrainRecord::route_steps, train));
    }
    // The same with the train's `route_steps` already read.
    TrainRoute route_of(std::int32_t train, std::int32_t steps) const {
        return {const_cast<formats::TrainExtras*>(extras(train)),
                static_cast<std::uint32_t>(std::max(0, steps))};
    }
    // Writes the low byte of step i's flags of the train's route `r`; a step
    // past the route changes nothing and is noted.
    void route_set_flags_low(const TrainRoute& r, std::int32_t train, std::uint32_t i,
                             std::uint8_t value);
    void route_set_step(std::int32_t train, std::uint32_t i, std::uint16_t x, std::uint16_t y,
                        std::uint8_t dir_a, std::uint8_t dir_b);

    // A field of stop k of a train; 0 past the stops.
    template <typename T>
    T stop_get(std::int32_t train, std::uint32_t k, Field<TrainStop, T> f) const {
        const formats::TrainExtras* e = extras(train);
        // Counted in whole stops so that k = 0xFFFFFFFF (the stop before the
        // first) cannot wrap round to a passing bound.
        if (!e || k >= e->cars.size() / TrainStop::size) return T{};
        formats::ByteView stop(e->cars.data() + k * TrainStop::size, TrainStop::size);
        return RecordView<TrainStop>(stop, map.record_faults).get(f);
    }
    // The bytes a..b-1 of stop k.
    formats::Bytes stop_consist_cars(std::int32_t train, std::uint32_t k, std::uint32_t a,
                                     std::uint32_t b) const;
    // How many consist slots a..b-1 of stop k want the cargo.
    std::uint32_t stop_consist_count(std::int32_t train, std::uint32_t k, std::uint32_t a,
                                     std::uint32_t b, std::uint8_t cargo) const;

    const formats::TrainExtras* extras(std::int32_t train) const {
        const auto& list = map.train_extras;
        if (train > 0 && extras_hint < list.size() &&
            list[extras_hint].train_id == static_cast<std::uint64_t>(train))
            return &list[extras_hint];
        return extras_scan(train);
    }
    // The scan behind `extras` when the hint misses; it moves the hint.
    const formats::TrainExtras* extras_scan(std::int32_t train) const;
    formats::TrainExtras* extras_mut(std::int32_t train);

    // The robber name n of the state block, at most 21 bytes.
    std::string robber_name(std::uint32_t n) const;

    void note_missing(std::optional<PoolKind> kind, std::int32_t id);
    // route_set on extras and a step count already looked up.
    void route_set_in(formats::TrainExtras* e, std::uint32_t n, std::int32_t train,
                      RouteColumn column, std::uint32_t i, std::uint32_t value);
    void note_outside(std::optional<PoolKind> kind, std::int32_t id);
    void note_violation(std::string_view key, std::string_view text);
};

// One record looked up once and then read and written as the view's `read`
// and `write` do: an absent record reads 0 and a write to it, or past its
// end, changes nothing and is noted. For a routine that reads and writes
// many fields of one record while no record of the kind comes or goes.
template <typename Layout>
class FoundRecord {
  public:
    bool found() const { return found_; }
    FoundRecord(TrainStepView& view, std::int32_t id) : view_(view), id_(id) {
        if (const auto r = find_record_mut<Layout>(view.map, id)) {
            found_ = true;
            r_ = *r;
        }
    }
    template <typename T>
    T get(Field<Layout, T> f) const {
        return found_ ? r_.get(f) : T{};
    }
    template <typename T>
    void set(Field<Layout, T> f, std::type_identity_t<T> value) {
        if (!found_) return view_.note_missing(kind_of(Layout::pool), id_);
        if (!r_.has(f)) return view_.note_outside(kind_of(Layout::pool), id_);
        r_.set(f, value);
    }

  private:
    TrainStepView& view_;
    std::int32_t id_;
    bool found_ = false;
    // Over no bytes while the record is absent.
    RecordSpan<Layout> r_{{}, view_.map.record_faults};
};

// The data image of the static tables; an image of zeros when the Sim has
// no tables.
const formats::DataImage& view_image(const TrainStepView& view);

// Cars and car types.
// The weight of a car (its type row's empty or loaded weight); 0 when absent.
std::int32_t car_type_value(const TrainStepView& view, std::int32_t car);
// Half the car type's length, 16.16 fixed point.
std::int32_t car_half_length(const TrainStepView& view, std::uint8_t car_type);
// The grade of the track under the car; 0 when the car is absent.
double car_grade(const TrainStepView& view, std::int32_t car);
// The length of the piece under the car, 16.16 fixed point (an absent car
// reads as all zeros: a plain curve).
std::int32_t car_piece_length(const TrainStepView& view, std::int32_t car);
// Whether the car's route slot is a turn point and the car stands off the
// tile of the last turn point it handled.
bool car_away_from_target(const TrainStepView& view, std::int32_t car, std::int32_t train);
// The same two of a car record already looked up. By reference: a view
// passed by value went through the stack in halves that the callee read
// back whole, a stall on every step of a moving car.
std::int32_t car_piece_length(const TrainStepView& view, const RecordView<CarRecord>& car);
bool car_away_from_target(const TrainStepView& view, const RecordView<CarRecord>& car,
                          std::int32_t train);

// Links, buildings and places.
// The station of the i-th link of the building's list; 0 past its end.
std::int32_t industry_linked_station(const TrainStepView& view, std::int32_t industry,
                                     std::uint32_t i);
// Four fields of a building, each widened; zeros when it is absent.
std::array<std::int32_t, 4> building_rect(
    const TrainStepView& view, const std::array<Field<IndustryRecord, std::int16_t>, 4>& fields,
    std::int32_t building);
// Appends the place's name bytes [begin, end) up to the first 0 byte, each
// Latin-1 byte as UTF-8.
void place_name_chars(const TrainStepView& view, std::int32_t place, std::uint32_t begin,
                      std::uint32_t end, std::string& text);

// Companies, territories and trains.
// Moves an amount into balance account k (1..7) out of the cash, or, for
// k = 0, into the cash out of account 7; clears the finance mark.
// The accounts the building of stations, works, track and trains posts to.
inline constexpr std::uint32_t STATION_ACCOUNT = 1, WORKS_ACCOUNT = 2, TRACK_ACCOUNT = 3,
                               TRAIN_ACCOUNT = 4;
void company_capital_post(TrainStepView& view, std::int32_t company, std::uint32_t account,
                          double amount);
// The territories of the list, in order, that join territory t's rights
// group: present, not t itself, not standing apart, grouped under t.
std::vector<std::int32_t> rights_territories(const TrainStepView& view,
                                             const std::vector<std::int32_t>& territories,
                                             std::int32_t t);
// Steps over company ids from `cursor` to the next active human-run one and
// returns it, the cursor left after it; none at the end.
std::optional<std::int32_t> next_active_human_company(const TrainStepView& view,
                                                      const std::vector<std::uint64_t>& companies,
                                                      std::size_t& cursor);
// Steps over train ids from `cursor`; true at the first train of company c
// bought more than 6 years before year y, the cursor left after it.
bool company_has_old_train(const TrainStepView& view, const std::vector<std::uint64_t>& trains,
                           std::size_t& cursor, std::int32_t company, std::int32_t year);
// Appends the train's stops start..end-1, each as its 14 bytes.
void train_stops_copy(const TrainStepView& view, std::int32_t train, std::uint32_t start,
                      std::uint32_t end, std::vector<formats::Bytes>& out);
// Removes every extras entry of the train, keeping the others' order.
void train_extras_remove(TrainStepView& view, std::int32_t train);

// State block and data image.
// The largest y of laid track.
std::int32_t track_extent_max_y(const TrainStepView& view);
// Whether game option flag n is set; false past the state block.
bool state_option_flag(const TrainStepView& view, std::uint32_t n);
// The data-image bytes at classic addresses base + i for i in [begin, end);
// an error naming the address for one below the image or past its end.
std::expected<formats::Bytes, std::string> data_image_bytes(const TrainStepView& view,
                                                            std::uint32_t base, std::uint32_t begin,
                                                            std::uint32_t end);

// The services of other parts, through the view.
// Frees the planned route ahead of the train (see trains/route_free.hpp).
void train_route_free(TrainStepView& view, std::int32_t train);
// Empties the station's link list and every building's links to it
// (cargo/station_unlink).
void station_clear_links(TrainStepView& view, std::int32_t station);
// Links the station to the buildings within its reach (build/station_link).
void station_link_industries(TrainStepView& view, std::int32_t station);
// Whether the tile shows a known track shape (build/tiles).
bool tile_track_junction(const TrainStepView& view, std::int32_t x, std::int32_t y);

}  // namespace kelbo::sim
