// A train settled at its stop: the lots that leave it are delivered and
// paid, the station fees charged and credited, the leg's net shared with
// the track owners, the dwell set and the leg counted; and the cargo work
// that holds a train at a territory border first.

#include <gtest/gtest.h>

#include <bit>

#include "sim/cargo/link_create.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/motion.hpp"
#include "sim/trainstep/stops/delivery.hpp"
#include "sim/trainstep/stops/settlement.hpp"
#include "train_fixture.hpp"

namespace kelbo::sim {
namespace {

using B = IndustryRecord;
using C = CompanyRecord;
using L = LotRecord;
using S = StationRecord;
using T = TrainRecord;
using St = formats::StateBlock;

constexpr std::uint8_t SETTLE_ENGINE_CAR = 1, GOODS_CAR = 2;
constexpr std::uint8_t SETTLE_GOODS = 5;
constexpr std::int32_t NOW = 1850 * 483840;
constexpr std::int32_t LEG = 1000;
// Every factor 1, the stations 30 tiles apart and no time on the way: a
// lot of goods pays its base rate.
constexpr std::int32_t PAID = 10000;
// A speed of one runs 1/128 of a 64th of a tile a minute, so the leg's nine
// tiles (ten entered, the first at its start) in LEG minutes are a speed of
// 9 × 64 × 128 / 1000 = 73.728.
constexpr double DISTANCE_PER_SPEED_MINUTE = 1.0 / 128;
constexpr std::int32_t LEG_SPEED = 73;

// A human company's train of an engine and goods cars, each with a lot
// loaded at station a, standing at its second stop, station b; the leg ran
// ten tiles, all on its own track, in LEG minutes.
struct SettleFixture : testing::TrainFixture {
    std::int32_t co = 0, train_id = 0, a = 0, b = 0;
    std::vector<std::int32_t> goods;

    explicit SettleFixture(int loaded_cars, bool human = true) {
        auto& m = sim.map;
        m.pool(formats::MapPool::Pool58).record_size = 14;
        m.pool(TerritoryRecord::pool).record_size = TerritoryRecord::size;
        m.pool(PlaceRecord::pool).record_size = PlaceRecord::size;
        m.trailer.assign(formats::TrailerBlock::size, 0);
        car_type(SETTLE_ENGINE_CAR, formats::NO_CARGO);
        car_type(GOODS_CAR, SETTLE_GOODS);
        const auto one = std::bit_cast<std::uint32_t>(1.0f);
        tables->params_5504bc.fill(one);
        tables->params_550524.fill(one);
        tables->params_55050c.fill(one);
        tables->params_550448.fill(one);
        tables->params_55041c.fill(one);
        tables->cargo_types[SETTLE_GOODS].base_rate = PAID;
        tables->cargo_types[SETTLE_GOODS].rate_days = 20;
        tables->cargo_types[SETTLE_GOODS].lifetime = 20 * 1440;
        sim.industry_inputs.resize(3);
        set_f64(TrainConstants::distance_per_speed_minute.at, DISTANCE_PER_SPEED_MINUTE);
        finish();
        for (int t = 0; t < 3; ++t)
            add(PoolKind::Territory);
        a = station(0, 1);
        b = station(30, 2);
        co = company(human);
        find_record_mut<C>(m, co)->set(C::revenue_factor, 1.0f);
        find_record_mut<C>(m, co)->set(C::active, 1);
        std::vector<std::uint8_t> types{SETTLE_ENGINE_CAR};
        types.insert(types.end(), static_cast<std::size_t>(loaded_cars), GOODS_CAR);
        train_id = train(co, types);
        auto t = *find_record_mut<T>(m, train_id);
        t.set(T::cars, 2);
        t.set(T::current_stop, 1);
        t.set(T::last_station, static_cast<std::uint16_t>(a));
        t.set(T::wait_base, NOW);
        t.set(T::leg_start, NOW - LEG);
        t.set(T::round_start, NOW - 2 * LEG);
        t.set(T::entered_tiles, 10);
        t.set(T::trip_steps_own, 10);
        formats::Bytes stops(2 * TrainStop::size, 0);
        stops[TrainStop::station.at] = static_cast<std::uint8_t>(a);
        stops[TrainStop::size + TrainStop::station.at] = static_cast<std::uint8_t>(b);
        m.train_extras.push_back({.cars = stops, .route = {}, .train_id = std::uint64_t(train_id)});
        const std::vector<std::int32_t> all = cars(train_id);
        goods.assign(all.begin() + 1, all.end());
        for (const std::int32_t car : goods)
            load(car, 0);
    }
    std::int32_t station(std::int32_t x, std::int32_t territory) {
        const std::int32_t s = add(PoolKind::Station);
        auto r = *find_record_mut<S>(sim.map, s);
        r.set(S::station_id, s);
        r.set(S::station_x, x);
        r.set(S::territory, territory);
        return s;
    }
    // A lot of goods loaded at station a into the car, made at `origin`.
    std::int32_t load(std::int32_t car, std::int32_t origin) {
        const std::int32_t lot = add(PoolKind::Lot);
        auto l = *find_record_mut<L>(sim.map, lot);
        l.set(L::cargo, SETTLE_GOODS);
        l.set(L::origin, static_cast<std::uint16_t>(origin));
        l.set(L::pickup_station, static_cast<std::uint16_t>(a));
        l.set(L::carrier_car, static_cast<std::uint16_t>(car));
        l.set(L::created, NOW);
        l.set(L::loaded_at, NOW);
        find_record_mut<CarRecord>(sim.map, car)->set(CarRecord::lot, lot);
        return lot;
    }
    TrainStepView view(std::uint64_t fix_bits = 0) {
        auto v = open(NOW);
        v.fix_bits = fix_bits;
        return v;
    }
    formats::RecordView<C> company_rec(std::int32_t id) { return *find_record<C>(sim.map, id); }
    double ledger(std::int32_t id, std::size_t k) { return company_rec(id).get(C::ledger_year[k]); }
    // Every change of the cash is a ledger post.
    void expect_cash_is_ledger(std::int32_t id) {
        double sum = 0;
        for (std::size_t k = 0; k < C::ledger_categories; ++k)
            sum += ledger(id, k);
        EXPECT_EQ(company_rec(id).get(C::balance[C::cash_account]), sum);
    }
    std::int32_t train_get(Field<T, std::int32_t> f) {
        return find_record<T>(sim.map, train_id)->get(f);
    }
};

TEST(Settlement, FeesByOwnerAndTheTwoFixes) {
    // Three lots at the company's own station b from the unowned station a:
    // 2000 a lot and station. The station's own revenue share is fixed off.
    struct Case {
        std::uint64_t fix;
        double credit, fees;
    };
    const Case cases[] = {
        {0, 6000, 6000},
        {FIX_STATION_FEE_OWN_STATION, 0, 6000},
        {FIX_STATION_FEE_UNOWNED, 6000, 0},
    };
    for (const Case& c : cases) {
        SettleFixture f(3);
        find_record_mut<S>(f.sim.map, f.b)->set(S::owner, f.co);
        auto v = f.view(c.fix | FIX_STATION_REVENUE_EFFECT);
        station_drop_lot(v, f.train_id);
        v.close(f.sim);
        EXPECT_EQ(f.ledger(f.co, 2), c.credit) << c.fix;
        // The whole net is the train's own: goods are revenue of class 2.
        EXPECT_EQ(f.ledger(f.co, 1), 3 * PAID - c.fees) << c.fix;
        EXPECT_EQ(f.ledger(f.co, 0), 0);
        f.expect_cash_is_ledger(f.co);
        for (const std::int32_t car : f.goods)
            EXPECT_EQ(find_record<CarRecord>(f.sim.map, car)->get(CarRecord::lot), 0);
        EXPECT_TRUE(f.sim.map.pool(L::pool).records.empty());
        EXPECT_EQ(find_record<T>(f.sim.map, f.train_id)->get(T::state), STATE_CONSIST_DUE);
        // A day and a half per lot and one more.
        EXPECT_EQ(f.train_get(T::wait_timer), NOW + 4 * 2880);
        // The player hears of it, with the leg's speed, a record over the
        // company's 0 + 5, which it now holds.
        ASSERT_EQ(f.sim.notices.size(), 1u);
        const Notice& n = f.sim.notices[0];
        auto word = [&](std::size_t at) { return *formats::load_le<std::int32_t>(n.bytes, at); };
        EXPECT_EQ(n.bytes[0], NOTICE_ARRIVAL);
        EXPECT_EQ(n.bytes[1], 1);
        EXPECT_EQ(word(12), f.a);
        EXPECT_EQ(word(16), f.b);
        EXPECT_EQ(word(20), 3 * PAID - c.fees);
        EXPECT_EQ(word(24), LEG_SPEED);
        EXPECT_EQ(f.company_rec(f.co).get(C::speed_record), LEG_SPEED);
        EXPECT_EQ(find_record<T>(f.sim.map, f.train_id)->get(T::last_station), f.b);
    }
}

TEST(Settlement, CountsTheLegInTheStatistics) {
    SettleFixture f(3);
    auto v = f.view();
    station_drop_lot(v, f.train_id);
    v.close(f.sim);
    const auto c = f.company_rec(f.co);
    EXPECT_EQ(c.get(C::loads_this_year), 3u);
    EXPECT_EQ(c.get(C::loads_lifetime), 3u);
    // Lot distance: 10 tiles × 3 lots × 10, and that times the speed.
    EXPECT_EQ(c.get(C::speed_count_this_year), 300);
    EXPECT_EQ(c.get(C::speed_sum_lifetime), 300 * LEG_SPEED);
    EXPECT_EQ(c.get(C::territory_loads_this_year[2]), 3);
    EXPECT_EQ(c.get(C::territory_loads_from(2, 1)), 3);
    EXPECT_EQ(c.get(C::territory_loads_out_lifetime[1]), 3);
    EXPECT_EQ(c.get(C::territory_loads_out_to(1, 2)), 3);
    EXPECT_EQ(c.get(C::cargo_to_this_year(2, SETTLE_GOODS)), 3);
    EXPECT_EQ(c.get(C::cargo_from_lifetime(1, SETTLE_GOODS)), 3);
    EXPECT_EQ(find_record<TerritoryRecord>(f.sim.map, 2)->get(TerritoryRecord::loads_to_lifetime),
              3u);
    const auto state = state_block(f.sim.map);
    EXPECT_EQ(state.get(St::loads_this_year), 3u);
    EXPECT_EQ(state.get(St::load_distance_lifetime), 300u);
    EXPECT_EQ(state.get(St::load_distance_speed_this_year), 300u * LEG_SPEED);
    EXPECT_EQ(state.get(St::lot_deliveries), 3);
    // The stations' own counts and money.
    EXPECT_EQ(find_record<S>(f.sim.map, f.a)->get(S::lots_shipped), 3);
    EXPECT_EQ(find_record<S>(f.sim.map, f.b)->get(S::lots_received), 3);
    EXPECT_EQ(find_record<S>(f.sim.map, f.a)->get(S::revenue_shipped), 3 * PAID);
    // Unowned: its factor 1 is added to each delivery's share and credited
    // to nobody.
    EXPECT_EQ(find_record<S>(f.sim.map, f.b)->get(S::revenue_received), 3 * PAID + 3);
}

TEST(Settlement, TrackOwnersTakeTheirPartsOfTheNet) {
    struct Case {
        std::int16_t entered, own, theirs;
        bool active;
        double owner_gets, train_gets;
    };
    // One lot: gross 10000, fees 4000 (both stations unowned), net 6000.
    const Case cases[] = {
        {10, 6, 4, true, 6000.0 * static_cast<double>(0.4f), 3600},
        {10, 6, 4, false, 0, 3600},
        // A leg that entered no tile has no parts: nobody is paid, and the
        // train's share of nothing is 0.
        {0, 0, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SettleFixture f(1);
        const std::int32_t other = f.company(false);
        find_record_mut<C>(f.sim.map, other)->set(C::active, c.active ? 1 : 0);
        auto t = *find_record_mut<T>(f.sim.map, f.train_id);
        t.set(T::entered_tiles, c.entered);
        t.set(T::trip_steps_own, c.own);
        t.set(T::trip_owner_count, 1);
        t.set(T::trip_owner[0], static_cast<std::uint16_t>(other));
        t.set(T::trip_owner_steps[0], c.theirs);
        auto v = f.view();
        station_drop_lot(v, f.train_id);
        v.close(f.sim);
        EXPECT_EQ(f.ledger(other, 4), c.owner_gets) << c.entered << c.active;
        EXPECT_EQ(f.ledger(f.co, 1), c.train_gets);
        f.expect_cash_is_ledger(f.co);
        f.expect_cash_is_ledger(other);
    }
}

TEST(Settlement, AWaypointOnlyEndsTheWaitAndNothingDeliveredStillCounts) {
    {
        SettleFixture f(1);
        f.sim.map.train_extras[0].cars[TrainStop::size + TrainStop::flags.at] =
            TrainStop::flag_waypoint;
        find_record_mut<T>(f.sim.map, f.train_id)->set(T::speed, 77);
        auto v = f.view();
        station_drop_lot(v, f.train_id);
        v.close(f.sim);
        EXPECT_EQ(find_record<T>(f.sim.map, f.train_id)->get(T::state), STATE_CONSIST_DUE);
        EXPECT_EQ(f.train_get(T::wait_timer), NOW);
        EXPECT_EQ(f.train_get(T::speed), 77);
        EXPECT_NE(find_record<CarRecord>(f.sim.map, f.goods[0])->get(CarRecord::lot), 0);
        EXPECT_TRUE(f.sim.notices.empty());
    }
    {
        // A computer company's train with nothing to deliver: the plain
        // dwell, no fee, no notice, and its speed record rises silently.
        SettleFixture f(0, false);
        auto v = f.view();
        station_drop_lot(v, f.train_id);
        v.close(f.sim);
        EXPECT_EQ(f.train_get(T::wait_timer), NOW + 2880);
        EXPECT_EQ(f.ledger(f.co, 2), 0);
        EXPECT_EQ(f.train_get(T::speed), 0);
        EXPECT_TRUE(f.sim.notices.empty());
        EXPECT_EQ(f.company_rec(f.co).get(C::speed_record), LEG_SPEED);
        EXPECT_EQ(f.company_rec(f.co).get(C::loads_this_year), 0u);
    }
}

TEST(Delivery, ALinkedIndustryTakesTheLotIntoItsStock) {
    SettleFixture f(1);
    auto& m = f.sim.map;
    // Industry type 1 takes goods into its third stock; the lot came from
    // an industry of type 2, which makes goods in its output slot 1.
    f.sim.industry_inputs[1].input_cargo.fill(formats::NO_CARGO);
    f.sim.industry_inputs[1].input_cargo[2] = SETTLE_GOODS;
    f.sim.industry_inputs[2].slots[1].output_cargo = SETTLE_GOODS;
    const std::uint16_t taker = testing::add_building(m);
    find_record_mut<B>(m, taker)->set(B::industry_type, 1);
    const std::uint16_t maker = testing::add_building(m);
    find_record_mut<B>(m, maker)->set(B::industry_type, 2);
    ASSERT_TRUE(link_create(m, taker, f.b, 1));
    find_record_mut<S>(m, f.b)->set(S::slot_flag_b[SETTLE_GOODS], 1);
    const std::int32_t car = f.goods[0];
    const std::int32_t lot = find_record<CarRecord>(m, car)->get(CarRecord::lot);
    find_record_mut<L>(m, lot)->set(L::origin, maker);
    {
        auto v = f.view();
        // A probe names the taker and changes nothing.
        const DeliveryOutcome probe = car_deliver_lot(v, car, f.b, true);
        EXPECT_EQ(probe, (DeliveryOutcome{PAID, 1, taker}));
        EXPECT_EQ(v.read(CarRecord::lot, car), lot);
        EXPECT_EQ(v.read(B::stock[2], taker), 0.0f);
        const DeliveryOutcome done = car_deliver_lot(v, car, f.b, false);
        EXPECT_EQ(done, probe);
        v.close(f.sim);
    }
    EXPECT_EQ(find_record<B>(m, taker)->get(B::stock[2]), 1.0f);
    EXPECT_EQ(find_record<B>(m, taker)->get(B::lots_received), 1);
    EXPECT_EQ(find_record<B>(m, maker)->get(B::lots_delivered[1]), 1);
    EXPECT_EQ(find_record<CarRecord>(m, car)->get(CarRecord::lot), 0);
    EXPECT_FALSE(find_record<L>(m, lot));
    EXPECT_EQ(f.sim.step_counters.count("industry_receive_cargo"), 1u);
    // Delivering a car without a lot, or a lot that is gone, pays nothing.
    auto v = f.view();
    EXPECT_EQ(car_deliver_lot(v, car, f.b, false), DeliveryOutcome{});
    EXPECT_EQ(lot_deliver(v, f.b, lot, false), DeliveryOutcome{});
    v.close(f.sim);
}

TEST(Delivery, TheStationOwnersShareWithAndWithoutTheRevenueFix) {
    for (const bool fixed : {false, true}) {
        SettleFixture f(1);
        auto& m = f.sim.map;
        const std::int32_t owner = f.company(false);
        find_record_mut<S>(m, f.b)->set(S::owner, owner);
        // The owner's station-revenue factor is 1.3.
        find_record_mut<C>(m, owner)->set(C::modifiers[60], 30);
        auto v = f.view(fixed ? FIX_STATION_REVENUE_EFFECT : 0);
        const DeliveryOutcome out = car_deliver_lot(v, f.goods[0], f.b, false);
        v.close(f.sim);
        EXPECT_EQ(out.payment, PAID);
        EXPECT_EQ(f.ledger(owner, 2), fixed ? 0.0 : 1.0);
        EXPECT_EQ(find_record<S>(m, f.b)->get(S::revenue_received), PAID + (fixed ? 0 : 1));
    }
}

TEST(CargoWork, LotsCrossingIntoAnotherGroupHoldTheTrainAtTheBorder) {
    struct Case {
        std::int32_t improvements;
        bool no_border_wait;
        std::int32_t wait;
    };
    const Case cases[] = {
        {0x200, false, 2 * 5760},
        {0, false, 2 * 11520},
        {0x200, true, 0},
    };
    for (const Case& c : cases) {
        SettleFixture f(2);
        auto& m = f.sim.map;
        // Both lots come from an industry in territory 1; station b lies in
        // territory 2, another group.
        const std::uint16_t maker = testing::add_building(m);
        find_record_mut<B>(m, maker)->set(B::territory, 1);
        for (std::int32_t t = 1; t <= 2; ++t)
            find_record_mut<TerritoryRecord>(m, t)->set(TerritoryRecord::group,
                                                        static_cast<std::uint8_t>(t));
        for (const std::int32_t car : f.goods)
            find_record_mut<L>(m, find_record<CarRecord>(m, car)->get(CarRecord::lot))
                ->set(L::origin, maker);
        find_record_mut<S>(m, f.b)->set(S::improvements, c.improvements);
        m.header[formats::HeaderBlock::no_border_wait.at] = c.no_border_wait ? 1 : 0;
        find_record_mut<T>(m, f.train_id)->set(T::speed, 50);
        auto v = f.view();
        train_stop_cargo_work(v, f.train_id);
        v.close(f.sim);
        EXPECT_EQ(find_record<S>(m, f.b)->get(S::visited), 1);
        for (const std::int32_t car : f.goods)
            EXPECT_EQ(find_record<CarRecord>(m, car)->get(CarRecord::unload_mark), 1);
        EXPECT_EQ(f.train_get(T::speed), 0);
        const std::uint8_t state = find_record<T>(m, f.train_id)->get(T::state);
        if (c.wait == 0) {
            // Settled at once: the lots are gone.
            EXPECT_EQ(state, STATE_CONSIST_DUE);
            EXPECT_EQ(f.ledger(f.co, 1), 2 * PAID - 8000);
        } else {
            EXPECT_EQ(state, STATE_SETTLEMENT_DUE);
            EXPECT_EQ(f.train_get(T::wait_timer), NOW + c.wait);
            EXPECT_EQ(m.pool(L::pool).records.size(), 2u);
        }
    }
}

}  // namespace
}  // namespace kelbo::sim
