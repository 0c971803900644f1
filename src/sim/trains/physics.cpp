/*
 * Computes the numbers the train step works with: engine speed, average grade, incident chance,
 * active robber entries, and a car's place on its track piece. Speed and incident chance both go
 * through excess_load, so a change to the grade curve or the haul allowance moves both. The grade
 * is gathered as a sum and a weight by train_front_grade and divided in train_grade. Piece length
 * and car position share the straight and short_lane tests and must agree on the curve lengths 80,
 * 69 and 91.
 */
#include "sim/trains/physics.hpp"

#include <algorithm>

#include "sim/core/pow.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

namespace {

// i32 sums and differences wrap.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The load the engine carries beyond its allowance and its own weight, after
// the grade, never below 0.
std::int32_t excess_load(const formats::EngineTypeRow& row, std::int32_t weight, double grade) {
    // The grade scales the load before the fixed allowance comes off: weight 100 at grade 0.05
    // gives about 492, so an allowance and engine weight of 300 together leave 192.
    const std::int32_t e = to_i32(static_cast<double>(weight) * grade_factor(grade));
    return std::max(wrap_sub(e, wrap_add(row.haul_allowance, row.engine_weight)), 0);
}

bool straight(std::uint8_t dir_in, std::uint8_t dir_out) {
    return ((dir_in - dir_out) & 7) == 4;
}

// Whether a lane curve is the short one: its side table entry is 1 for the
// variants other than 1, 0 for variant 1.
bool short_lane(const RecordView<TrainConstants>& c, std::uint8_t dir_in, std::uint8_t dir_out,
                std::uint8_t variant) {
    const std::int32_t side =
        c.get(TrainConstants::lane_side[(32u * dir_in + 4u * dir_out) & 0xFF]);
    return side == (variant != 1 ? 1 : 0);
}

}  // namespace

formats::EngineTypeRow engine_type_row(const formats::DataImage& image, std::uint32_t engine_type) {
    formats::RecordFaults faults;
    const auto bytes = engine_type_bytes(image, engine_type, faults);
    formats::EngineTypeRow row;
    if (bytes.size() >= formats::ENGINE_ROW_DECODED_LEN)
        row =
            formats::EngineTypeRow::decode(bytes.bytes().first<formats::ENGINE_ROW_DECODED_LEN>());
    // Set after the decode, which replaces the whole row and would otherwise overwrite it. A row
    // too short to decode still gets its weight from this read.
    row.engine_weight = bytes.get(EngineTypeBytes::engine_weight);
    return row;
}

double grade_factor(double d) {
    // The three parts meet without a jump: both formulas approach 1 at level, and 10d + 1 comes
    // down to 0.7 at -0.03.
    if (d > 0) return deterministic_pow(20 * d + 1, 2.3);
    if (d < -0.03) return 0.7000000067055225;
    return 10 * d + 1;
}

std::int32_t train_speed_on_grade(const formats::EngineTypeRow& row, std::int32_t weight,
                                  float grade, bool curve, std::int32_t age,
                                  const std::array<double, 4>& factors) {
    // Age costs half a percent a unit up to 50, so g stops at 0.25; it raises the excess load and
    // lowers the speed by the same share.
    const double g = static_cast<float>(std::min(age, 50) * 0.005);
    double d = grade;
    if (grade > 0) d = static_cast<float>((4 * d + 1) * d);
    // A curve counts twice: as 40 percent more load here, and as a cut to 0.6 of the speed below.
    if (curve) weight = to_i32(weight * 1.4);
    const std::int32_t f = excess_load(row, weight, d);
    const std::int32_t h = to_i32(f * (1 + g));
    const double p =
        static_cast<double>(static_cast<float>(row.power)) * (factors[0] * factors[1]) * 0.92;
    const float pf = static_cast<float>(p);
    const double divisor = pf < 1.0f ? 1.0 : pf;
    // Each unit of excess load per unit of power costs 2 percent. With no excess m is 1, so a top
    // speed of 60 at age 20 gives 60 * 0.9 = 54, or 32.4 on a curve, before the last two factors.
    const double m = deterministic_pow(0.98, h / divisor);
    const auto top = static_cast<std::int32_t>(static_cast<std::uint32_t>(row.top_speed) << 16);
    const std::int32_t o = to_i32(m * top);
    std::int32_t r = to_i32((1 - g) * o);
    if (curve) r = to_i32(r * 0.6);
    const std::int32_t u = to_i32(r * (factors[2] * factors[3]));
    return u >= 65537 ? u : 65536;
}

std::optional<FrontGrade> train_front_grade(const TrainStepView& view, std::int32_t train) {
    const auto t = find_record<TrainRecord>(view.map, train);
    if (!t || t->get(TrainRecord::active) == 0) return std::nullopt;
    const std::int32_t head = t->get(TrainRecord::head_car);
    const auto h = find_record<CarRecord>(view.map, head);
    if (!h) return std::nullopt;
    FrontGrade out;
    auto add = [&](std::int32_t car) {
        // A car off the map adds neither weight nor grade, so a result can exist with weight 0,
        // which train_grade tests before it divides.
        if (view.read(CarRecord::marks_tile, car) == 0) return;
        const std::int32_t w = car_type_value(view, car);
        out.weight = wrap_add(out.weight, w);
        out.sum = static_cast<float>(static_cast<double>(out.sum) + w * car_grade(view, car));
    };
    add(head);
    if (const std::int32_t next = h->get(CarRecord::next_car);
        next > 0 && find_record<CarRecord>(view.map, next))
        add(next);
    return out;
}

double train_grade(const TrainStepView& view, std::int32_t train) {
    if (const auto f = train_front_grade(view, train); f && f->weight != 0)
        return static_cast<double>(f->sum) / f->weight;
    formats::RecordFaults faults;
    return train_constants(view_image(view), faults).get(TrainConstants::fallback_grade);
}

double train_incident_chance(const formats::EngineTypeRow& row, const IncidentChanceInput& in) {
    const std::int32_t a = std::int32_t{in.year} - std::int32_t{in.service_year};
    if (a <= 0) return 0.0;
    const float base =
        static_cast<float>(static_cast<double>(in.reliability_base) * in.motion_count);
    const double c = in.throttle;
    // The f32 nearest 1/85, widened.
    constexpr double per_85 = static_cast<double>(static_cast<float>(1.0 / 85.0));
    // The branches meet at 85, where the multiplier is 1; above it each unit adds 0.2, so 100
    // gives 4 times the base.
    const double s0 =
        in.throttle > 85.0f ? ((c - 85) * 3 * 0.06666666666666667 + 1) * base : c * base * per_85;
    const float s = static_cast<float>(s0);
    const double divisor = in.company_factor < 0.01 ? 0.009999999776482582 : in.company_factor;
    const float q = static_cast<float>(s / divisor);
    // The added 150 keeps a train without excess load at risk: 150 * 0.005 = 0.75, while an excess
    // of 50 gives 1.
    const std::int32_t v = wrap_add(excess_load(row, in.weight, in.grade), 150);
    double l = q * static_cast<double>(v) * 0.005;
    if (in.reduced_risk) l *= 0.75;
    l = (a + 30) * l * 0.03333333333333333;
    if (a == 1) l *= 0.6;
    const double factor =
        in.condition < 1.0f ? 3.0 : ((100 - static_cast<double>(in.condition)) + 100) * 0.01;
    float o = static_cast<float>(l * factor * 0.7);
    // Tested newest first, since years after 1969 would pass the second test too.
    if (in.year > 1969)
        o = static_cast<float>(o * 0.7);
    else if (in.year > 1919)
        o = static_cast<float>(o * 0.85);
    return o;
}

std::vector<std::uint32_t> active_robber_entries(const formats::Map& map, std::int32_t year) {
    using S = formats::StateBlock;
    const auto state = state_block(map);
    std::vector<std::uint32_t> out;
    for (std::uint32_t n = 0; n < S::robber_entries; ++n) {
        // The scan ends at the first entry whose year the state block does not have, keeping what
        // was found so far.
        if (!state.has(S::robber_first_year[n])) break;
        if ((state.get(S::robber_kind[n]) & 3) == 2 && state.get(S::robber_first_year[n]) <= year)
            out.push_back(n);
    }
    return out;
}

std::int32_t track_piece_length(const formats::DataImage& image, std::uint8_t dir_in,
                                std::uint8_t dir_out, std::uint8_t variant) {
    if (straight(dir_in, dir_out)) return (dir_in & 1) ? 90 : 64;
    if (variant == 0) return 80;
    formats::RecordFaults faults;
    return short_lane(train_constants(image, faults), dir_in, dir_out, variant) ? 69 : 91;
}

TilePosition car_tile_position(const formats::DataImage& image, std::uint8_t dir_in,
                               std::uint8_t dir_out, std::int32_t distance, std::uint8_t variant) {
    using C = TrainConstants;
    formats::RecordFaults faults;
    const auto c = train_constants(image, faults);
    auto step_x = [&](std::uint32_t d) { return static_cast<double>(c.get(C::step_x[d & 7])); };
    auto step_y = [&](std::uint32_t d) { return static_cast<double>(c.get(C::step_y[d & 7])); };
    const std::uint32_t start = 3u * dir_in + variant;
    if (straight(dir_in, dir_out))
        return {to_i32(c.get(C::start_x[start]) + step_x(dir_in) * distance),
                to_i32(c.get(C::start_y[start]) + step_y(dir_in) * distance), dir_out};

    // g is the curve's length, h the number of positions along its profile, and l the position
    // near which the facing turns.
    std::int32_t g = 80, h = 64, l = 30;
    formats::ByteRun<C> run = C::curve_plain;
    if (variant != 0) {
        if (short_lane(c, dir_in, dir_out, variant))
            g = 69, h = 56, l = 25, run = C::curve_short;
        else
            g = 91, h = 73, l = 35, run = C::curve_long;
    }
    std::int32_t m = distance, ox = 0, oy = 0;
    if (distance < 0) {
        m = 0;
        ox = to_i32(step_x(dir_in) * distance);
        oy = to_i32(step_y(dir_in) * distance);
    } else if (distance >= g) {
        // Past the end the curve is held at its last point and the rest runs straight, one step at
        // distance g. Steps are indexed by entry side, so leaving through dir_out takes the
        // opposite direction.
        m = g - 1;
        const std::int32_t o = wrap_sub(wrap_add(distance, 1), g);
        const std::uint32_t e = dir_out ^ 4u;
        ox = to_i32(step_x(e) * o);
        oy = to_i32(step_y(e) * o);
    }
    const formats::ByteView profile = c.run(run);
    auto at = [&](std::int32_t i) -> std::int32_t {
        return i >= 0 && static_cast<std::size_t>(i) < profile.size()
                   ? profile[static_cast<std::size_t>(i)]
                   : 0;
    };
    // Scales the distance to a profile position in 0..h - 1: 40 of 80 gives 64 * 40 / 80 = 32. The
    // 16-bit cast loses nothing, as the largest product is 73 * 90 = 6570.
    const std::int32_t b = static_cast<std::int16_t>(h * m) / g;
    const std::int32_t e = at(b);
    const std::int32_t f = at(h - 1 - b);
    std::int32_t x = 0, y = 0;
    // Even entries read the profile forward through e, odd ones backward through f, so one table
    // serves both ways: 0 to 3 gives (e, b), and 3 to 0 visits the same points in reverse.
    switch (dir_in) {
        case 0:
            x = dir_out == 3 ? e : 63 - e;
            y = b;
            break;
        case 1:
            x = dir_out == 6 ? h - 1 - b : f;
            y = dir_out == 6 ? 63 - f : b - h + 64;
            break;
        case 2:
            x = 63 - b;
            y = dir_out == 5 ? e : 63 - e;
            break;
        case 3:
            x = dir_out == 6 ? h - 1 - b : f;
            y = dir_out == 6 ? f : h - 1 - b;
            break;
        case 4:
            x = dir_out == 1 ? e : 63 - e;
            y = 63 - b;
            break;
        case 5:
            x = dir_out == 2 ? b - h + 64 : 63 - f;
            y = dir_out == 2 ? f : h - 1 - b;
            break;
        case 6:
            x = b;
            y = dir_out == 3 ? e : 63 - e;
            break;
        case 7:
            x = dir_out == 2 ? b - h + 64 : 63 - f;
            y = dir_out == 2 ? 63 - f : b - h + 64;
            break;
        default:
            break;
    }
    // Before the turn the car faces straight across from its entry side, after it toward dir_out.
    // On a plain curve the change comes at b = 31 for even entries and b = 34 for odd ones.
    const bool faces_out = (dir_in & 1) ? l >= h - b : l < b;
    return {wrap_add(x, ox), wrap_add(y, oy),
            static_cast<std::uint8_t>(faces_out ? dir_out : dir_in ^ 4u)};
}

}  // namespace kelbo::sim
