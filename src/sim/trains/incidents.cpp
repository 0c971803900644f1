/*
 * Decides which mishap strikes a moving train and carries it out: breakdown, crash, robbery or the
 * arrest of robbers. The two roll functions read a filled parameter block and return an outcome;
 * apart from advancing the generator state they change nothing. The outcome functions then work on
 * the map through the train step view, setting the train's state and repair time, charging
 * goodwill and raising a notice for the player's company. Breakdown, crash and theft each test the
 * same three train fields first, so one incident shuts out the next while any of them is set.
 * Early returns decide how many random draws are taken, so moving a test across a draw shifts
 * every later result.
 */
#include "sim/trains/incidents.hpp"

#include <algorithm>
#include <string>

#include "sim/core/pow.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/message_serial.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/car_chain.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/world/notice_layout.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using K = TrainConstants;
using T = TrainRecord;
using formats::StateBlock;

constexpr std::uint8_t INCIDENT_MARK = 20;
constexpr std::int32_t EMISSION_LEAD = 500;
constexpr std::int32_t DAY = 1440;
constexpr std::uint8_t FLAG_CRASH_CLEARED = 0x10;
constexpr std::size_t TERRITORY_OFF_MAP = 1;
constexpr std::int16_t GOODWILL_FLOOR = -10000;
// Territory goodwill below this is stored as GOODWILL_FLOOR, so -9999 stays as it is and anything
// lower becomes -10000.
constexpr std::int16_t GOODWILL_LOWEST_KEPT = -9999;
// The f32 values nearest 1.01 and 0.1, widened.
constexpr double GUARD_LEAST = 1.0099999997764826;
constexpr double ARREST_SHARE = 0.10000000149011612;
constexpr double THEFT_FLOOR = 1e-5;
// Where a robbery notice's and a capture notice's name begins.

// Two joined draws as a fraction 0..1 in millionths.
double joined_fraction(std::uint32_t& state) {
    // The draws are separate statements because their order matters: the first is the high part.
    // Draws of 1 and 5 give 32773, hence 0.032773. The remainder runs from 0 to 1000000, so
    // exactly 1.0 can occur.
    const std::uint32_t o1 = GameRng::step(state);
    const std::uint32_t o2 = GameRng::step(state);
    const std::uint32_t v = o1 * 32768u + o2;
    return static_cast<double>(v % 1000001u) * 1e-6;
}

bool incident_blocked(const TrainStepView& view, std::int32_t train) {
    return view.read(T::broken, train) != 0 || view.read(T::crashed, train) != 0 ||
           view.read(T::incident_guard, train) != 0;
}

// A notice of the train, its company and its number within the company;
// the name, when given, is stored as data from byte `name_at` (NUL
// terminated, cut to fit) for the window to put in its text.
Notice train_notice(const TrainStepView& view, std::uint8_t kind, std::int32_t train,
                    std::int32_t company) {
    Notice n = notice_of_kind(kind);
    notice_set(n, TrainIncidentNotice::train, train);
    notice_set(n, TrainIncidentNotice::company, company);
    notice_set(n, TrainIncidentNotice::number, company_train_number(view, company, train));
    return n;
}

// The clock counts minutes, so base is in minutes too: at clock 1000, a base of 43200 (30 days)
// plus 15 days gives 65800. Unsigned arithmetic makes an overflow wrap instead of being undefined.
std::int32_t repair_at(const TrainStepView& view, std::int32_t base, std::uint32_t days) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(view.clock) +
                                     static_cast<std::uint32_t>(base) +
                                     days * static_cast<std::uint32_t>(DAY));
}

// Besides setting the mark, this dates the head car's last emission 500 minutes back.
void mark_disturbed(TrainStepView& view, std::int32_t train) {
    view.write(T::incident_mark, train, INCIDENT_MARK);
    view.write(CarRecord::last_emission, view.read(T::head_car, train),
               static_cast<std::int32_t>(static_cast<std::uint32_t>(view.clock) - EMISSION_LEAD));
}

}  // namespace

// Grows with both inputs: level 50 and x 200 give 0.5 * 0.1 = 0.05.
float theft_base_chance(float x, std::int16_t robbery_level) {
    return static_cast<float>(static_cast<double>(robbery_level) * 0.01 *
                              (static_cast<double>(x) * 0.0005));
}

IncidentOutcome train_incident_roll(std::uint32_t& game_state, const IncidentParams& p) {
    float x = static_cast<float>(p.motion_count);
    float chance = p.chance;
    bool crash_allowed = true;
    // With the option set, a human company's train can still break down but not crash, while
    // another company's train gets a zero chance and can only meet thieves.
    if (p.human != 0) {
        crash_allowed = p.option_34545 == 0;
    } else {
        // The halved x also goes on to the theft roll, so companies without a human run half the
        // robbery risk as well.
        x = x * 0.5f;
        if (p.option_34545 != 0) {
            chance = 0.0f;
            crash_allowed = false;
        } else {
            chance = chance * 0.5f;
        }
    }
    // Drawn even when the chance is 0, which keeps the number of draws the same; the strict
    // comparison then makes a hit impossible.
    const double u = joined_fraction(game_state);
    if (static_cast<double>(chance) > u) {
        // The crash check is drawn even where crashes are not allowed.
        const std::uint32_t r = GameRng::step(game_state) % 101;
        // r is 0 to 100, so a limit of 20 means 20 cases in 101. The year 1919 still uses 20, 1920
        // uses 17 and 1970 uses 14.
        const std::uint32_t limit = p.year < 1920 ? 20 : p.year < 1970 ? 17 : 14;
        return {crash_allowed && r < limit ? IncidentKind::Crash : IncidentKind::Breakdown};
    }
    return train_theft_roll(game_state, x, p);
}

IncidentOutcome train_theft_roll(std::uint32_t& game_state, float x, const IncidentParams& p) {
    float b = theft_base_chance(x, p.robbery_level);
    // This return and the one for a train inside a town's radius come before any draw, so they
    // leave the generator untouched.
    if (static_cast<double>(b) <= THEFT_FLOOR) return {};
    if (p.town_found != 0) {
        if (p.town_distance <= 0) return {};
        // Risk rises with the distance from town: 10 beyond the radius doubles the chance, 20
        // triples it.
        b = static_cast<float>((static_cast<double>(p.town_distance) * 0.1 + 1.0) *
                               static_cast<double>(b));
    }
    const double g = static_cast<double>(p.guard_factor);
    // d never falls below about 1.01 for small guard factors. Guards work twice through it,
    // lowering the attempt chance and raising the arrest chance: a factor of 1 gives d = 2, an
    // attempt chance equal to b and an arrest chance of 0.2.
    const double d = g < 0.01 ? GUARD_LEAST : 1.0 + g;
    float attempt = static_cast<float>(static_cast<double>(b) / (0.5 * d));
    float arrest = static_cast<float>(d * ARREST_SHARE);
    if (p.reduced_risk != 0) {
        attempt = static_cast<float>(static_cast<double>(attempt) * 0.4);
        arrest = static_cast<float>(static_cast<double>(arrest) * 1.3);
    }
    const double u = joined_fraction(game_state);
    // Valuables are tested only after the two draws, so a train without them uses up the same
    // draws as one whose attempt fails.
    if (u >= static_cast<double>(attempt) || p.has_valuables == 0) return {};
    const std::uint32_t r = GameRng::step(game_state) % 101;
    if (static_cast<double>(r) >= static_cast<double>(arrest) * 100.0)
        return {IncidentKind::Robbery};
    IncidentOutcome out{IncidentKind::ArrestedUnnamed};
    // Integer division drops the remainder: level 50 becomes 16.
    out.level_third = static_cast<std::int16_t>(p.robbery_level / 3);
    // The extra draw for the robber happens only when there is one to pick; otherwise the arrest
    // stays unnamed.
    if (p.robber_count > 0) {
        out.kind = IncidentKind::ArrestedNamed;
        out.index = rng_range(game_state, 0, p.robber_count - 1);
    }
    return out;
}

void train_breakdown(TrainStepView& view, std::int32_t train) {
    if (incident_blocked(view, train)) return;
    view.write(T::incident_guard, train, 0);
    view.write(T::crashed, train, 0);
    view.write(T::broken, train, 1);
    // Repaired after 60 to 120 days.
    view.write(T::repair_time, train, repair_at(view, 86400, GameRng::step(view.seed_word) % 61));
    mark_disturbed(view, train);
    // Goodwill is charged before the player test, so other companies pay too; only the notice is
    // kept for the player.
    incident_goodwill_loss(view, train, K::goodwill_loss_minor);
    const std::int32_t company = view.read(T::company, train);
    if (is_player_company(view, company))
        view.raise_notice(train_notice(view, NOTICE_BREAKDOWN, train, company));
}

void train_crash(TrainStepView& view, std::int32_t train) {
    if (incident_blocked(view, train)) return;
    record_step(view.step_counters, "train_crash");
    view.write(T::incident_guard, train, 0);
    view.write(T::broken, train, 0);
    view.write(T::crashed, train, 1);
    // The wreck is cleared after 30 to 45 days.
    view.write(T::repair_time, train, repair_at(view, 43200, GameRng::step(view.seed_word) & 15));
    mark_disturbed(view, train);
    incident_goodwill_loss(view, train, K::goodwill_loss_crash);
    const std::int32_t company = view.read(T::company, train);
    if (!is_player_company(view, company)) return;
    // This reset is done only for the player's company, since other companies have already
    // returned above.
    if (view.read(T::word_171, train) != 0) {
        view.write(T::word_171, train, 0);
        view.write(
            T::train_flags, train,
            static_cast<std::uint8_t>(view.read(T::train_flags, train) & ~FLAG_CRASH_CLEARED));
    }
    view.raise_notice(train_notice(view, NOTICE_CRASH, train, company));
}

void train_theft(TrainStepView& view, std::int32_t train) {
    if (incident_blocked(view, train)) return;
    bool taken = false;
    for_each_train_car(view, train, [&](std::int32_t car) {
        const std::int32_t lot = view.read(CarRecord::lot, car);
        const std::uint8_t cargo =
            car_type_row(view_image(view), view.read(CarRecord::car_type, car),
                         view.map.record_faults)
                .get(CarTypeRow::cargo);
        // Returning here only skips this car; the walk goes on to the next one.
        if (lot == 0 || cargo > 1) return;
        // The lot is unlinked while its number is still at hand; clearing the car's field
        // afterwards keeps the car from pointing at it.
        station_unlink_lot(view, lot);
        view.write(CarRecord::lot, car, 0);
        taken = true;
    });
    // Nothing but the cars has been touched so far and no draw taken, so a theft without loot can
    // simply stop here.
    if (!taken) return;
    record_step(view.step_counters, "train_theft");
    view.write(T::speed, train, 0);
    // The hold counts as an incident in incident_blocked, so the train cannot be struck again
    // while it is set.
    view.write(T::incident_guard, train, 1);
    // Held for 30 to 60 days.
    view.write(T::repair_time, train, repair_at(view, 43200, GameRng::step(view.seed_word) % 31));
    view.write(T::incident_mark, train, INCIDENT_MARK);
    incident_goodwill_loss(view, train, K::goodwill_loss_minor);
    const std::vector<std::uint32_t> robbers = active_robber_entries(view.map, view.year);
    std::string name;
    if (!robbers.empty()) {
        // Picked before the player test, so the draws taken do not depend on whose train was
        // robbed. With no active robbers there is no draw and the name stays empty.
        const auto pick =
            rng_range(view.seed_word, 0, static_cast<std::int32_t>(robbers.size()) - 1);
        name = view.robber_name(robbers[static_cast<std::size_t>(pick)]);
    }
    const std::int32_t company = view.read(T::company, train);
    if (!is_player_company(view, company)) return;
    Notice n = train_notice(view, NOTICE_ROBBERY, train, company);
    notice_put_text(n, TrainIncidentNotice::robber, name);
    view.raise_notice(n);
}

void thieves_arrested(TrainStepView& view, std::int16_t level_third, bool named,
                      std::uint32_t index) {
    record_step(view.step_counters, "thieves_arrested");
    std::string name;
    const std::vector<std::uint32_t> robbers = active_robber_entries(view.map, view.year);
    auto state = state_block(view.map);
    // The index counts within the active list, not the robber table: with active entries 4 and 9,
    // index 1 means entry 9. An index past the list is treated as an unnamed arrest, and the
    // robbery level still changes.
    if (named && index < robbers.size()) {
        const auto status = StateBlock::robber_kind[robbers[index]];
        state.set(status, static_cast<std::uint8_t>(state.get(status) | 1));
        name = view.robber_name(robbers[index]);
    }
    message_serial_next(view.map, view.crt_rng);
    state.set(StateBlock::robbery_level_now, level_third);
    Notice n = notice_of_kind(NOTICE_ROBBERS_CAPTURED);
    notice_put_text(n, CaptureNotice::robber, name);
    view.raise_notice(n);
}

std::int16_t incident_goodwill_loss(TrainStepView& view, std::int32_t train,
                                    formats::Field<TrainConstants, double> loss) {
    const std::int32_t company = view.read(T::company, train);
    const std::int32_t head = view.read(T::head_car, train);
    std::size_t territory = TERRITORY_OFF_MAP;
    // The order of the tests matters: the head car's record must be found before its fields are
    // read.
    if (view.read(T::active, train) != 0 && head >= 1 && find_record<CarRecord>(view.map, head) &&
        view.read(CarRecord::marks_tile, head) != 0)
        territory = view.tile_byte(view.read(CarRecord::tile_x, head),
                                   view.read(CarRecord::tile_y, head), 9);
    const double trains =
        company > 0 ? static_cast<double>(view.read(C::train_count, company)) : 0.0;
    const auto k = train_constants(view_image(view), view.map.record_faults);
    // The divisor contains the train count raised to a power taken from the constants, which
    // spreads the loss for larger companies.
    const double amount =
        k.get(loss) / (deterministic_pow(trains, k.get(K::goodwill_train_exponent)) +
                       k.get(K::goodwill_power_offset));
    const std::int32_t goodwill =
        to_i32(static_cast<double>(view.read(C::goodwill, company)) - amount);
    // Overall goodwill stops at 0, while territory goodwill may go negative: with 300 in both and
    // a loss of 400 they become 0 and -100.
    view.write(C::goodwill, company, std::max(goodwill, 0));
    // A territory past the company's blocks has no goodwill of its own.
    if (territory >= C::territory_blocks) return 0;
    const auto field = C::territory_goodwill[territory];
    const auto w =
        static_cast<std::int16_t>(to_i32(static_cast<double>(view.read(field, company)) - amount));
    const std::int16_t stored = w < GOODWILL_LOWEST_KEPT ? GOODWILL_FLOOR : w;
    view.write(field, company, stored);
    return stored;
}

std::int32_t company_train_number(const TrainStepView& view, std::int32_t company,
                                  std::int32_t train) {
    std::int32_t n = 1;
    for (const std::uint64_t id : pool_ids(view.map.pool(T::pool))) {
        // The loop stops before counting the train itself, which the starting 1 stands for. With
        // trains 5, 7 and 9 in that order and 7 owned by another company, train 9 gets number 2. A
        // train not in the pool gets one more than the company's count.
        if (static_cast<std::int32_t>(id) == train) break;
        if (view.read(T::company, static_cast<std::int32_t>(id)) == company) ++n;
    }
    return n;
}

// The first human found settles the answer, even when a later human chairs the company; with no
// human at all the result is false.
bool is_player_company(const TrainStepView& view, std::int32_t company) {
    for (const std::uint64_t id : pool_ids(view.map.pool(PersonRecord::pool))) {
        const auto p = find_record<PersonRecord>(view.map, id);
        if (p && p->get(PersonRecord::human) != 0)
            return p->get(PersonRecord::chaired_company) == company;
    }
    return false;
}

}  // namespace kelbo::sim
