/*
 * Runs a train through one tick and keeps its cars, route ring and track claims in step.
 * train_step places an inactive train or tries to release a held one; move_cars then measures the
 * free distance with head_car_lookahead and moves the cars, head first, with car_advance.
 * train_window_update must follow the move, since it claims and releases track by where the cars
 * now stand. Slot numbers rise in the direction of travel, and the claimed window runs from
 * window_end at the back to window_start at the front. Anim objects are created during moves and
 * placed by their age.
 */
#include "sim/trainstep/motion.hpp"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "sim/build/track/network.hpp"
#include "sim/build/train.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/core/whole_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/track/rules.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/anim_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/claim_record.hpp"
#include "sim/trains/incidents.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/car_reads.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/trainstep/path.hpp"
#include "sim/trainstep/stops/stop_work.hpp"

namespace kelbo::sim {

namespace {

using A = AnimRecord;

RecordView<TrainConstants> constants(const TrainStepView& view) {
    return train_constants(view_image(view), view.map.record_faults);
}

std::uint32_t crt_draw(TrainStepView& view) {
    return CrtRng::step(view.crt_rng);
}

// A value in [0, s] from the second generator: one draw below 32768, two
// joined to 30 bits above.
std::uint32_t crt_pick(TrainStepView& view, std::uint32_t s) {
    if (s < 32768) return crt_draw(view) % (s + 1);
    // The first draw has its own statement so that it becomes the high half; two calls in one
    // expression could be evaluated in either order. With s = 100000, draws 3 and 5 give 3 * 32768
    // + 5 = 98309, which is below 100001 and stays as it is.
    const std::uint32_t first = crt_draw(view);
    return (first * 32768 + crt_draw(view)) % (s + 1);
}

// The frame, point and height of an anim object at the view's minute.
void anim_advance(TrainStepView& view, std::int32_t id) {
    // The state is worked out afresh from the start values and the object's age, not added to the
    // last state. Calling this twice in the same minute therefore changes nothing, and skipped
    // minutes cause no drift.
    const auto a = find_record_mut<AnimRecord>(view.map, id);
    if (!a) return;
    const std::uint8_t kind = a->get(A::kind);
    if (kind != A::kind_drifting && kind != A::kind_rising) return;
    const auto c = constants(view);
    const double elapsed =
        static_cast<std::uint32_t>(view.clock) - static_cast<std::uint32_t>(a->get(A::created));
    float t = static_cast<float>(static_cast<double>(c.get(TrainConstants::anim_time_per_minute)) *
                                 elapsed);
    // Times below this constant count as zero, which puts the object at its start point with frame
    // 0.
    if (t < c.get(TrainConstants::fallback_grade)) t = 0.0f;
    const double td = t;
    const std::int32_t frame = to_i32(td * static_cast<double>(a->get(A::frame_rate)));
    const std::uint8_t sprite = a->get(A::sprite);
    const std::vector<std::int32_t>* counts =
        view.tables ? &view.tables->anim_frame_counts : nullptr;
    const std::int32_t count = counts && sprite < counts->size() ? (*counts)[sprite] : 0;
    // Frames run from 0 to count - 1, so with a count of 8 frame 8 ends the object. A sprite
    // without an entry has a count of 0 and goes at once, because 0 <= 0. The return matters: the
    // record is freed here and must not be written below.
    if (count <= frame) return anim_object_remove(view, id);
    a->set(A::frame, static_cast<std::uint8_t>(frame));
    a->set(A::sub_x, static_cast<std::uint8_t>(
                         to_i32(static_cast<double>(a->get(A::vel_x)) * td + a->get(A::start_x))));
    a->set(A::sub_y, static_cast<std::uint8_t>(
                         to_i32(static_cast<double>(a->get(A::vel_y)) * td + a->get(A::start_y))));
    a->set(A::height,
           static_cast<std::int16_t>(
               to_i32(static_cast<double>(a->get(A::vel_height)) * td + a->get(A::start_height))));
}

// Moves a point that left its tile into the neighbour tile, once, unless the
// tile is at the map's edge.
void carry(std::int32_t& tile, std::int32_t& p, std::int32_t extent) {
    // A point at -5 on tile 10 becomes 59 on tile 9; on tile 0 it stays at -5. After this branch a
    // point is below 64, so the second test cannot send it back.
    if (p < 0 && tile != 0) {
        tile -= 1;
        p += 64;
    }
    if (p >= 64 && tile < extent - 1) {
        tile += 1;
        p -= 64;
    }
}

}  // namespace

namespace {

using T = TrainRecord;
using Car = CarRecord;
using Trk = TrackRecord;
using Claim = TrackClaimRecord;

// The route is a ring of this many slots. route_tail is the slot written last, farthest ahead of
// the train, and route_count tells how many slots up to it are in use.
constexpr std::int32_t SLOTS = TrainRecord::route_slots;
// No walk over the ring takes more steps than it has slots.
constexpr std::int32_t RING_GUARD = SLOTS + 1;
// A move enters at most one slot per 32.0 of distance (the shortest piece,
// halved); no step of the tick moves that far a million times.
constexpr std::int32_t MOVE_GUARD = 1 << 20;

std::int32_t slot_after(std::int32_t s) {
    return (s + 1) % SLOTS;
}
// SLOTS is added first because % keeps the sign in C++: slot 0 would otherwise give -1 and not the
// last slot.
std::int32_t slot_before(std::int32_t s) {
    return (s + SLOTS - 1) % SLOTS;
}

// One step of the route: the tile, the direction the piece is entered by (a) and left by (b), and
// the low flags. Bit 0 halves the length a car runs on the piece, and bits 1 and 2 hold the track
// variant. Bit 3 matters when a car enters the slot or is placed behind another.
struct RouteSlot {
    std::int32_t x = 0, y = 0;
    std::uint8_t a = 0, b = 0, flags = 0;
};

RouteSlot route_slot(const TrainRoute& route, std::int32_t slot) {
    const RouteCells c = route.step(static_cast<std::uint32_t>(slot));
    return {c.x, c.y, c.dir_a, c.dir_b, static_cast<std::uint8_t>(c.flags)};
}

RouteSlot route_slot(const TrainStepView& v, std::int32_t train, std::int32_t slot) {
    return route_slot(v.route_of(train), slot);
}

// The result is empty where the tile has no track record, so callers have to test it before use.
std::optional<RecordSpan<TrackRecord>> piece_at(TrainStepView& v, std::int32_t x, std::int32_t y) {
    return find_record_mut<TrackRecord>(v.map, v.tile_track_piece(x, y));
}

// A piece of two lanes (a station piece) has a second occupant slot.
bool double_piece(const RecordSpan<TrackRecord>& p) {
    return (p.get(Trk::track_flags) & Trk::flag_double) != 0;
}

// The bit of a direction; none for a value outside 0..7 (an unset 127).
std::uint32_t dir_mask(std::uint8_t d) {
    // The range test comes before the shift because shifting a 32-bit value by 127 is undefined.
    // Direction 3 gives 8.
    return d < 8 ? 1u << d : 0u;
}

// A template, so that it reads from either kind of train view. The key is cut to 16 bits to
// compare equal with the occupant and claim fields, which are that wide.
template <typename TrainSpan>
std::uint16_t occupancy_key(const TrainSpan& train) {
    return static_cast<std::uint16_t>(train.get(T::occupancy_key));
}

// The length of a route slot's piece, 16.16.
std::int32_t slot_piece_length(const TrainStepView& v, const RouteSlot& s) {
    // Shifting by 16 puts the whole-unit length on the scale of Car::position: a length of 64
    // becomes 64 * 65536.
    return track_piece_length(view_image(v), s.a, s.b, (s.flags >> 1) & 3) << 16;
}

// The oldest queued slot of the ring.
std::int32_t oldest_slot(const TrainStepView& v, std::int32_t train) {
    // With tail 5 and count 3 the queued slots are 3, 4 and 5. The sum is 35, which a ring of 32
    // slots brings back to 3.
    return (v.read(T::route_tail, train) + 33 - v.read(T::route_count, train)) % SLOTS;
}

// How far a slot lies behind the ring's last written slot.
std::int32_t ahead(std::int32_t tail, std::int32_t s) {
    // A smaller result means farther along the route. On a ring of 32, tail 2 and slot 30 give
    // -28, corrected to 4. Slot numbers cannot be compared directly, because the ring wraps;
    // train_route_window compares these distances to see which way an end has to move.
    const std::int32_t d = tail - s;
    return d >= 0 ? d : d + SLOTS;
}

RecordView<TrainConstants> train_consts(const TrainStepView& v) {
    return train_constants(view_image(v), v.map.record_faults);
}

// The engine type of the head car's type (row 0 without a head car).
std::int8_t head_car_engine(const TrainStepView& v, std::int32_t train) {
    const std::uint8_t type = v.read(Car::car_type, v.read(T::head_car, train));
    return car_type_row(view_image(v), type, v.map.record_faults).get(CarTypeRow::engine_type);
}

bool electric_engine(const TrainStepView& v, std::int8_t engine) {
    return engine_type_bytes(view_image(v), engine, v.map.record_faults)
               .get(EngineTypeBytes::engine_kind) == EngineTypeBytes::kind_electric;
}

// Going through an unsigned type makes a value outside 32 bits wrap, where signed arithmetic in 32
// bits would overflow.
void set_position(TrainStepView& v, std::int32_t car, std::int64_t p) {
    v.write(Car::position, car, static_cast<std::int32_t>(static_cast<std::uint32_t>(p)));
}
template <typename CarSpan>
void set_position(const CarSpan& c, std::int64_t p) {
    c.set(Car::position, static_cast<std::int32_t>(static_cast<std::uint32_t>(p)));
}

// The car's drawing point from its piece and the distance along it.
template <typename CarSpan>
void car_draw_point(const TrainStepView& v, const CarSpan& c, std::int32_t distance) {
    // The distance is in whole units, so callers pass a 16.16 position shifted right by 16. The
    // piece's directions and variant must already be in the car record, as the point is derived
    // from them.
    const TilePosition p = car_tile_position(view_image(v), c.get(Car::dir_in), c.get(Car::dir_out),
                                             distance, c.get(Car::track_variant));
    c.set(Car::pos_x, p.x);
    c.set(Car::pos_y, p.y);
    c.set(Car::facing, p.facing);
}
void car_draw_point(TrainStepView& v, std::int32_t car, std::int32_t distance) {
    if (const auto c = find_record_mut<CarRecord>(v.map, car))
        return car_draw_point(v, *c, distance);
    // The three fields a missing car cannot take.
    for (int i = 0; i < 3; ++i)
        v.note_missing(PoolKind::Car, car);
}

}  // namespace

namespace {

// `train_set_state` over the train looked up once, through either view.
template <typename TrainSpan>
void set_state_on(TrainStepView& view, std::int32_t train, TrainSpan& t, bool held,
                  std::uint8_t value, std::uint8_t state) {
    // A pending state of 2 or more wins over a request to run: the train takes that state, stays
    // held and waits until wait_base + 1000. The pending state is then cleared, so it diverts one
    // departure. Callers that ask for STATE_RUNNING must read the state again to learn what they
    // got, as train_try_depart does.
    const std::uint8_t pending = t.get(T::pending_state);
    if (state == STATE_RUNNING && pending >= 2) {
        state = pending;
        t.set(T::wait_timer,
              static_cast<std::int32_t>(static_cast<std::uint32_t>(t.get(T::wait_base)) + 1000u));
        held = true;
    }
    t.set(T::state, state);
    t.set(T::pending_state, 0);
    t.set(T::state_value, value);
    // The state fields are stored even when nothing else changes. The track below is touched only
    // when the train goes from held to free or back, so repeated calls with the same held value
    // skip the walk.
    if ((t.get(T::held) != 0) == held) return;
    t.set(T::held, held ? 1 : 0);
    const std::int32_t ws = t.get(T::window_start);
    const std::int32_t we = t.get(T::window_end);
    // Two values of -1 mean that the train has no window and so no pieces to update.
    if (ws == -1 && we == -1) return;
    const std::uint16_t key = occupancy_key(t);
    // The walk changes pieces only: the route block stays where it is.
    const TrainRoute route = view.route_of(train, t.get(T::route_steps));
    // The walk starts at the back of the window and follows the direction of travel to the front.
    std::int32_t s = we;
    for (std::int32_t guard = 0; guard < RING_GUARD; ++guard) {
        const RouteSlot r = route_slot(route, s);
        if (auto p = piece_at(view, r.x, r.y)) {
            // A train that becomes held gives up its occupancy, so that others can use the track,
            // but its claim records stay in the piece's list. Becoming free takes the occupancy
            // back.
            if (held) {
                if (p->get(Trk::occupant_a) == key) p->set(Trk::occupant_a, 0);
                if (p->get(Trk::occupant_b) == key) p->set(Trk::occupant_b, 0);
            } else {
                const std::uint16_t oa = p->get(Trk::occupant_a);
                const std::uint16_t ob = p->get(Trk::occupant_b);
                // An occupant slot is taken when it is empty or already holds this train leaving
                // the same way. Another train's entry is not overwritten; if neither slot can be
                // had, the piece stays as it is. That is why train_try_depart checks the window
                // before it frees the train.
                if (oa == 0 || (oa == key && p->get(Trk::occupant_a_dir_out) == r.b)) {
                    p->set(Trk::occupant_a, key);
                    p->set(Trk::occupant_a_dir_in, r.a);
                    p->set(Trk::occupant_a_dir_out, r.b);
                } else if (double_piece(*p) &&
                           (ob == 0 || (ob == key && p->get(Trk::occupant_b_dir_out) == r.b))) {
                    p->set(Trk::occupant_b, key);
                    p->set(Trk::occupant_b_dir_in, r.a);
                    p->set(Trk::occupant_b_dir_out, r.b);
                }
            }
        }
        // Tested after the piece is handled, so the front slot is included and a window of one
        // slot is still visited once.
        if (s == ws) break;
        s = slot_after(s);
    }
}

}  // namespace

void train_set_state(TrainStepView& view, std::int32_t train, bool held, std::uint8_t value,
                     std::uint8_t state) {
    // Looked up once: a running train passes here on every slot it enters.
    if (const auto r = find_record_mut<TrainRecord>(view.map, train))
        if (auto whole = WholeRecordSpan<TrainRecord>::of(*r))
            return set_state_on(view, train, *whole, held, value, state);
    // A record that WholeRecordSpan does not accept goes through the slower view, with the same
    // logic from the template.
    FoundRecord<TrainRecord> t(view, train);
    if (!t.found()) return view.note_missing(PoolKind::Train, train);
    set_state_on(view, train, t, held, value, state);
}

// A crashed or broken train, or one with incident_guard set, keeps its old permission and mark.
// Besides may_run this sets incident_mark, which track_held_by_other compares when two trains want
// the same piece.
void train_set_may_run(TrainStepView& view, std::int32_t train, std::uint8_t value) {
    if (view.read(T::crashed, train) != 0 || view.read(T::broken, train) != 0 ||
        view.read(T::incident_guard, train) != 0)
        return;
    view.write(T::may_run, train, value);
    std::uint8_t mark = 0;
    if (view.read(T::throttle, train) >
        train_consts(view).get(TrainConstants::right_of_way_throttle)) {
        // Above the throttle limit the mark starts as the value itself and rises by 4 on the
        // company's own track. A value of 1 gives 5 there and 1 elsewhere; since marks below 2
        // cannot push another train aside, such a train has right of way on its own track alone.
        // At or below the limit the mark is 0.
        mark = value;
        const std::int16_t rx = view.read(T::redraw_tile_x, train);
        const std::int16_t ry = view.read(T::redraw_tile_y, train);
        // train_leg_reset sets redraw_tile_x to -1, so a negative value means there is no tile
        // whose owner could be looked up.
        if (rx >= 0 && value != 0 && view.read(T::active, train) != 0) {
            const auto p = find_record<TrackRecord>(view.map, view.tile_track_piece(rx, ry));
            const std::int32_t owner = p ? p->get(Trk::owner) : 0;
            if (owner == view.read(T::company, train)) mark = static_cast<std::uint8_t>(value + 4);
        }
    }
    view.write(T::incident_mark, train, mark);
}

// Tells whether another train bars the way from direction a to direction b, and which one. This is
// more than a query: when the asking train has the higher mark, the other train is put on hold
// here. The key doubles as the train's number, which is how marks are looked up from occupant
// fields.
std::pair<bool, std::uint16_t> track_held_by_other(TrainStepView& view, std::int32_t x,
                                                   std::int32_t y, std::int32_t key, std::uint8_t a,
                                                   std::uint8_t b) {
    const auto piece = find_record<TrackRecord>(view.map, view.tile_track_piece(x, y));
    // A tile without track counts as free here; the caller has to notice the missing piece in some
    // other way.
    if (!piece) return {false, 0};
    const std::uint32_t bits = piece->get(Trk::dirs);
    const bool station = (piece->get(Trk::track_flags) & Trk::flag_double) != 0;
    const auto k16 = static_cast<std::uint16_t>(key);
    struct Occupant {
        std::uint16_t id;
        std::uint8_t in, out;
    };
    const std::array<Occupant, 2> slots{
        Occupant{piece->get(Trk::occupant_a), piece->get(Trk::occupant_a_dir_in),
                 piece->get(Trk::occupant_a_dir_out)},
        Occupant{piece->get(Trk::occupant_b), piece->get(Trk::occupant_b_dir_in),
                 piece->get(Trk::occupant_b_dir_out)}};
    // The right of way of the asking train, read at the first conflict: most
    // pieces a train enters are free.
    std::optional<std::uint8_t> own;
    // The second occupant slot is looked at only on a double piece.
    for (std::size_t i = 0; i < (station ? 2u : 1u); ++i) {
        const Occupant o = slots[i];
        if (o.id == 0 || o.id == k16) continue;
        // On a single piece this stays true: another occupant is a conflict whatever its
        // directions.
        bool conflict = true;
        if (station) {
            // The difference of the two exits around the eight directions. Results 7, 0 and 1 mean
            // that the exits are the same or next to each other, so both trains would want the
            // same lane. Exits 0 and 1 give 7 or 1, depending on who asks.
            const std::uint32_t side = (static_cast<std::uint32_t>(o.out) - b) & 7;
            if (side == 7 || side == 0 || side == 1) {
                // The exits are at least two steps apart. If the piece has no directions besides
                // the two the asking train uses, it has no crossing track, and the trains pass on
                // separate lanes.
                conflict = true;
            } else if ((bits & ~(dir_mask(a) | dir_mask(b))) == 0) {
                conflict = false;
            } else {
                // The two paths as chords between the 16 points of the
                // tile's boundary: they conflict when they cross.
                const std::int32_t E = 2 * o.in, O = 2 * o.out, A = 2 * a, B = 2 * b;
                // Doubling a direction leaves an odd point between neighbours, and the strict and
                // loose comparisons keep lanes apart that end on the same side. Occupant 6 to 2
                // against 4 to 0 gives E = 12, O = 4, A = 8, B = 0: A lies between O and E and B
                // does not, so they cross. Occupant 0 to 4 against 4 to 0 has both ends inside, so
                // they pass.
                if (E > O)
                    conflict = (O + 1 < A && A < E) != (O < B && B + 1 < E);
                else
                    conflict = (E < A && A <= O) != (E <= B && B < O);
            }
        }
        if (!conflict) continue;
        if (!own) own = key > 0 ? view.read(T::incident_mark, key) : 0;
        // A mark below 2 gives no right of way, so the occupant keeps the piece without a look at
        // its own mark.
        if (*own < 2) return {true, o.id};
        // The asking train needs a strictly higher mark; on a tie the occupant stays. Holding the
        // other train also withdraws its occupancy, so the loop can go on to the second slot. An
        // occupant whose train record is gone does not block a train with a mark of 2 or more.
        if (!find_record<TrainRecord>(view.map, o.id) || *own > view.read(T::incident_mark, o.id)) {
            train_set_state(view, o.id, true, 1, STATE_WAIT_TRACK);
            continue;
        }
        return {true, o.id};
    }
    return {false, 0};
}

bool train_route_current(const TrainStepView& view, std::int32_t car, std::int32_t train) {
    const auto t = find_record<TrainRecord>(view.map, train);
    // A missing train counts as current. In head_car_lookahead true leads to a path search, so
    // more route is sought before the car steps on.
    if (!t) return true;
    return train_route_current(*t, car > 0 ? view.read(Car::route_index, car) : 0);
}

// A trial run that returns how far the head car could go, from 0 to distance. It drives the real
// car record through the route and puts the saved bytes back at the end. Other effects remain:
// route found on the way, slot flags, the train's state and any train put on hold. Anything new
// that the walk writes to the car is undone as well, while writes elsewhere are not.
std::int32_t head_car_lookahead(TrainStepView& view, std::int32_t car, std::int64_t distance) {
    const formats::Bytes saved = view.record_bytes(PoolKind::Car, car);
    if (saved.empty()) {
        view.note_missing(PoolKind::Car, car);
        return 0;
    }
    // Looked up once: the walk frees no car, and the car's bytes stay where
    // they are while other records come and go.
    const RecordSpan<CarRecord> c = *find_record_mut<CarRecord>(view.map, car);
    // Despite its letter this is the train's id, not the head car.
    const std::int32_t h = c.get(Car::train);
    // A probe depth above 0 keeps train_place and car_place from adding a car object to the tile.
    // Restoring the saved bytes lowers it again.
    c.set(Car::probe_depth, static_cast<std::int16_t>(c.get(Car::probe_depth) + 1));
    const std::int64_t half = car_half_length(view, c.get(Car::car_type));
    std::int32_t len = car_piece_length(view, c);
    // At a turn point the car runs to the middle of the piece, so half the length is the limit.
    if (car_away_from_target(view, c, h)) len >>= 1;
    c.set(Car::path_len, len);
    // A car's position is its centre, but its front has to find free track. The walk therefore
    // covers half a car more than asked, and the half is taken off again at the end.
    std::int64_t rem = distance + half;
    std::int64_t moved = 0;
    bool first = false;
    // Every pass of the loop enters a slot, handles a turn point or ends the
    // walk; the bound only stops a walk over a broken route.
    for (std::int32_t guard = 0; guard < MOVE_GUARD; ++guard) {
        const std::int64_t L = c.get(Car::path_len);
        const std::int64_t P = c.get(Car::position);
        // Strictly greater, so landing exactly on the end already counts as reaching it: with L =
        // 64, P = 10 and rem = 54 the car goes on to the next step.
        if (L > P + rem) {
            moved += rem;
            set_position(c, P + rem);
            break;
        }
        if (car_away_from_target(view, c, h)) {
            // At a turn point the centre is what must arrive, not the front, so the half car comes
            // off and the test above runs again. With distance 30, half 10 and 35 left to the
            // middle, rem drops from 40 to 30 and the walk ends with 30 moved. The flag first then
            // prevents the half from being subtracted a second time.
            if (!first) {
                rem -= half;
                first = true;
                continue;
            }
            // The current stop ends the walk exactly at the turn point: the half added here
            // cancels the one subtracted at the end, which leaves L - P. A set skip_stop means the
            // stop was already worked, and the car may go on.
            if (car_at_current_stop(view, h, car) && c.get(Car::skip_stop) == 0) {
                moved += half + L - P;
                first = false;
                rem = 0;
                continue;
            }
            c.set(Car::skip_stop, 0);
            const bool stepped = route_step(view, car);
            if (stepped) car_mark_stop_tile(view, car, h);
            // After the turn the car stands at the middle, which is the halved length, and goes on
            // from there over the piece's full length. rem gets its half car back because the
            // front counts again.
            c.set(Car::position, c.get(Car::path_len));
            moved += L - P;
            if (!stepped) {
                first = false;
                rem = 0;
                break;
            }
            c.set(Car::path_len, car_piece_length(view, c));
            rem += half - L + P;
            first = false;
            continue;
        }
        const std::int32_t t = c.get(Car::train);
        // The search runs only when the route has to be extended; with route still ahead the
        // second operand is not evaluated. Failure to find a way blocks the train.
        bool blocked = train_route_current(view, car, t) && !train_path_search(view, t);
        if (!blocked) {
            const std::int32_t n = slot_after(c.get(Car::route_index));
            const RouteSlot s = route_slot(view, t, n);
            const std::int32_t key = view.read(T::occupancy_key, t);
            // The next piece is tested before the car is moved onto it, so a blocked car still
            // stands on its own piece below.
            if (track_held_by_other(view, s.x, s.y, key, s.a, s.b).first) {
                train_set_state(view, t, true, 1, STATE_WAIT_TRACK);
                blocked = true;
            } else {
                const std::uint8_t v = tile_station_cargo_flag(view, s.x, s.y, s.a);
                // 0xF9 clears bits 1 and 2, which then take the new variant; the other flags stay.
                // Flags 0x09 with variant 2 become 0x0D.
                const auto flags = static_cast<std::uint8_t>((s.flags & 0xF9) | ((v << 1) & 6));
                view.route_set_flags_low(t, static_cast<std::uint32_t>(n), flags);
                // The car takes over tile, directions and variant from the slot. No claim is made
                // and no tile object moved, because this is a trial.
                c.set(Car::route_index, static_cast<std::int16_t>(n));
                c.set(Car::tile_x, static_cast<std::int16_t>(s.x));
                c.set(Car::tile_y, static_cast<std::int16_t>(s.y));
                c.set(Car::dir_in, s.a);
                c.set(Car::dir_out, s.b);
                c.set(Car::track_variant, static_cast<std::uint8_t>((flags >> 1) & 3));
                c.set(Car::position, 0);
                std::int32_t next_len = car_piece_length(view, c);
                rem -= L - P;
                moved += L - P;
                if (view.route_flags_low(h, static_cast<std::uint32_t>(n)) & 1) next_len >>= 1;
                c.set(Car::path_len, next_len);
                continue;
            }
        }
        // Both reasons for being blocked arrive here, so the state left behind is STATE_NO_WAY
        // even after STATE_WAIT_TRACK was set above. train_try_depart tells them apart by
        // path_failed.
        train_set_state(view, h, true, 1, STATE_NO_WAY);
        // The car stops one unit short of the end, so it does not count as having reached it:
        // length 64 and position 10 allow 53.
        const std::int64_t u = std::int64_t{c.get(Car::path_len)} - c.get(Car::position) - 1;
        moved += u;
        set_position(c, c.get(Car::position) + u);
        break;
    }
    // The record is looked up anew for the restore, since the walk may have changed the pools'
    // other records.
    if (auto b = pool_get_mut(kind_pool(view.map, PoolKind::Car), static_cast<std::uint64_t>(car)))
        *b = saved;
    // Changes the front's distance back into the centre's, unless the turn point branch has
    // already done so. A result below 1 becomes 0, as a blocked front can leave it negative.
    const std::int64_t out = first ? moved : moved - half;
    if (out < 1) return 0;
    return out > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(out);
}

// Tries to free a held train and returns true when it is running again. It refuses without
// permission, without cars, or after a failed path search. The tests precede the state change
// because a held train has no occupancy, so others may have moved onto its track in the meantime.
bool train_try_depart(TrainStepView& view, std::int32_t train) {
    if (train < 1 || !find_record<TrainRecord>(view.map, train)) return false;
    if (view.read(T::state, train) == STATE_NO_WAY && view.read(T::path_failed, train) != 0)
        return false;
    if (view.read(T::may_run, train) == 0 || view.read(T::cars, train) == 0) return false;
    const std::int32_t key = view.read(T::occupancy_key, train);
    const std::int32_t ws = view.read(T::window_start, train);
    const std::int32_t we = view.read(T::window_end, train);
    auto held = [&](std::int32_t slot) {
        const RouteSlot s = route_slot(view, train, slot);
        return track_held_by_other(view, s.x, s.y, key, s.a, s.b).first;
    };
    if (view.read(T::active, train) != 0 && !(ws == -1 && we == -1)) {
        // From the back of the window to its front: one piece held by another train is enough to
        // keep this one waiting.
        std::int32_t j = we;
        for (std::int32_t guard = 0; guard < RING_GUARD; ++guard) {
            if (held(j)) {
                // The state is written directly, since held does not change and there is no
                // occupancy to withdraw.
                view.write(T::state, train, STATE_WAIT_TRACK);
                return false;
            }
            if (j == ws) break;
            j = slot_after(j);
        }
    }
    // head_car_lookahead stores a state_value of 1 when it blocks the train, so then the slot
    // ahead of the window must be free too. If the front is already the last written slot there is
    // nothing further to test.
    if (view.read(T::state_value, train) != 0 && view.read(T::route_tail, train) != ws &&
        held(slot_after(ws))) {
        view.write(T::state, train, STATE_WAIT_TRACK);
        return false;
    }
    train_set_state(view, train, false, 0, STATE_RUNNING);
    // A pending state may have been taken instead of running, with the train still held.
    if (view.read(T::state, train) != STATE_RUNNING) return false;
    // Looks one unit ahead (65536 is 1.0) for the effects on route and state; the distance is not
    // used. It can put the train on hold again, yet the result is still true, and move_cars
    // measures anew.
    head_car_lookahead(view, view.read(T::head_car, train), 65536);
    return true;
}

void route_claim_step(TrainStepView& view, std::int32_t train, std::int32_t slot) {
    // The train is looked up once; the claim made below is in another pool.
    const FoundRecord<TrainRecord> t(view, train);
    const RouteSlot s = route_slot(view.route_of(train, t.get(T::route_steps)), slot);
    const std::uint16_t piece_id = view.tile_track_piece(s.x, s.y);
    auto p = find_record_mut<TrackRecord>(view.map, piece_id);
    // Without a piece there is nothing to hang a claim on. The fault is noted and the caller's
    // window still advances.
    if (!p)
        return view.note_violation(
            "claim_without_track",
            fmt::format("train {} claims ({}, {}) without a track piece", train, s.x, s.y));
    const std::uint16_t key = occupancy_key(t);
    // A held train adds its claim but takes no occupancy, which it regains in train_set_state when
    // it is freed.
    if (t.get(T::held) == 0) {
        bool use_b = false;
        if (double_piece(*p)) {
            const std::uint16_t ob = p->get(Trk::occupant_b);
            // On a double piece the second slot is preferred when it is empty or already this
            // train's for the same exit. The exception is a first slot that already holds this
            // train and exit: it is used again, so one passage does not fill both lanes.
            if (ob == 0 || (ob == key && p->get(Trk::occupant_b_dir_out) == s.b))
                use_b = !(p->get(Trk::occupant_a) == key && p->get(Trk::occupant_a_dir_out) == s.b);
        }
        p->set(use_b ? Trk::occupant_b : Trk::occupant_a, key);
        p->set(use_b ? Trk::occupant_b_dir_in : Trk::occupant_a_dir_in, s.a);
        p->set(use_b ? Trk::occupant_b_dir_out : Trk::occupant_a_dir_out, s.b);
    }
    // The new claim goes to the head of the piece's list and points at the old head, so the latest
    // claim is found first.
    const std::uint16_t head = p->get(Trk::occupancy);
    // Built in place: a claim is made for every slot a train enters.
    std::array<std::uint8_t, Claim::size> rec{};
    const auto r = record_span<Claim>(view.map, rec);
    r.set(Claim::exit_dir, s.b);
    r.set(Claim::key, key);
    r.set(Claim::next_claim, head);
    const auto id = pool_alloc(view.map, PoolKind::P80, rec);
    if (!id) return view.note_violation("claim_pool", "no claim record could be made");
    // The allocation may have moved the pools: find the piece again.
    if (auto q = find_record_mut<TrackRecord>(view.map, piece_id))
        q->set(Trk::occupancy, static_cast<std::uint16_t>(*id));
}

// Takes back one claim made by route_claim_step, then the occupancy if nothing else of this train
// needs it. The claim is found by key and exit direction, so the slot's directions must still be
// those it was claimed with.
void route_release_step(TrainStepView& view, std::int32_t train, std::int32_t slot) {
    // The train is looked up once; the claim freed below is in another pool.
    const FoundRecord<TrainRecord> t(view, train);
    const RouteSlot s = route_slot(view.route_of(train, t.get(T::route_steps)), slot);
    auto p = piece_at(view, s.x, s.y);
    if (!p || p->get(Trk::occupancy) == 0) return;
    const std::uint16_t key = occupancy_key(t);
    std::uint16_t prev = 0;
    bool found = false;
    // One more than the number of records in the pool: a list that loops back on itself still
    // ends.
    std::size_t guard = kind_pool(view.map, PoolKind::P80).records.size() + 1;
    for (std::uint16_t id = p->get(Trk::occupancy); id != 0 && guard-- > 0;) {
        const auto c = find_record<TrackClaimRecord>(view.map, id);
        if (!c) break;
        // Read before the claim is freed, since the list has to be closed around it afterwards.
        const std::uint16_t next = c->get(Claim::next_claim);
        if (c->get(Claim::key) == key && c->get(Claim::exit_dir) == s.b) {
            // No predecessor means the claim is the head of the list, so the piece itself must
            // point at the next one.
            if (prev == 0)
                p->set(Trk::occupancy, next);
            else
                view.write(Claim::next_claim, prev, next);
            pool_free(kind_pool(view.map, PoolKind::P80), id);
            found = true;
            break;
        }
        prev = id;
        id = next;
    }
    // If no claim was found, the occupancy is left alone. A held train has already given its
    // occupancy up.
    if (!found || t.get(T::held) != 0) return;
    const bool station = double_piece(*p);
    guard = kind_pool(view.map, PoolKind::P80).records.size() + 1;
    // A route can cross the same piece twice. While another claim of the train remains, the
    // occupancy has to stay, or other trains would enter under its cars. On a double piece only a
    // claim with the same exit counts, because each lane is occupied separately.
    for (std::uint16_t id = p->get(Trk::occupancy); id != 0 && guard-- > 0;) {
        const auto c = find_record<TrackClaimRecord>(view.map, id);
        if (!c) break;
        if (c->get(Claim::key) == key && (!station || c->get(Claim::exit_dir) == s.b)) return;
        id = c->get(Claim::next_claim);
    }
    if (!station) {
        if (p->get(Trk::occupant_a) == key)
            p->set(Trk::occupant_a, 0);
        else if (p->get(Trk::occupant_b) == key)
            p->set(Trk::occupant_b, 0);
    } else if (p->get(Trk::occupant_a) == key && p->get(Trk::occupant_a_dir_out) == s.b) {
        p->set(Trk::occupant_a, 0);
    } else if (p->get(Trk::occupant_b) == key && p->get(Trk::occupant_b_dir_out) == s.b) {
        p->set(Trk::occupant_b, 0);
    }
}

// Moves the ends of the claimed window to the given slots, claiming what it grows over and
// releasing what it leaves. Front -1 with back -1 releases the whole window; -1 for one end alone
// leaves that end where it is. An inactive train is not touched.
void train_route_window(TrainStepView& view, std::int32_t train, std::int32_t front,
                        std::int32_t back) {
    if (!find_record<TrainRecord>(view.map, train) || view.read(T::active, train) == 0) return;
    std::int32_t ws = view.read(T::window_start, train);
    std::int32_t we = view.read(T::window_end, train);
    auto store = [&] {
        view.write(T::window_start, train, static_cast<std::int16_t>(ws));
        view.write(T::window_end, train, static_cast<std::int16_t>(we));
    };
    if (front == -1 && back == -1) {
        if (ws == -1 && we == -1) return;
        // From back to front inclusive; the test follows the release so that the front slot is
        // released too.
        for (std::int32_t guard = 0; guard < RING_GUARD; ++guard) {
            route_release_step(view, train, we);
            if (we == ws) break;
            we = slot_after(we);
        }
        ws = we = -1;
        return store();
    }
    const std::int32_t tail = view.read(T::route_tail, train);
    if (front != -1) {
        // An empty window opens at the back slot, claimed here once. The loop below then grows the
        // front from there, and the back end is set further down without a second claim.
        if (ws == -1 && we == -1) {
            ws = back;
            route_claim_step(view, train, ws);
        }
        // The window's front is nearer the tail than asked, so it has to draw back. With tail 10,
        // front 8 and a wish for 6, slots 8 and 7 are released and 6 stays.
        if (ahead(tail, ws) < ahead(tail, front)) {
            for (std::int32_t guard = 0; ws != front && guard < RING_GUARD; ++guard) {
                route_release_step(view, train, ws);
                ws = slot_before(ws);
            }
        } else {
            for (std::int32_t guard = 0; ws != front && guard < RING_GUARD; ++guard) {
                // Growing steps first and claims afterwards, because the present front is already
                // claimed: from 6 to 8 this claims 7 and 8.
                ws = slot_after(ws);
                route_claim_step(view, train, ws);
            }
        }
        if (back == -1) return store();
    }
    if (we == -1) we = back;
    // Here the wanted back lies farther along than the present one, so the track behind the train
    // is released: with tail 10, a move from 3 to 5 frees slots 3 and 4. In the other case the
    // back grows backwards and claims the slots it passes.
    if (ahead(tail, back) < ahead(tail, we)) {
        for (std::int32_t guard = 0; we != back && guard < RING_GUARD; ++guard) {
            route_release_step(view, train, we);
            we = slot_after(we);
        }
    } else {
        for (std::int32_t guard = 0; we != back && guard < RING_GUARD; ++guard) {
            we = slot_before(we);
            route_claim_step(view, train, we);
        }
    }
    store();
}

void train_window_update(TrainStepView& view, std::int32_t train) {
    if (!find_record<TrainRecord>(view.map, train) || view.read(T::active, train) == 0) return;
    const std::int32_t h = view.read(T::head_car, train);
    std::int32_t f = view.read(Car::route_index, h);
    const std::int64_t hp = view.read(Car::position, h);
    const std::int64_t half = car_half_length(view, view.read(Car::car_type, h));
    // As soon as the car's front half reaches the end of its piece, the next slot belongs to the
    // window too. At the last written slot there is no next one.
    if (hp + half >= view.read(Car::path_len, h) && f != view.read(T::route_tail, train))
        f = slot_after(f);
    // The back car: the last car on the map that is not held behind another.
    std::int32_t c = view.read(T::tail_car, train);
    std::size_t guard = kind_pool(view.map, PoolKind::Car).records.size() + 1;
    while (c > 0 && guard-- > 0) {
        const std::int32_t prev = view.read(Car::prev_car, c);
        // Goes forward from the tail past cars that are not on the map, and past those with
        // unload_mark set unless they are at the head of the train.
        if (view.read(Car::marks_tile, c) == 0 ||
            (view.read(Car::unload_mark, c) != 0 && prev != 0))
            c = prev;
        else
            break;
    }
    // With no car on the map the window stays as it is.
    if (c <= 0 || !find_record<CarRecord>(view.map, c) || view.read(Car::marks_tile, c) == 0)
        return;
    std::int32_t b = view.read(Car::route_index, c);
    // This is the rear end of that car within its slot. A negative value reaches into earlier
    // slots: position 10 and half 30 give -20, and one piece of 64 further back makes it 44, so
    // the window ends one slot behind the car's own.
    std::int64_t s = std::int64_t{view.read(Car::position, c)} -
                     car_half_length(view, view.read(Car::car_type, c));
    const std::int32_t oldest = oldest_slot(view, train);
    for (std::int32_t g = 0; s < 0 && g < RING_GUARD; ++g) {
        // Slots older than the queue hold no route of this train, so the window ends here even if
        // the car is longer.
        if (b == oldest) break;
        b = slot_before(b);
        s += slot_piece_length(view, route_slot(view, train, b));
    }
    train_route_window(view, train, f, b);
}

namespace {

// The move of a car on the map, over its record looked up once through
// either view (see `car_advance`).
template <typename CarSpan>
std::int32_t car_advance_on(TrainStepView& view, std::int32_t car, const CarSpan& c,
                            std::int64_t distance) {
    const std::int32_t t = c.get(Car::train);
    const auto row = car_type_row(view_image(view), c.get(Car::car_type), view.map.record_faults);
    const bool emits = row.get(CarTypeRow::emits_running) != 0;
    std::int64_t b = distance;
    std::int64_t moved = 0;
    // Splits the move where an anim object is due. The inner car_advance gets exactly the
    // countdown as its distance, so its own loop does not run and it creates the object, which
    // resets the countdown. With countdown 40, reset value 50 and distance 100, the parts are 40,
    // 50 and a rest of 10, which leaves the countdown at 40.
    if (emits && t > 0 && view.read(T::step_speed, t) != 0) {
        for (std::int32_t guard = 0; c.get(Car::puff_countdown) < b && guard < 4096; ++guard) {
            const std::int64_t o = car_advance(view, car, c.get(Car::puff_countdown));
            // A part that moved nothing uses up the whole rest: b becomes 0 and the loop ends, so
            // a blocked car creates no further objects in this move.
            const std::int64_t v = o != 0 ? o : b;
            const std::int64_t speed = view.read(T::step_speed, t);
            // Pushes the start minute on by the time the part took, so the next object gets a
            // later stamp. At a speed of 5000 a minute, a part of 20000 adds 4 minutes. The test
            // guards the division, as the inner move may have changed the speed.
            if (speed != 0)
                view.write(T::step_start, t,
                           static_cast<std::int32_t>(static_cast<std::uint32_t>(
                               view.read(T::step_start, t) + v / speed)));
            moved += v;
            b -= v;
            // A move that makes no headway would repeat for ever.
            if (v <= 0) break;
        }
        if (b == c.get(Car::puff_countdown))
            anim_object_create(view, car, view.read(T::step_start, t));
        else
            view.write(Car::puff_countdown, car,
                       static_cast<std::int32_t>(c.get(Car::puff_countdown) - b));
    }
    // The train's route block, looked up again after every call that may
    // lay the route out afresh (a route step's search, the stop's work).
    TrainRoute route = view.route_of(t);
    std::int32_t len = car_piece_length_of(view, c);
    if (car_away_from_target_of(route, c)) len >>= 1;
    c.set(Car::path_len, len);
    // Each pass steps a slot, handles a turn point or ends the move; the
    // bound only stops a move over a broken route.
    for (std::int32_t guard = 0; guard < MOVE_GUARD; ++guard) {
        const std::int64_t L = c.get(Car::path_len);
        const std::int64_t P = c.get(Car::position);
        // The same strict test as in head_car_lookahead; the two must agree, or the car would stop
        // somewhere other than where the trial ended.
        if (L > P + b) break;
        if (car_away_from_target_of(route, c)) {
            // Only the head car triggers the work at a stop. Setting b to 0 keeps the car where it
            // is, and skip_stop lets it take the turn branch next time without doing the work
            // again.
            if (car == view.read(T::head_car, t) && car_at_current_stop(view, t, car) &&
                c.get(Car::skip_stop) == 0) {
                train_stop_cargo_work(view, t);
                route = view.route_of(t);
                c.set(Car::skip_stop, 1);
                b = 0;
                continue;
            }
            moved += L - P;
            c.set(Car::skip_stop, 0);
            const bool stepped = route_step(view, car);
            route = view.route_of(t);
            if (stepped) {
                car_mark_stop_tile(view, car, t);
                route = view.route_of(t);
                // The car leaves the turn from the middle of the piece: position takes the halved
                // length before path_len is set to the full one. Swapping the two lines would put
                // the car at the far end.
                c.set(Car::position, c.get(Car::path_len));
                c.set(Car::path_len, car_piece_length_of(view, c));
                b -= L - P;
                continue;
            }
            // A car that cannot step waits at its piece's end; asking again
            // in the same move gets the same answer.
            c.set(Car::position, c.get(Car::path_len));
            b = 0;
            break;
        }
        const bool stepped = route_step(view, car);
        route = view.route_of(t);
        if (stepped) {
            c.set(Car::skip_stop, 0);
            std::int32_t next_len = car_piece_length_of(view, c);
            moved += L - P;
            b -= L - P;
            const std::uint8_t f =
                route.flags_low(static_cast<std::uint16_t>(c.get(Car::route_index)));
            // Half-length slots are entered at position 0 and run for half their length. With bit
            // 3 alone, position is not reset and keeps what the step left in it; without either
            // bit the car starts at 0.
            if (f & 1) {
                next_len >>= 1;
                c.set(Car::position, 0);
            } else if (!(f & 8)) {
                c.set(Car::position, 0);
            }
            c.set(Car::path_len, next_len);
            continue;
        }
        c.set(Car::position, c.get(Car::path_len));
        b = 0;
        break;
    }
    c.set(Car::position,
          static_cast<std::int32_t>(static_cast<std::uint32_t>(c.get(Car::position) + b)));
    // The distance covered over full parts plus the rest inside the last piece. move_cars passes
    // the head car's value on to the cars behind.
    const std::int64_t m = moved + b;
    // The animation counters; a step of 0 or less would never count down.
    auto count = [&](Field<CarRecord, std::int32_t> dist, std::int32_t step, auto bump) {
        std::int64_t d = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(view.read(dist, car)) + static_cast<std::uint32_t>(m));
        // After counting, the rest lies from 1 to step and not from 0, since a full step is
        // counted only once it is exceeded. With step 100, a stored 80 and a move of 150, d is
        // 230, giving 2 frames and a rest of 30; d = 200 gives 1 frame and leaves 100.
        if (step > 0 && d > step) {
            const std::int64_t n = (d - 1) / step;
            bump(n);
            d -= n * step;
        }
        view.write(dist, car, static_cast<std::int32_t>(d));
    };
    count(Car::anim_dist_a, row.get(CarTypeRow::anim_step_a), [&](std::int64_t n) {
        view.write(Car::anim_frame_a, car,
                   static_cast<std::uint16_t>(c.get(Car::anim_frame_a) + n));
    });
    // A car type that does not emit passes a step of 0, so its distance adds up but the frame
    // stays.
    count(Car::anim_dist_b, emits ? row.get(CarTypeRow::anim_step_b) : 0, [&](std::int64_t n) {
        view.write(Car::anim_frame_b, car, static_cast<std::uint8_t>(c.get(Car::anim_frame_b) + n));
    });
    car_draw_point(view, c, row.get(CarTypeRow::draw_offset) + (c.get(Car::position) >> 16));
    return static_cast<std::int32_t>(m);
}

}  // namespace

std::int32_t car_advance(TrainStepView& view, std::int32_t car, std::int64_t distance) {
    // The car is looked up once: nothing in its move frees it, and its
    // bytes stay where they are while other records come and go.
    const auto found = find_record_mut<CarRecord>(view.map, car);
    // A car that is not on the map is offered a place instead of being moved. The full distance is
    // returned, so the caller does not take it for a blocked car.
    if (!found || found->get(Car::marks_tile) == 0) {
        car_place(view, car);
        return static_cast<std::int32_t>(distance);
    }
    if (const auto whole = WholeRecordSpan<CarRecord>::of(*found))
        return car_advance_on(view, car, *whole, distance);
    return car_advance_on(view, car, *found, distance);
}

// Puts the head car on the map and opens the train's window under it. The word where is packed:
// bit 0 says that a place is given, bits 16 to 31 hold x, 32 to 47 y, and 48 to 63 the route slot.
// With 0 the train starts at its current stop in slot 0. Nothing happens unless start_ordered is
// set.
void train_place(TrainStepView& view, std::int32_t train, std::uint64_t where) {
    if (train < 1 || !find_record<TrainRecord>(view.map, train) ||
        view.read(T::start_ordered, train) == 0)
        return;
    const std::int32_t h = view.read(T::head_car, train);
    const std::int8_t stop = view.read(T::current_stop, train);
    const bool given = (where & 1) != 0;
    if (given) {
        view.write(Car::tile_x, h, static_cast<std::int16_t>(where >> 16));
        view.write(Car::tile_y, h, static_cast<std::int16_t>(where >> 32));
    } else {
        const auto k = static_cast<std::uint32_t>(static_cast<std::uint8_t>(stop));
        // A waypoint carries its own tile; otherwise the tile comes from the station, which is
        // also recorded as the last one visited.
        if (view.stop_get(train, k, TrainStop::flags) & TrainStop::flag_waypoint) {
            view.write(Car::tile_x, h, view.stop_get(train, k, TrainStop::tile_x));
            view.write(Car::tile_y, h, view.stop_get(train, k, TrainStop::tile_y));
        } else {
            const std::uint16_t st = view.stop_get(train, k, TrainStop::station);
            view.write(T::last_station, train,
                       static_cast<std::uint16_t>(view.read(StationRecord::station_id, st)));
            view.write(Car::tile_x, h,
                       static_cast<std::int16_t>(view.read(StationRecord::station_x, st)));
            view.write(Car::tile_y, h,
                       static_cast<std::int16_t>(view.read(StationRecord::station_y, st)));
        }
    }
    // Must come before the window is opened below, because train_route_window ignores an inactive
    // train.
    view.write(T::active, train, 1);
    const std::int32_t z = given ? static_cast<std::int16_t>(where >> 48) : 0;
    view.write(Car::route_index, h, static_cast<std::int16_t>(z));
    bool a = false;
    // A queued route that leads beyond the start slot is kept; otherwise a new one is searched.
    // The result tells whether slot z holds usable directions.
    if (view.read(T::route_flag, train) != 0 && view.read(T::route_count, train) != 0 &&
        view.read(T::route_tail, train) != z)
        a = true;
    else
        a = train_path_search(view, train);
    bool discard = false;
    // The search can change the current stop. The old one is put back, and the route found is
    // thrown away further down, after its first slot has supplied the directions.
    if (view.read(T::current_stop, train) != stop) {
        view.write(T::current_stop, train, stop);
        discard = a;
    }
    const std::int32_t x = view.read(Car::tile_x, h), y = view.read(Car::tile_y, h);
    if (a) {
        const RouteSlot s = route_slot(view, train, z);
        view.write(Car::dir_in, h, s.a);
        view.write(Car::dir_out, h, s.b);
    } else {
        // Without a route the car faces along the lowest direction present on the tile and enters
        // from the opposite side, which is c ^ 4: if 2 is the lowest, it leaves by 2 and comes
        // from 6. On a tile without track dir_in keeps 127.
        view.write(Car::dir_in, h, 127);
        if (const std::uint8_t dirs = tile_track_dirs(view, x, y)) {
            std::uint8_t c = 0;
            while (!(dirs & (1u << c)))
                ++c;
            view.write(Car::dir_in, h, static_cast<std::uint8_t>(c ^ 4));
            view.write(Car::dir_out, h, c);
        }
    }
    if (discard && view.read(T::route_flag, train) != 0) {
        if (formats::TrainExtras* e = view.extras_mut(train)) e->route.clear();
        view.write(T::route_flag, train, 0);
    }
    const std::uint8_t dir_in = view.read(Car::dir_in, h);
    std::uint8_t variant = 0;
    if (const auto p = find_record<TrackRecord>(view.map, view.tile_track_piece(x, y));
        p && (p->get(Trk::track_flags) & Trk::flag_double))
        variant = train_consts(view).get(TrainConstants::lane_variant[dir_in]);
    view.write(Car::track_variant, h, variant);
    const auto uz = static_cast<std::uint32_t>(z);
    // An existing ring keeps its steps, and only bit 0 of the start slot is cleared so that the
    // piece counts at full length. Otherwise a ring with this one slot is set up.
    if (view.read(T::route_flag, train) != 0) {
        view.route_set_flags_low(train, uz, view.route_flags_low(train, uz) & 0xFE);
    } else {
        train_route_init(view, train);
        view.route_set_step(train, uz, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                            dir_in, view.read(Car::dir_out, h));
        view.route_set_flags_low(train, uz, view.route_flags_low(train, uz) & 0xFE);
        view.write(T::route_tail, train, z);
        view.write(T::route_count, train, 1);
        view.write(T::route_flag, train, 1);
    }
    view.route_set_flags_low(
        train, uz,
        static_cast<std::uint8_t>((view.route_flags_low(train, uz) & 0xF9) | ((variant << 1) & 6)));
    const std::int32_t len =
        track_piece_length(view_image(view), dir_in, view.read(Car::dir_out, h), variant);
    // Position is half of path_len, so the car starts in the middle of the piece: length 64 gives
    // 64.0 and 32.0.
    view.write(Car::path_len, h, len << 16);
    view.write(Car::position, h, len << 15);
    view.write(Car::marks_tile, h, 1);
    // In a trial run the car is not added to the tile's objects, because its record is put back
    // afterwards.
    if (view.read(Car::probe_depth, h) == 0)
        view.tile_add_object(x, y, OBJECT_CAR, view.read(Car::car_id, h));
    car_draw_point(view, h, view.read(Car::position, h) >> 16);
    train_route_window(view, train, z, z);
    view.write(Car::target_x, h, static_cast<std::int16_t>(x));
    view.write(Car::last_x, h, static_cast<std::int16_t>(x));
    view.write(Car::target_y, h, static_cast<std::int16_t>(y));
    view.write(Car::last_y, h, static_cast<std::int16_t>(y));
}

// Puts a car on the map behind the one before it, or hands the head car to train_place. If the car
// in front is not on the map or there is no room yet, it returns without writing, and car_advance
// tries again on a later move. Cars therefore appear one after another as the train pulls out.
void car_place(TrainStepView& view, std::int32_t car) {
    if (car < 1 || !find_record<CarRecord>(view.map, car)) return;
    const std::int32_t t = view.read(Car::train, car);
    if (view.read(T::head_car, t) == car) return train_place(view, t, 0);
    const std::int32_t p = view.read(Car::prev_car, car);
    if (p <= 0 || !find_record<CarRecord>(view.map, p) || view.read(Car::marks_tile, p) == 0 ||
        view.read(T::active, t) == 0 || view.read(T::route_flag, t) == 0 ||
        view.read(T::route_count, t) == 0)
        return;
    const std::int64_t own_half = car_half_length(view, view.read(Car::car_type, car));
    std::int32_t g = view.read(Car::route_index, p);
    // The centre of this car, measured from the start of the front car's slot: its position less
    // both half lengths. Position 50 with halves of 20 gives 10 in the same slot; position 30
    // gives -10, which a piece of 64 further back turns into 54.
    std::int64_t d = std::int64_t{view.read(Car::position, p)} -
                     car_half_length(view, view.read(Car::car_type, p)) - own_half;
    const std::int32_t oldest = oldest_slot(view, t);
    const std::int32_t key = view.read(T::occupancy_key, t);
    // Steps back from `slot` while `value` is short; false when the stretch
    // leaves the queued route or meets another train's track.
    auto step_back = [&](std::int32_t& slot, std::int64_t& value) {
        for (std::int32_t guard = 0; value < 0; ++guard) {
            if (slot == oldest || guard >= RING_GUARD) return false;
            const std::int32_t j = slot_before(slot);
            const RouteSlot s = route_slot(view, t, j);
            // A slot with bits 0 and 3 both set adds no length, but it is still checked for other
            // trains.
            if ((s.flags & 9) != 9) value += slot_piece_length(view, s);
            if (track_held_by_other(view, s.x, s.y, key, s.a, s.b).first) return false;
            slot = j;
        }
        return true;
    };
    if (!step_back(g, d)) return;
    // The second walk only tests that the rear end also fits on free, queued track; the slot it
    // finds is not stored.
    std::int32_t back_slot = g;
    std::int64_t back = d - own_half;
    if (!step_back(back_slot, back)) return;
    const RouteSlot gs = route_slot(view, t, g);
    // On a slot of half length the centre has to lie at or beyond the middle; until then the car
    // waits off the map.
    if ((gs.flags & 1) && d < (std::int64_t{slot_piece_length(view, gs)} >> 1)) return;
    view.write(Car::tile_x, car, static_cast<std::int16_t>(gs.x));
    view.write(Car::tile_y, car, static_cast<std::int16_t>(gs.y));
    view.write(Car::target_x, car, view.read(Car::target_x, p));
    view.write(Car::target_y, car, view.read(Car::target_y, p));
    view.write(Car::last_x, car, view.read(Car::last_x, p));
    view.write(Car::last_y, car, view.read(Car::last_y, p));
    view.write(Car::route_index, car, static_cast<std::int16_t>(g));
    set_position(view, car, d);
    view.write(Car::dir_out, car, gs.b);
    view.write(Car::dir_in, car, gs.a);
    view.write(Car::track_variant, car, static_cast<std::uint8_t>((gs.flags >> 1) & 3));
    // A tail car put on the map far along the ring (its train ran far in the
    // step that placed the cars) leaves the slots behind it as its own slot
    // steps would: a full ring that no car steps over would never be
    // released, and the train would stand for good.
    if (view.read(T::tail_car, t) == car)
        route_trim_behind_tail(view, t, static_cast<std::uint32_t>(g));
    car_block_check(view, car, t);
    // Set only once tile, slot, position and directions are complete, since other code takes a
    // marked car's fields as its place.
    view.write(Car::marks_tile, car, 1);
    if (view.read(Car::probe_depth, car) == 0)
        view.tile_add_object(gs.x, gs.y, OBJECT_CAR, view.read(Car::car_id, car));
    car_draw_point(view, car, view.read(Car::position, car) >> 16);
}

void car_mark_stop_tile(TrainStepView& view, std::int32_t car, std::int32_t train) {
    // The departure ends when the head car has entered exactly one tile: the flag is cleared
    // first, so the trip counters are reset once per departure.
    if (train > 0 && find_record<TrainRecord>(view.map, train) &&
        view.read(T::head_car, train) == car && view.read(T::entered_tiles, train) == 1 &&
        view.read(T::departed, train) != 0) {
        view.write(T::departed, train, 0);
        train_leg_reset(view, train);
    }
    const std::int16_t x = view.read(Car::tile_x, car), y = view.read(Car::tile_y, car);
    view.write(Car::target_x, car, x);
    view.write(Car::last_x, car, x);
    view.write(Car::target_y, car, y);
    view.write(Car::last_y, car, y);
    car_block_check(view, car, train);
}

bool car_at_current_stop(const TrainStepView& view, std::int32_t train, std::int32_t car) {
    const auto s =
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(view.read(T::current_stop, train)));
    // A waypoint does not count as a stop, so a train passes its tile without cargo work.
    if (view.stop_get(train, s, TrainStop::flags) & TrainStop::flag_waypoint) return false;
    const std::uint16_t st = view.stop_get(train, s, TrainStop::station);
    if (view.read(StationRecord::station_x, st) != view.read(Car::tile_x, car)) return false;
    return view.read(StationRecord::station_y, st) == view.read(Car::tile_y, car);
}

void train_leg_reset(TrainStepView& view, std::int32_t train) {
    view.write(T::entered_tiles, train, 0);
    view.write(T::trip_steps_own, train, 0);
    view.write(T::trip_owner_count, train, 0);
    // Must precede the redraw: -1 says that no tile has been passed on this leg, and tile_redraw
    // then starts from the head car's tile.
    view.write(T::redraw_tile_x, train, -1);
    const std::int32_t h = view.read(T::head_car, train);
    if (h >= 1 && view.read(Car::marks_tile, h) != 0)
        tile_redraw(view, train, view.read(Car::tile_x, h), view.read(Car::tile_y, h));
}

namespace {

// Bit 3 of the flags: an electric engine standing off electrified track.
void refresh_off_wire(TrainStepView& view, std::int32_t train) {
    const std::int32_t h = view.read(T::head_car, train);
    bool off = electric_engine(view, head_car_engine(view, train)) &&
               find_record<CarRecord>(view.map, h) && view.read(T::active, train) != 0 &&
               view.read(Car::marks_tile, h) != 0;
    if (off) {
        const auto p = find_record<TrackRecord>(
            view.map, view.tile_track_piece(view.read(Car::tile_x, h), view.read(Car::tile_y, h)));
        // Missing track counts as track without a wire. Engines that are not electric, and trains
        // off the map, get the bit cleared.
        off = !p || !(p->get(Trk::track_flags) & Trk::flag_electric);
    }
    const std::uint8_t f = view.read(T::train_flags, train);
    view.write(T::train_flags, train,
               static_cast<std::uint8_t>(off ? (f | T::flag_off_wire) : (f & ~T::flag_off_wire)));
}

// Moves the head car by what the look-ahead allows, then every car behind
// it by the head car's distance.
void move_cars(TrainStepView& view, std::int32_t train, std::uint32_t minutes) {
    const double speed = static_cast<double>(view.read(T::speed, train));
    const float d = static_cast<float>(
        speed * train_consts(view).get(TrainConstants::distance_per_speed_minute) *
        static_cast<double>(minutes));
    // With no minutes the quotient has no value and the speed is 0.
    view.write(T::step_speed, train,
               minutes == 0 ? 0 : to_i32(std::trunc(static_cast<double>(d) / minutes)));
    const std::int32_t a = head_car_lookahead(
        view, view.read(T::head_car, train),
        formats::saturating_cast<std::int64_t>(std::trunc(static_cast<double>(d))));
    // The move covers the minutes just past: at clock 1000 with 10 minutes it starts at 990, and
    // car_advance pushes the value forward as it goes.
    view.write(T::step_start, train,
               static_cast<std::int32_t>(static_cast<std::uint32_t>(view.clock) - minutes));
    // The distance stays a float and is compared as one, so both sides of the test below are
    // rounded alike.
    float f = static_cast<float>(a);
    std::size_t guard = kind_pool(view.map, PoolKind::Car).records.size() + 1;
    for (std::int32_t car = view.read(T::head_car, train); car > 0 && guard-- > 0;) {
        const std::int32_t e =
            car_advance(view, car, formats::saturating_cast<std::int64_t>(std::trunc(f)));
        // Only the head car can change the distance. If it stops early, at a station for instance,
        // the cars behind get its shorter distance and do not run into it.
        if (static_cast<float>(e) != f && car == view.read(T::head_car, train))
            f = static_cast<float>(e);
        // The move may have ended with the car gone, and its next_car could then not be relied on.
        if (!find_record<CarRecord>(view.map, car)) break;
        car = view.read(Car::next_car, car);
    }
}

bool train_has_valuables(const TrainStepView& view, std::int32_t train) {
    std::size_t guard = kind_pool(view.map, PoolKind::Car).records.size() + 1;
    for (std::int32_t car = view.read(T::head_car, train); car > 0 && guard-- > 0;
         car = view.read(Car::next_car, car)) {
        const std::uint8_t cargo =
            car_type_row(view_image(view), view.read(Car::car_type, car), view.map.record_faults)
                .get(CarTypeRow::cargo);
        // Counts a car only if it is loaded and its cargo number is 0 or 1.
        if (view.read(Car::lot, car) != 0 && cargo <= 1) return true;
    }
    return false;
}

// One incident roll of a moving train whose motion has run up.
void incident_check(TrainStepView& view, std::int32_t train) {
    const std::int32_t company = view.read(T::company, train);
    const bool human = company_is_human(view.map, company);
    const std::int8_t engine = head_car_engine(view, train);
    const formats::EngineTypeRow row =
        engine_type_row(view_image(view), static_cast<std::uint32_t>(std::int32_t{engine}));
    const std::int32_t territory = view.read(T::territory, train);
    const float x = cost_multiplier(view.map, 39, company, 0, territory);
    const double g = train_grade(view, train);
    const std::int16_t motion = view.read(T::motion_count, train);
    const std::uint8_t flags = view.read(T::train_flags, train);
    const auto k = train_consts(view);
    IncidentChanceInput in;
    in.company_factor = x;
    in.grade = g;
    in.motion_count = motion;
    in.reliability_base =
        row.reliability >= 0
            ? k.get(TrainConstants::reliability[static_cast<std::size_t>(row.reliability)])
            : 0.0f;
    in.throttle = view.read(T::throttle, train);
    in.weight = view.read(T::train_weight, train);
    in.condition = view.read(T::condition_b, train);
    in.year = view.year;
    in.service_year = view.read(T::service_year, train);
    in.reduced_risk = (flags & T::flag_reduced_risk) != 0;
    const double p = train_incident_chance(row, in);
    // The counter starts again whatever the outcome, so the next check needs a new run of motion.
    // The value for the rest of this method was taken before.
    view.write(T::motion_count, train, 0);

    IncidentParams ip;
    const auto state = state_block(view.map);
    const std::int16_t r = state.has(formats::StateBlock::robbery_level_now)
                               ? state.get(formats::StateBlock::robbery_level_now)
                               : 0;
    float m = static_cast<float>(motion);
    // Trains of companies not run by a person count half their motion for theft.
    if (!human) m = static_cast<float>(static_cast<double>(m) * 0.5);
    const float c = theft_base_chance(m, r);
    // The search for the nearest place is skipped when the chance is negligible; town_found then
    // keeps its initial value.
    if (static_cast<double>(c) > 1e-5) {
        const std::int32_t h = view.read(T::head_car, train);
        const std::int32_t hx = view.read(Car::tile_x, h), hy = view.read(Car::tile_y, h);
        std::int32_t q = -1;
        {
            OpContext ctx = OpContext::open(view);
            q = nearest_place(ctx, hx, hy);
        }
        if (q > 0) {
            const std::int32_t px = static_cast<std::int16_t>(view.read(PlaceRecord::x, q));
            const std::int32_t py = static_cast<std::int16_t>(view.read(PlaceRecord::y, q));
            const auto dx = static_cast<std::uint32_t>(px - hx);
            const auto dy = static_cast<std::uint32_t>(py - hy);
            // Squares are formed in unsigned arithmetic, where an overflow wraps and is not
            // undefined.
            const auto sum = static_cast<std::int32_t>(dx * dx + dy * dy);
            ip.town_found = 1;
            // Measures from the edge of the place and not its centre: offsets 30 and 40 give 50,
            // and size class 4 takes off 8 and 3, leaving 39. Close by, the result can be
            // negative.
            ip.town_distance = to_i32(std::trunc(std::sqrt(static_cast<double>(sum)))) -
                               2 * view.read(PlaceRecord::size_class, q) - 3;
        }
    }
    ip.guard_factor = cost_multiplier(view.map, 33, company, 0, territory);
    ip.has_valuables = train_has_valuables(view, train) ? 1 : 0;
    ip.robber_count = static_cast<std::int32_t>(active_robber_entries(view.map, view.year).size());
    ip.robbery_level = r;
    ip.reduced_risk = (flags & T::flag_reduced_risk) ? 1 : 0;
    ip.motion_count = motion;
    ip.chance = static_cast<float>(p);
    ip.year = view.year;
    ip.human = human ? 1 : 0;
    ip.option_34545 = view.option_34545 != 0 ? 1 : 0;
    const IncidentOutcome out = train_incident_roll(view.seed_word, ip);
    switch (out.kind) {
        case IncidentKind::Breakdown:
            return train_breakdown(view, train);
        case IncidentKind::Crash:
            return train_crash(view, train);
        case IncidentKind::Robbery:
            return train_theft(view, train);
        case IncidentKind::ArrestedUnnamed:
        case IncidentKind::ArrestedNamed:
            return thieves_arrested(view, out.level_third, out.kind == IncidentKind::ArrestedNamed,
                                    static_cast<std::uint32_t>(out.index));
        case IncidentKind::Nothing:
            return;
    }
}

void cars_anim_update(TrainStepView& view, std::int32_t train) {
    std::size_t guard = kind_pool(view.map, PoolKind::Car).records.size() + 1;
    for (std::int32_t car = view.read(T::head_car, train);
         car > 0 && find_record<CarRecord>(view.map, car) && guard-- > 0;
         car = view.read(Car::next_car, car))
        car_anim_update(view, car);
}

void step_end(TrainStepView& view, std::int32_t train) {
    view.write(T::step_start, train, 0);
    if (view.scratch.consist_refresh_count != 0) {
        note_deviation(view.deviation_notes, "train_consist_refresh",
                       "a changed consist is not refreshed in the train step", "train_step");
        view.scratch.consist_refresh_count = 0;
    }
}

}  // namespace

// The order matters: a crashed train whose time is up is deleted first, an inactive one is placed,
// and stop work runs only when refresh is set. Then the train moves, its window follows, and an
// incident may be rolled before the cars' anim objects are brought up to the clock.
void train_step(TrainStepView& view, std::uint64_t train_id, std::uint32_t minutes,
                std::uint8_t refresh) {
    record_step(view.step_counters, "train_step");
    const auto train = static_cast<std::int32_t>(train_id);
    if (!find_record<TrainRecord>(view.map, train))
        return view.note_missing(PoolKind::Train, train);
    const auto now = static_cast<std::uint32_t>(view.clock);

    if (view.read(T::crashed, train) != 0 &&
        now >= static_cast<std::uint32_t>(view.read(T::repair_time, train))) {
        OpContext ctx = OpContext::open(view);
        train_delete(ctx, train);
        return;
    }

    if (view.read(T::active, train) == 0) {
        // A train without cars cannot be placed, so its step ends here.
        if (view.read(T::cars, train) == 0) return step_end(view, train);
        train_consist_change(view, train);
        train_place(view, train, 0);
        refresh_off_wire(view, train);
        // Placing can fail, for instance while start_ordered is not set; a train that is still
        // inactive has nothing to move.
        if (view.read(T::active, train) == 0) return step_end(view, train);
    }

    if (refresh != 0) train_stop_work(view, train, now);

    bool move = false;
    if (view.read(T::held, train) != 0) {
        // The timer is tested first, so a waiting train does not probe the track ahead.
        move = view.read(T::wait_timer, train) == 0 && train_try_depart(view, train);
    } else if (view.read(T::may_run, train) != 0) {
        move = true;
    } else {
        // A train that is free but has lost its permission is put on hold, which also gives up its
        // track occupancy.
        train_set_state(view, train, true, 0, STATE_STOPPED);
    }

    if (move) {
        move_cars(view, train, minutes);
        // Cars have to be at their new places before this runs, because it derives both ends of
        // the window from them.
        train_window_update(view, train);
        // Conditions are read again after the move, which may have stopped the train or put it on
        // hold. Fewer than 10 counted motions leave the counter to grow for a later tick.
        if (find_record<TrainRecord>(view.map, train) && view.read(T::speed, train) > 0 &&
            view.read(T::held, train) == 0 && view.read(T::motion_count, train) >= 10 &&
            view.read(T::broken, train) == 0 && view.read(T::crashed, train) == 0 &&
            view.read(T::incident_guard, train) == 0)
            incident_check(view, train);
    }
    cars_anim_update(view, train);
    step_end(view, train);
}

void anim_object_step(TrainStepView& view, std::uint64_t anim) {
    record_step(view.step_counters, "anim_object_step");
    anim_advance(view, static_cast<std::int32_t>(anim));
}

void anim_object_remove(TrainStepView& view, std::int32_t anim) {
    // The tile is read before the record is freed, since the tile's object list has to be cleared
    // with it.
    const std::int32_t x = view.read(A::tile_x, anim);
    const std::int32_t y = view.read(A::tile_y, anim);
    view.tile_remove_object(x, y, OBJECT_ANIM, anim);
    view.record_free(PoolKind::Anim, anim);
}

void anim_object_create(TrainStepView& view, std::int32_t car, std::int32_t time) {
    using K = TrainConstants;
    {
        const auto c = find_record_mut<CarRecord>(view.map, car);
        if (!c) return view.note_missing(PoolKind::Car, car);
        // Countdown and stamp are set before a record is allocated. If the pool is full, the
        // object is skipped but counts as done; otherwise car_anim_update would not get past that
        // minute.
        c->set(Car::puff_countdown, Car::puff_distance);
        c->set(Car::last_emission, time);
    }
    const auto made = pool_alloc(view.map, PoolKind::Anim, formats::Bytes(A::size, 0));
    if (!made) return view.note_violation("anim_pool_full", "no anim record could be made");
    const auto id = static_cast<std::int32_t>(*made);
    // Looked up again, as the allocation above may have moved the pools.
    const auto c = *find_record<CarRecord>(view.map, car);
    const std::int16_t train = c.get(Car::train);
    const bool broken = train > 0 && view.read(TrainRecord::broken, train) != 0;
    const bool crashed = train > 0 && view.read(TrainRecord::crashed, train) != 0;
    formats::RecordFaults& faults = view.map.record_faults;
    const formats::DataImage& image = view_image(view);
    const auto r = car_type_row(image, c.get(Car::car_type), faults);
    const auto e = engine_type_bytes(image, r.get(CarTypeRow::engine_type), faults);
    const auto k = constants(view);

    std::int32_t d = 0;
    if (broken || crashed) {
        const std::uint32_t s = r.get(CarTypeRow::length);
        const std::uint32_t pick = s == 0 ? 0 : crt_pick(view, s);
        // Scatters the point along a disturbed car, around its middle: for length 40 the pick runs
        // from 0 to 40, so the offset is -20 to 20 before scaling.
        d = to_i32(static_cast<double>(static_cast<std::int32_t>(pick) -
                                       static_cast<std::int32_t>(s / 2)) *
                   k.get(K::spread_scale));
    } else {
        d = r.get(CarTypeRow::emission_offset);
    }
    d = static_cast<std::int32_t>(static_cast<std::uint32_t>(d) +
                                  static_cast<std::uint32_t>(c.get(Car::tile_progress)) +
                                  static_cast<std::uint32_t>(r.get(CarTypeRow::draw_offset)));
    const TilePosition p = car_tile_position(image, c.get(Car::dir_in), c.get(Car::dir_out), d,
                                             c.get(Car::track_variant));
    std::int32_t tx = static_cast<std::uint16_t>(c.get(Car::tile_x));
    std::int32_t ty = static_cast<std::uint16_t>(c.get(Car::tile_y));
    std::int32_t px = p.x, py = p.y;
    // An offset near the end of a piece can put the point outside the tile; the object then
    // belongs to the neighbour tile, whose list it joins below.
    carry(tx, px, static_cast<std::int32_t>(view.map.width));
    carry(ty, py, static_cast<std::int32_t>(view.map.height));

    const double drift = k.get(K::drift_scale);
    const double dk = k.get(K::disturbed_factor);
    std::uint8_t kind = A::kind_drifting;
    std::uint8_t sprite = e.get(EngineTypeBytes::emission_sprite);
    std::uint16_t start_height = broken ? 0 : r.get(CarTypeRow::emission_height);
    // Each sideways speed is a draw from -2000 to 2000, scaled. The draws stand in separate
    // statements because their order decides which value each field gets from the generator.
    float vel_x =
        static_cast<float>(static_cast<double>(std::int32_t(crt_draw(view) % 4001) - 2000) * drift);
    float vel_y =
        static_cast<float>(static_cast<double>(std::int32_t(crt_draw(view) % 4001) - 2000) * drift);
    // Gives the even numbers from 50 to 70.
    float vel_height = static_cast<float>((crt_draw(view) % 11) * 2 + 50);
    const double rate = drift * static_cast<double>((crt_draw(view) % 1501) + 3500);
    float frame_rate = static_cast<float>(rate);
    if (broken) {
        sprite = 6;
        vel_height = static_cast<float>(static_cast<double>(vel_height) * dk);
        frame_rate = static_cast<float>(rate * dk);
    }
    // Runs after the broken branch and overrides its sprite and height when a car is both.
    if (crashed) {
        std::uint16_t lo = 8;
        // The remainder runs from 0 to 100, so 71 of its 101 values take this branch and 30 give a
        // rising object without sideways motion.
        if (crt_draw(view) % 101 >= 30) {
            sprite = 6;
            vel_height = static_cast<float>(static_cast<double>(vel_height) * dk);
            frame_rate = static_cast<float>(dk * static_cast<double>(frame_rate));
        } else {
            kind = A::kind_rising;
            vel_x = vel_y = 0.0f;
            sprite = 8;
            vel_height =
                static_cast<float>(static_cast<double>(vel_height) * k.get(K::rise_factor));
            lo = 0;
        }
        // Start heights are 8 to 16 for the drifting kind and 0 to 8 for the rising one.
        start_height = static_cast<std::uint16_t>(lo + crt_draw(view) % 9);
    }

    if (auto a = find_record_mut<AnimRecord>(view.map, id)) {
        a->set(A::kind, kind);
        a->set(A::frame, A::frame_unstarted);
        a->set(A::sprite, sprite);
        a->set(A::tile_x, static_cast<std::uint16_t>(tx));
        a->set(A::tile_y, static_cast<std::uint16_t>(ty));
        a->set(A::start_x, static_cast<std::int8_t>(px));
        a->set(A::start_y, static_cast<std::int8_t>(py));
        a->set(A::start_height, start_height);
        a->set(A::created, time);
        a->set(A::vel_x, vel_x);
        a->set(A::vel_y, vel_y);
        a->set(A::vel_height, vel_height);
        a->set(A::frame_rate, frame_rate);
    }
    // The object has to be on its tile before it is advanced: if its stamp is old enough that its
    // frames have run out, anim_advance removes it again at once, from the tile as well.
    view.tile_add_object(tx, ty, OBJECT_ANIM, id);
    anim_advance(view, id);
}

// Limits how many minutes car_anim_update has to catch up. At minute 10000 a stamp of 2000 is
// raised to 7000, while 9000 and 10500 stay; a stamp of 14000 is too far ahead and also becomes
// 7000.
void car_clamp_last_emission(TrainStepView& view, std::int32_t car, std::int32_t now) {
    constexpr std::uint32_t BACKLOG = 3000;
    const auto n = static_cast<std::uint32_t>(now);
    const std::uint32_t floor = n - BACKLOG;
    const auto stamp = static_cast<std::uint32_t>(view.read(CarRecord::last_emission, car));
    // A stamp far ahead of the clock is as broken as one far behind it: one
    // just below 0 would wrap to minute 0 and emit once an interval from
    // there to the clock. A train's step may stamp a little ahead of it.
    const bool ahead = n >= BACKLOG && stamp > n && stamp - n > BACKLOG;
    if (stamp < floor || ahead)
        view.write(CarRecord::last_emission, car, static_cast<std::int32_t>(floor));
}

void car_anim_update(TrainStepView& view, std::int32_t car) {
    using K = TrainConstants;
    const auto c = find_record<CarRecord>(view.map, car);
    if (!c || c->get(Car::marks_tile) == 0) return;
    const std::int16_t train = c->get(Car::train);
    const bool broken = train > 0 && view.read(TrainRecord::broken, train) != 0;
    const bool crashed = train > 0 && view.read(TrainRecord::crashed, train) != 0;
    formats::RecordFaults& faults = view.map.record_faults;
    const auto r = car_type_row(view_image(view), c->get(Car::car_type), faults);
    std::int32_t interval = 0;
    if (broken || crashed) {
        // On a broken or crashed train only the head car emits, whatever its type.
        if (view.read(TrainRecord::head_car, train) != car) return;
        car_clamp_last_emission(view, car, view.clock);
        const auto k = constants(view);
        // A longer car gets a shorter interval. The lower limit of 30 is applied before the crash
        // factor, so a crashed train can still end up with another value.
        interval =
            to_i32(k.get(K::disturbed_interval_b) / static_cast<double>(r.get(CarTypeRow::length)) *
                   k.get(K::disturbed_interval_a));
        if (interval <= 30) interval = 30;
        if (crashed) interval = to_i32(static_cast<double>(interval) * k.get(K::spread_scale));
    } else {
        if (r.get(CarTypeRow::emits_running) == 0) return;
        car_clamp_last_emission(view, car, view.clock);
        interval = engine_type_bytes(view_image(view), r.get(CarTypeRow::engine_type), faults)
                       .get(EngineTypeBytes::emission_interval);
    }
    // An interval below one minute would never let the loop end.
    if (interval < 1) interval = 1;
    const auto now = static_cast<std::uint32_t>(view.clock);
    for (;;) {
        const auto t = static_cast<std::uint32_t>(view.read(Car::last_emission, car));
        const std::uint32_t next = t + static_cast<std::uint32_t>(interval);
        // Fills in the objects due since the last stamp, strictly before the present minute. With
        // stamp 100, interval 30 and clock 200 they are made at 130, 160 and 190; 220 has to wait.
        // Each creation moves the stamp on, which is what advances the loop.
        if (next >= now) break;
        anim_object_create(view, car, static_cast<std::int32_t>(next));
        // A record that did not take the stamp would repeat it forever.
        if (static_cast<std::uint32_t>(view.read(Car::last_emission, car)) != next) break;
    }
}

float train_average_grade(const TrainStepView& view, std::int32_t train) {
    const auto f = train_front_grade(view, train);
    // Without a grade or without weight the average is 0, which also avoids dividing by zero.
    if (!f || f->weight == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(f->sum) / static_cast<double>(f->weight));
}

}  // namespace kelbo::sim
