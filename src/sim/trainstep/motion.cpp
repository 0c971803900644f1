#include "sim/trainstep/motion.hpp"

#include "sim/records.hpp"
#include "sim/rng.hpp"
#include "sim/tile_objects.hpp"
#include "sim/trains/anim_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/type_rows.hpp"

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
    const std::uint32_t first = crt_draw(view);
    return (first * 32768 + crt_draw(view)) % (s + 1);
}

// The frame, point and height of an anim object at the view's minute.
void anim_advance(TrainStepView& view, std::int32_t id) {
    const auto a = find_record_mut<AnimRecord>(view.map, id);
    if (!a) return;
    const std::uint8_t kind = a->get(A::kind);
    if (kind != A::kind_drifting && kind != A::kind_rising) return;
    const auto c = constants(view);
    const double elapsed =
        static_cast<std::uint32_t>(view.clock) - static_cast<std::uint32_t>(a->get(A::created));
    float t = static_cast<float>(static_cast<double>(c.get(TrainConstants::anim_time_per_minute)) *
                                 elapsed);
    if (t < c.get(TrainConstants::fallback_grade)) t = 0.0f;
    const double td = t;
    const std::int32_t frame = to_i32(td * static_cast<double>(a->get(A::frame_rate)));
    const std::uint8_t sprite = a->get(A::sprite);
    const std::vector<std::int32_t>* counts =
        view.tables ? &view.tables->anim_frame_counts : nullptr;
    const std::int32_t count = counts && sprite < counts->size() ? (*counts)[sprite] : 0;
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

void train_step(TrainStepView& view, std::uint64_t, std::uint32_t, std::uint8_t) {
    // TODO: movement along the track, path choice, incidents, arrival and
    // station work; only the step is counted so far.
    record_step(view.step_counters, "train_step");
}

void anim_object_step(TrainStepView& view, std::uint64_t anim) {
    record_step(view.step_counters, "anim_object_step");
    anim_advance(view, static_cast<std::int32_t>(anim));
}

void anim_object_remove(TrainStepView& view, std::int32_t anim) {
    const std::int32_t x = view.read(A::tile_x, anim);
    const std::int32_t y = view.read(A::tile_y, anim);
    view.tile_remove_object(x, y, OBJECT_ANIM, anim);
    view.record_free(PoolKind::Anim, anim);
}

void anim_object_create(TrainStepView& view, std::int32_t car, std::int32_t time) {
    using C = CarRecord;
    using K = TrainConstants;
    {
        const auto c = find_record_mut<CarRecord>(view.map, car);
        if (!c) return view.note_missing(PoolKind::Car, car);
        c->set(C::puff_countdown, C::puff_distance);
        c->set(C::last_emission, time);
    }
    const auto made = pool_alloc(view.map, PoolKind::Anim, formats::Bytes(A::size, 0));
    if (!made) return view.note_violation("anim_pool_full", "no anim record could be made");
    const auto id = static_cast<std::int32_t>(*made);
    const auto c = *find_record<CarRecord>(view.map, car);
    const std::int16_t train = c.get(C::train);
    const bool broken = train > 0 && view.read(TrainRecord::broken, train) != 0;
    const bool crashed = train > 0 && view.read(TrainRecord::crashed, train) != 0;
    formats::RecordFaults& faults = view.map.record_faults;
    const formats::DataImage& image = view_image(view);
    const auto r = car_type_row(image, c.get(C::car_type), faults);
    const auto e = engine_type_bytes(image, r.get(CarTypeRow::engine_type), faults);
    const auto k = constants(view);

    std::int32_t d = 0;
    if (broken || crashed) {
        const std::uint32_t s = r.get(CarTypeRow::length);
        const std::uint32_t pick = s == 0 ? 0 : crt_pick(view, s);
        d = to_i32(static_cast<double>(static_cast<std::int32_t>(pick) -
                                       static_cast<std::int32_t>(s / 2)) *
                   k.get(K::spread_scale));
    } else {
        d = r.get(CarTypeRow::emission_offset);
    }
    d = static_cast<std::int32_t>(static_cast<std::uint32_t>(d) +
                                  static_cast<std::uint32_t>(c.get(C::tile_progress)) +
                                  static_cast<std::uint32_t>(r.get(CarTypeRow::draw_offset)));
    const TilePosition p =
        car_tile_position(image, c.get(C::dir_in), c.get(C::dir_out), d, c.get(C::track_variant));
    std::int32_t tx = static_cast<std::uint16_t>(c.get(C::tile_x));
    std::int32_t ty = static_cast<std::uint16_t>(c.get(C::tile_y));
    std::int32_t px = p.x, py = p.y;
    carry(tx, px, static_cast<std::int32_t>(view.map.width));
    carry(ty, py, static_cast<std::int32_t>(view.map.height));

    const double drift = k.get(K::drift_scale);
    const double dk = k.get(K::disturbed_factor);
    std::uint8_t kind = A::kind_drifting;
    std::uint8_t sprite = e.get(EngineTypeBytes::emission_sprite);
    std::uint16_t start_height = broken ? 0 : r.get(CarTypeRow::emission_height);
    float vel_x =
        static_cast<float>(static_cast<double>(std::int32_t(crt_draw(view) % 4001) - 2000) * drift);
    float vel_y =
        static_cast<float>(static_cast<double>(std::int32_t(crt_draw(view) % 4001) - 2000) * drift);
    float vel_height = static_cast<float>((crt_draw(view) % 11) * 2 + 50);
    const double rate = drift * static_cast<double>((crt_draw(view) % 1501) + 3500);
    float frame_rate = static_cast<float>(rate);
    if (broken) {
        sprite = 6;
        vel_height = static_cast<float>(static_cast<double>(vel_height) * dk);
        frame_rate = static_cast<float>(rate * dk);
    }
    if (crashed) {
        std::uint16_t lo = 8;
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
    view.tile_add_object(tx, ty, OBJECT_ANIM, id);
    anim_advance(view, id);
}

void car_clamp_last_emission(TrainStepView& view, std::int32_t car, std::int32_t now) {
    const std::uint32_t floor = static_cast<std::uint32_t>(now) - 3000u;
    if (static_cast<std::uint32_t>(view.read(CarRecord::last_emission, car)) < floor)
        view.write(CarRecord::last_emission, car, static_cast<std::int32_t>(floor));
}

void car_anim_update(TrainStepView& view, std::int32_t car) {
    using C = CarRecord;
    using K = TrainConstants;
    const auto c = find_record<CarRecord>(view.map, car);
    if (!c || c->get(C::marks_tile) == 0) return;
    const std::int16_t train = c->get(C::train);
    const bool broken = train > 0 && view.read(TrainRecord::broken, train) != 0;
    const bool crashed = train > 0 && view.read(TrainRecord::crashed, train) != 0;
    formats::RecordFaults& faults = view.map.record_faults;
    const auto r = car_type_row(view_image(view), c->get(C::car_type), faults);
    std::int32_t interval = 0;
    if (broken || crashed) {
        if (view.read(TrainRecord::head_car, train) != car) return;
        car_clamp_last_emission(view, car, view.clock);
        const auto k = constants(view);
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
        const auto t = static_cast<std::uint32_t>(view.read(C::last_emission, car));
        const std::uint32_t next = t + static_cast<std::uint32_t>(interval);
        if (next >= now) break;
        anim_object_create(view, car, static_cast<std::int32_t>(next));
        // A record that did not take the stamp would repeat it forever.
        if (static_cast<std::uint32_t>(view.read(C::last_emission, car)) != next) break;
    }
}

float train_average_grade(const TrainStepView& view, std::int32_t train) {
    const auto f = train_front_grade(view, train);
    if (!f || f->weight == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(f->sum) / static_cast<double>(f->weight));
}

}  // namespace kelbo::sim
