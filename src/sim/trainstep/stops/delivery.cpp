/*
 * Decides which cars give up their lots at a stop, how long the train waits for that, and what a
 * delivery pays and counts. The stop's cargo work tests the cars in order and prices the lots that
 * leave as a probe, only to learn the receiving industry. It then either settles at once through
 * station_drop_lot or stops the train with a timer and the settlement-due state. A real delivery
 * gathers its inputs from the lot, its carrier car and the station, prices them, updates the
 * counters, and then returns or frees the lot. Inputs are copied first because the lot's record
 * may be gone before the revenue is booked.
 */
#include "sim/trainstep/stops/delivery.hpp"

#include <algorithm>

#include "formats/exe/exe_tables.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/link_walk.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/payment.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/tick/clock.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/track/rules.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/cars.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/trainstep/motion.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/stops/receipt.hpp"
#include "sim/trainstep/stops/settlement.hpp"

namespace kelbo::sim {

namespace {

using B = IndustryRecord;
using L = LotRecord;
using S = StationRecord;
using T = TrainRecord;
using K = TrainConstants;

constexpr std::uint32_t CATEGORY_DELIVERY = 61;
constexpr std::uint32_t CATEGORY_CARGO_LOW = 62;
constexpr std::uint32_t CATEGORY_CARGO_HIGH = 241;
constexpr std::uint32_t CARGO_LOW_COUNT = 32;
constexpr std::uint32_t CATEGORY_STATION_REVENUE = 60;
constexpr std::uint32_t LEDGER_STATION_REVENUE = 2;
constexpr std::uint8_t INDUSTRY_TRADING_POST = 28;
constexpr std::int32_t BORDER_WAIT = 11520;
constexpr std::int32_t BORDER_WAIT_IMPROVED = 5760;
// The selling choice is a two-bit number in bits 4 and 5 of the stop's flags: flags 0x10 give 1
// and flags 0x20 give 2. The value 3 has no name here but is tested for in car_unloads_here.
constexpr std::uint8_t SELL_WANTED_ONLY = 1;
constexpr std::uint8_t SELL_ALWAYS = 2;
constexpr std::uint8_t SELL_SHIFT = 4;
constexpr std::uint8_t SELL_MASK = 3;
constexpr std::int32_t ECONOMY_STATES = 4;

std::uint32_t current_stop(const TrainStepView& view, std::int32_t train) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(view.read(T::current_stop, train)));
}

std::uint8_t stop_mode(const TrainStepView& view, std::int32_t train) {
    return view.stop_get(train, current_stop(view, train), TrainStop::flags);
}

// The station's slot of the cargo in a per-cargo run; 0 without a slot or
// a station.
template <typename V>
V station_slot(const TrainStepView& view, formats::FieldRow<StationRecord, V> row,
               std::int32_t station, std::uint32_t cargo) {
    const auto slot = cargo_slot(row, cargo);
    return slot ? view.read(*slot, station) : V{};
}

// A missing station wants nothing, so callers need not check that it exists first.
bool station_wants(const TrainStepView& view, std::int32_t station, std::uint32_t cargo) {
    return station_exists(view, station) && station_slot(view, S::slot_flag_b, station, cargo) != 0;
}

// Taken from the car's type and not from the lot aboard, so it has an answer for an empty car too.
std::uint8_t car_cargo(const TrainStepView& view, std::int32_t car) {
    return car_row(view, car).get(CarTypeRow::cargo);
}

// The group of a territory; 0 for none.
std::int32_t territory_group(const TrainStepView& view, std::int32_t territory) {
    if (territory <= 0) return 0;
    return view.read(TerritoryRecord::group, territory);
}

std::vector<LinkedIndustryEntry> linked_industries(const TrainStepView& view,
                                                   std::int32_t station) {
    std::vector<LinkedIndustryEntry> out;
    // One entry per link of the chain: a count beyond its end names no
    // industry, and an entry per count would let a damaged station's count
    // take all memory.
    for_each_station_link(view.map, station, [&](const RecordView<LinkRecord>& l) {
        LinkedIndustryEntry e;
        e.industry = l.get(LinkRecord::industry);
        // An industry of unknown type, or one that is missing, keeps the no-cargo mark in its
        // inputs instead of whatever the array held.
        e.inputs.fill(formats::NO_CARGO);
        if (const auto b = find_record<IndustryRecord>(view.map, e.industry)) {
            e.industry_type = b->get(B::industry_type);
            for (std::size_t j = 0; j < e.stock.size(); ++j)
                e.stock[j] = b->get(B::stock[j]);
        }
        if (e.industry_type < view.industry_inputs.size())
            e.inputs = view.industry_inputs[e.industry_type].input_cargo;
        out.push_back(e);
    });
    return out;
}

PaymentInput gather_payment(const TrainStepView& view, std::int32_t station, std::int32_t lot) {
    PaymentInput in;
    const auto& map = view.map;
    const std::uint8_t cargo = view.read(L::cargo, lot);
    in.cargo = cargo;
    if (view.tables && cargo < view.tables->cargo_types.size())
        in.row = view.tables->cargo_types[cargo];
    in.origin = view.read(L::origin, lot);
    in.pickup_station = view.read(L::pickup_station, lot);
    in.created = view.read(L::created, lot);
    in.loaded = view.read(L::loaded_at, lot);
    in.lot = static_cast<std::uint32_t>(lot);
    in.now = view.clock;
    in.year = static_cast<std::uint16_t>(static_cast<std::uint32_t>(view.clock) /
                                         static_cast<std::uint32_t>(MINUTES_PER_YEAR));

    // The train, and through it the paying company, is found by way of the lot's carrier car. The
    // inputs therefore have to be gathered before the lot is returned or freed, as returning it
    // clears that car.
    const std::int32_t train = view.read(CarRecord::train, view.read(L::carrier_car, lot));
    const std::int32_t company = view.read(T::company, train);
    in.train_flags = view.read(T::train_flags, train);
    in.human = company_is_human(map, company) ? 1 : 0;

    const std::int32_t territory = view.read(S::territory, station);
    in.industries = linked_industries(view, station);
    const std::int32_t pickup = in.pickup_station;
    in.pickup_id = view.read(S::station_id, pickup);
    in.pickup_x = view.read(S::station_x, pickup);
    in.pickup_y = view.read(S::station_y, pickup);
    in.pickup_improvements = view.read(S::improvements, pickup);
    in.delivery_id = view.read(S::station_id, station);
    in.delivery_x = view.read(S::station_x, station);
    in.delivery_y = view.read(S::station_y, station);

    const auto state = state_block(map);
    const std::int32_t economy = state.get(formats::StateBlock::economy_state);
    // Clamped to 0..4 before the cast, because a negative state would turn into a huge unsigned
    // number.
    in.economy = static_cast<std::uint64_t>(std::clamp(economy, 0, ECONOMY_STATES));
    in.level = state.get(formats::StateBlock::industry_trade_mode);
    const auto trailer = trailer_block(map);
    // A trailer too short for these fields leaves both levels at the defaults of the input.
    if (formats::TrailerBlock::computer_revenue_level.fits(map.trailer.size())) {
        in.player_level = trailer.get(formats::TrailerBlock::player_revenue_level);
        in.computer_level = trailer.get(formats::TrailerBlock::computer_revenue_level);
    }
    // An absent company has no factors, so its lot earns nothing.
    if (const auto c = find_record<CompanyRecord>(map, company)) {
        in.ai_weight = c->get(CompanyRecord::ai_factor);
        in.revenue_factor = c->get(CompanyRecord::revenue_factor);
        in.cm61 = cost_multiplier(map, CATEGORY_DELIVERY, company, 0, territory);
        if (cargo < formats::CARGO_COUNT) {
            // Cargo categories lie in two separate runs, split at cargo 32: cargo 31 gives 62 + 31
            // = 93, while cargo 32 gives 241 + 32 = 273. The cargo index is added whole in both,
            // so the second run starts at 273 and not at 241.
            const std::uint32_t category =
                cargo < CARGO_LOW_COUNT ? CATEGORY_CARGO_LOW + cargo : CATEGORY_CARGO_HIGH + cargo;
            in.cm_cargo = cost_multiplier(map, category, company, 0, territory);
        }
    }
    in.demand_level = station_slot(view, S::demand_level, station, cargo);
    in.demand_flag = station_wants(view, station, cargo) ? 1 : 0;
    return in;
}

// The station's own share of a passenger delivery, scaled by its owner's
// station-revenue factor (added to it without the ruleset's fix).
std::int32_t station_revenue(const TrainStepView& view, std::int32_t station, std::uint8_t cargo,
                             std::int32_t payment) {
    std::int32_t bonus = 0;
    const bool there = station_exists(view, station);
    if (cargo == 0 && there) {
        const auto k = train_constants(view_image(view), view.map.record_faults);
        const auto p = static_cast<double>(payment);
        const std::int32_t bits = view.read(S::improvements, station);
        // The running bonus is turned back into an integer after each addition, so adding up the
        // factors first and multiplying once could give a slightly different share.
        auto add = [&](formats::Field<TrainConstants, double> f) {
            bonus = to_i32(static_cast<double>(bonus) + p * k.get(f));
        };
        // Improvements a and b exclude each other with a winning, and so do c and d with c
        // winning; e adds on top of either. A station with a, b and e gets the share of a plus
        // that of e.
        if (bits & S::improvement_bonus_a)
            bonus = to_i32(p * k.get(K::station_bonus_c));
        else if (bits & S::improvement_bonus_b)
            bonus = to_i32(p * k.get(K::dwell_multiplier_floor));
        if (bits & S::improvement_bonus_c)
            add(K::station_bonus_a);
        else if (bits & S::improvement_bonus_d)
            add(K::station_bonus_c);
        if (bits & S::improvement_bonus_e) add(K::station_bonus_b);
    }
    const std::int32_t owner = there ? view.read(S::owner, station) : 0;
    const std::int32_t territory = there ? view.read(S::territory, station) : 0;
    const auto f = static_cast<double>(
        cost_multiplier(view.map, CATEGORY_STATION_REVENUE, owner, 0, territory));
    // With a bonus of 100 and a factor of 2 the first form gives 200 and the second 102. With no
    // bonus, as for any cargo but 0, the first gives 0 and the second the factor itself, so the
    // share can then be non-zero.
    if (view.fix_bits & FIX_STATION_REVENUE_EFFECT) return to_i32(static_cast<double>(bonus) * f);
    return to_i32(static_cast<double>(bonus) + f);
}

// Adds to one counter and quietly skips id 0, a missing record, or a record that lacks the field.
// The sum is made unsigned and then narrowed, so a full counter wraps: a 16-bit 32767 becomes
// -32768.
template <typename Layout, typename V>
void add_if_there(TrainStepView& view, formats::Field<Layout, V> f, std::int32_t id, V delta) {
    if (id == 0) return;
    if (auto r = find_record_mut<Layout>(view.map, id); r && r->has(f))
        r->set(f, static_cast<V>(static_cast<std::uint32_t>(r->get(f)) +
                                 static_cast<std::uint32_t>(delta)));
}

// The station, town and game counters of one delivered lot.
void count_delivery(TrainStepView& view, const PaymentInput& in, const PaymentResult& r,
                    std::int32_t station) {
    // The origin industry gets credit only for a lot that was accepted with a non-zero base and
    // whose cargo is still one of its type's outputs.
    if (r.accepted != 0 && r.base != 0 && in.origin != 0) {
        const int k = industry_output_slot(view, in.origin, static_cast<std::uint8_t>(in.cargo));
        if (k >= 0)
            add_if_there(view, B::lots_delivered[static_cast<std::size_t>(k)], in.origin,
                         std::uint8_t{1});
    }
    // A pickup station removed while the lot travelled keeps no counts.
    const std::int32_t pickup = in.pickup_station;
    // Shipped and received go up together, so a lot without a pickup station counts at neither
    // end.
    if (pickup != 0) {
        add_if_there(view, S::lots_shipped, pickup, std::int16_t{1});
        add_if_there(view, S::lots_received, station, std::int16_t{1});
    }
    add_if_there(view, PlaceRecord::lots_shipped, view.read(S::place, pickup), std::uint16_t{1});
    add_if_there(view, PlaceRecord::lots_delivered, view.read(S::place, station), std::uint16_t{1});
    auto state = state_block(view.map);
    state.set(formats::StateBlock::lot_deliveries,
              static_cast<std::int32_t>(
                  static_cast<std::uint32_t>(state.get(formats::StateBlock::lot_deliveries)) + 1u));
}

}  // namespace

bool station_exists(const TrainStepView& view, std::int32_t station) {
    return station != 0 && find_record<StationRecord>(view.map, station).has_value();
}

DeliveryOutcome lot_deliver(TrainStepView& view, std::int32_t station, std::int32_t lot,
                            bool probe) {
    // A probe of a missing lot stays silent; only a real delivery notes it. Both return an empty
    // outcome.
    if (lot < 1 || !find_record<LotRecord>(view.map, lot)) {
        if (!probe) view.note_missing(PoolKind::Lot, lot);
        return {};
    }
    const PaymentFactors factors = view.tables ? payment_factors(*view.tables) : PaymentFactors{};
    PaymentInput in = gather_payment(view, station, lot);
    PaymentResult r = cargo_delivery_payment(in, factors);
    // The first pricing finds the receiving industry. Handing it the cargo can change the
    // station's demand, so the demand level is read again and the lot priced a second time. The
    // other inputs, including the industries' stocks, stay as they were gathered before the
    // receipt.
    if (!probe && r.industry != 0) {
        industry_receive_cargo(view, r.industry, static_cast<std::uint32_t>(in.cargo));
        in.demand_level = station_slot(view, S::demand_level, station, in.cargo);
        r = cargo_delivery_payment(in, factors);
    }
    // A probe leaves before the first write to the map, which lets the stop's cargo work ask about
    // a lot that may only be delivered later.
    if (probe) return {r.payment, r.transit, r.industry};

    const auto cargo = static_cast<std::uint8_t>(in.cargo);
    if (cargo == formats::CARGO_17 && view.option_34545 != 0 && station_exists(view, station))
        view.write(S::cargo17_delivered, station, 1);
    count_delivery(view, in, r, station);
    // A lot brought back to the station it was taken from returns to its origin if it is young
    // enough; any other is freed. From here on only the copied inputs and the result may be used,
    // not the lot's record.
    if (static_cast<std::int32_t>(in.pickup_station) == view.read(S::station_id, station))
        lot_back_to_industry(view, lot);
    else
        station_unlink_lot(view, lot);

    const std::int32_t share = station_revenue(view, station, cargo, r.payment);
    if (station_exists(view, station)) {
        // The receiving station books the payment plus its own share, while the pickup station
        // below books the payment alone. For a payment of 1000 and a share of 50 that is 1050 and
        // 1000.
        add_if_there(view, S::revenue_received, station,
                     static_cast<std::int32_t>(static_cast<std::uint32_t>(r.payment) +
                                               static_cast<std::uint32_t>(share)));
        if (const auto slot = cargo_slot(S::delivered, cargo)) {
            const auto k = train_constants(view_image(view), view.map.record_faults);
            view.write(*slot, station, view.read(*slot, station) + k.get(K::delivered_unit));
        }
    }
    add_if_there(view, S::revenue_shipped, static_cast<std::int32_t>(in.pickup_station), r.payment);
    const std::int32_t owner = view.read(S::owner, station);
    // Only the station's share is posted to a ledger here. The payment itself is handed back in
    // the outcome, and posting it is up to the caller.
    if (owner != 0 && share != 0)
        company_ledger_add(view, owner, LEDGER_STATION_REVENUE, static_cast<double>(share));
    return {r.payment, r.transit, r.industry};
}

DeliveryOutcome car_deliver_lot(TrainStepView& view, std::int32_t car, std::int32_t station,
                                bool probe) {
    const std::int32_t lot = view.read(CarRecord::lot, car);
    if (car < 1 || lot == 0) return {};
    const DeliveryOutcome out = lot_deliver(view, station, lot, probe);
    // Needed even though the lot has been dealt with: returning a lot to its industry clears the
    // lot's carrier car but not the car's own reference to the lot.
    if (!probe) view.write(CarRecord::lot, car, 0);
    return out;
}

// True only under the wanted-only setting, for a loaded car whose cargo the station does not ask
// for. It is not the opposite of car_unloads_here: at a waypoint both are false.
bool car_keeps_lot(const TrainStepView& view, std::int32_t train, std::int32_t index) {
    const std::uint8_t mode = stop_mode(view, train);
    if (view.option_34558 != 0 || (mode & TrainStop::flag_waypoint)) return false;
    const std::int32_t car = train_cargo_car(view, train, index);
    if (car == 0) return false;
    if (((mode >> SELL_SHIFT) & SELL_MASK) != SELL_WANTED_ONLY ||
        !find_record<CarRecord>(view.map, car) || view.read(CarRecord::lot, car) == 0)
        return false;
    const std::int32_t st = view.stop_get(train, current_stop(view, train), TrainStop::station);
    // With no station to ask for the cargo, a wanted-only car holds on to its lot.
    if (!station_exists(view, st)) return true;
    return station_slot(view, S::slot_flag_b, st, car_cargo(view, car)) == 0;
}

bool car_unloads_here(const TrainStepView& view, std::int32_t train, std::int32_t index) {
    const std::uint8_t mode = stop_mode(view, train);
    if (view.option_34558 != 0 || (mode & TrainStop::flag_waypoint)) return false;
    const std::uint8_t sell = (mode >> SELL_SHIFT) & SELL_MASK;
    if (sell == SELL_WANTED_ONLY && car_keeps_lot(view, train, index)) return false;
    if (train < 1) return true;
    const std::uint32_t stops = view.read(T::cars, train);
    const std::int32_t car = train_cargo_car(view, train, index);
    // An empty or missing car answers true, so a caller has to check for a lot itself, as the
    // stop's cargo work does. A zero count must also leave here, because it is the divisor in the
    // search below.
    if (stops == 0 || car == 0 || !find_record<CarRecord>(view.map, car) ||
        view.read(CarRecord::lot, car) == 0)
        return true;
    const std::uint8_t cargo = car_cargo(view, car);
    const std::uint32_t s = current_stop(view, train);
    if (station_wants(view, view.stop_get(train, s, TrainStop::station), cargo)) return true;

    // Whether a later stop (not the lot's own pickup station) asks for it.
    const std::int32_t pickup = view.read(L::pickup_station, view.read(CarRecord::lot, car));
    bool later = false;
    // Starts at the next stop, wraps round and ends on coming back to the current one: with 4
    // stops and the train at 2 it tries 3, 0 and 1, ending early at the first that wants the
    // cargo.
    for (std::uint32_t j = (s + 1) % stops; j != s % stops && !later; j = (j + 1) % stops) {
        const std::int32_t st = view.stop_get(train, j, TrainStop::station);
        later = st != 0 &&
                !(view.stop_get(train, j, TrainStop::flags) & TrainStop::flag_waypoint) &&
                station_wants(view, st, cargo) && st != pickup;
    }
    const bool fixed_lots = formats::HeaderBlock::no_lot_expiry.fits(view.map.header.size()) &&
                            header_block(view.map).get(formats::HeaderBlock::no_lot_expiry) != 0;
    if (sell == SELL_ALWAYS) return true;
    // Without fixed lots or setting 3, a lot that no later stop wants is unloaded here. What
    // remains is a lot worth carrying on, and the consist below decides how many cars may do so.
    if (!fixed_lots && sell != 3 && !later) return true;

    // The stop's consist keeps as many cars of the cargo as it names.
    std::uint32_t k = 0;
    // Counts the loaded cars of the same cargo ahead of this one. If the consist names 2 such
    // cars, the first two see counts of 0 and 1 and keep their lots, while the third sees 2 and
    // unloads.
    for (std::int32_t i = 0; i < index; ++i) {
        const std::int32_t other = train_cargo_car(view, train, i);
        if (car_cargo(view, other) == cargo && view.read(CarRecord::lot, other) != 0) ++k;
    }
    const std::uint32_t c = view.stop_consist_count(
        train, s, 0, view.stop_get(train, s, TrainStop::consist_slot_count), cargo);
    return k >= c;
}

void train_stop_cargo_work(TrainStepView& view, std::int32_t train) {
    record_step(view.step_counters, "train_stop_cargo_work");
    // The drawn value is not used, but the step moves the shared generator on, so leaving it out
    // would shift the draws that follow. It is taken before any early return, once per call.
    CrtRng::step(view.crt_rng);
    const std::int32_t station =
        view.stop_get(train, current_stop(view, train), TrainStop::station);
    if (station_exists(view, station)) view.write(S::visited, station, 1);
    if (train_cargo_cars(view, train) == 0) return station_drop_lot(view, train);

    const bool border_wait_off =
        formats::HeaderBlock::no_border_wait.fits(view.map.header.size()) &&
        header_block(view.map).get(formats::HeaderBlock::no_border_wait) != 0;
    const std::int32_t station_group = territory_group(view, view.read(S::territory, station));
    const std::int32_t per_car =
        station_exists(view, station) &&
                (view.read(S::improvements, station) & S::improvement_border)
            ? BORDER_WAIT_IMPROVED
            : BORDER_WAIT;
    std::int32_t wait = 0;
    for (std::int32_t i = 0; i < train_cargo_cars(view, train); ++i) {
        const std::int32_t car = train_cargo_car(view, train, i);
        // Set before the unloading test, so cargo cars that keep their lot or carry none are
        // marked as well.
        view.write(CarRecord::unload_mark, car, 1);
        if (!car_unloads_here(view, train, i) || view.read(CarRecord::lot, car) == 0) continue;
        // Asked as a probe, so the lot stays in the car while the wait is worked out; only the
        // receiving industry is of interest here.
        const std::int32_t w =
            lot_deliver(view, station, view.read(CarRecord::lot, car), true).industry;
        const std::int32_t lot = view.read(CarRecord::lot, car);
        const std::int32_t origin = view.read(L::origin, lot);
        if (lot == 0 || !find_record<LotRecord>(view.map, lot) || origin == 0 ||
            !find_record<IndustryRecord>(view.map, origin))
            continue;
        // A lot going to a trading post adds a wait even when border waits are switched off. Any
        // other lot adds one only if its origin's territory group differs from the station's and
        // the waits are on.
        bool adds;
        if (w != 0 && view.read(B::industry_type, w) == INDUSTRY_TRADING_POST) {
            adds = true;
        } else {
            const std::int32_t group = territory_group(view, view.read(B::territory, origin));
            adds = group != station_group && !border_wait_off;
        }
        // The wait grows with the number of cars that qualify: three of them add 3 * 11520 =
        // 34560, or 3 * 5760 = 17280 at a station with the border improvement.
        if (adds) wait += per_car;
    }
    // Nothing to wait for, so settlement happens within this same call. Otherwise the train is
    // brought to a halt and the timer is set to its wait base plus the total.
    if (wait == 0) return station_drop_lot(view, train);
    view.write(T::speed, train, 0);
    train_set_state(view, train, true, 0, STATE_SETTLEMENT_DUE);
    view.write(
        T::wait_timer, train,
        static_cast<std::int32_t>(static_cast<std::uint32_t>(view.read(T::wait_base, train)) +
                                  static_cast<std::uint32_t>(wait)));
}

}  // namespace kelbo::sim
