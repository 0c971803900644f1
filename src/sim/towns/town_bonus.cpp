/*
 * Rolls for a town bonus and, when the roll passes, gives one randomly drawn place a connection
 * bonus and raises a notice about it. town_bonus_threshold sets the odds from the year and map
 * width, and station_near rules out places already close to a station. The roll and the draws of
 * places all advance the generator in world.seed_word, so their number and order affect each later
 * random result.
 */
#include "sim/towns/town_bonus.hpp"

#include <cmath>
#include <cstdlib>

#include "sim/cargo/station_positions.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/world/notice.hpp"
#include "sim/world/notice_layout.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using P = PlaceRecord;
// Bounds the search, as places are drawn with repetition and perhaps none qualifies. After 500
// misses the step ends without an offer.
constexpr std::int32_t ATTEMPTS = 500;
constexpr double NEAR = 9.0;

// Whether a station stands inside the place's area and near its centre.
bool station_near(const RecordView<P>& place, const std::vector<StationPosition>& stations) {
    const std::int32_t cx = place_i16(place.get(P::x));
    const std::int32_t cy = place_i16(place.get(P::y));
    const std::int32_t x0 = place_i16(place.get(P::bbox_x0));
    const std::int32_t y0 = place_i16(place.get(P::bbox_y0));
    const std::int32_t x1 = place_i16(place.get(P::bbox_x1));
    const std::int32_t y1 = place_i16(place.get(P::bbox_y1));
    for (const StationPosition& s : stations) {
        // The box edges count as inside. A station outside the box is ignored even when it is
        // nearer to the centre than NEAR.
        if (s.x < x0 || s.x > x1 || s.y < y0 || s.y > y1) continue;
        const double dx = static_cast<double>(static_cast<float>(s.x)) - cx;
        const double dy = static_cast<double>(static_cast<float>(s.y)) - cy;
        if (std::sqrt(dx * dx + dy * dy) < NEAR) return true;
    }
    return false;
}

}  // namespace

std::int32_t town_bonus_threshold(std::int32_t year, std::uint32_t width) {
    // A width of 0 would divide by zero, so it is treated as 1.
    const std::uint32_t w = width < 2 ? 1 : width;
    const auto per_tile = static_cast<std::int32_t>(54300u / w);
    // Positive from 1811 to 1909. With width 256, 54300 / 256 is 212; 1860 gives 212 * 50 / 70 =
    // 151, and 1900 gives 212 * 10 / 70 = 30.
    const std::int32_t from_1860 = 50 - std::abs(year - 1860);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(per_tile) *
                                     static_cast<std::uint32_t>(from_1860)) /
           70;
}

void town_bonus_step(Sim& sim, World& world, std::int32_t year) {
    // Drawn before the threshold is looked at, so the generator advances even in years when no
    // offer can pass.
    const auto roll = static_cast<std::int32_t>(GameRng::step(world.seed_word) % 10001);
    const std::int32_t threshold = town_bonus_threshold(year, sim.map.width);
    record_step(sim.step_counters, "town_bonus_roll");
    if (roll >= threshold) return;

    record_step(sim.step_counters, "town_bonus_offer");
    const std::vector<std::int32_t> places = pool_ids_i32(sim.map, P::pool);
    if (places.empty()) return;
    const std::vector<StationPosition> stations =
        station_positions(pool_ids_i32(sim.map, StationRecord::pool), sim.map);
    const auto n = static_cast<std::int32_t>(places.size());
    for (std::int32_t attempt = 0; attempt < ATTEMPTS; ++attempt) {
        const std::int32_t id =
            places[static_cast<std::size_t>(rng_range(world.seed_word, 0, n - 1))];
        const auto place = find_record<P>(sim.map, id);
        // Only a place of kind 0 without a bonus already on offer qualifies.
        if (!place || place->get(P::kind) != 0 || place->get(P::connection_bonus) > 0) continue;
        if (station_near(*place, stations)) continue;
        const std::uint8_t index = place->get(P::size_class);
        std::int32_t bonus = 0;
        // Without tables, or with a size class past the end of the list, the amount stays 0 and
        // the notice is still raised.
        if (sim.tables && index < sim.tables->town_bonus_amounts.size())
            bonus = sim.tables->town_bonus_amounts[index];
        find_record_mut<P>(sim.map, id)->set(P::connection_bonus, bonus);
        record_step(sim.step_counters, "town_bonus_message");
        Notice notice = notice_of_kind(NOTICE_TOWN_BONUS);
        notice_set(notice, BonusNotice::place, id);
        notice_set(notice, BonusNotice::amount, bonus);
        raise_notice(sim, notice);
        return;
    }
}

}  // namespace kelbo::sim
