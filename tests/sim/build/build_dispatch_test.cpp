// The construction command runner: field checks, the pre-check codes, the
// result words of the kinds this dispatcher carries out, and a refused
// command leaving the Sim as it was.

#include <gtest/gtest.h>

#include "build_fixture.hpp"
#include "sim/build/dispatch.hpp"

namespace kelbo::sim {
namespace {

using testing::BuildWorld;
using C = CompanyRecord;

TEST(BuildDispatch, WithoutASimTheCallIsRefused) {
    World w;
    EXPECT_EQ(w.apply_build(BuildCommand{build_cmd::DeleteTrain{1}}), NO_SIM);
    EXPECT_EQ(NO_SIM, build_refused(CODE_NO_SUCH_OBJECT));
}

// Each row has a field out of range or an id that names nothing, and all get the same code. The
// cash of 1e9 keeps lack of money from being the reason.
TEST(BuildDispatch, FieldChecksRefuseBeforeAnythingIsRead) {
    BuildWorld w;
    const std::int32_t c = w.add_company(1e9);
    const BuildCommand refused[] = {
        BuildCommand{build_cmd::LayTrack{c, -1, 5, 7, 5, -1, -1, false, false, 1}},
        BuildCommand{build_cmd::LayTrack{c, 3, 5, 7, 50, -1, -1, false, false, 1}},
        BuildCommand{build_cmd::LayTrack{c, 3, 5, 7, 5, 8, -1, false, false, 1}},
        BuildCommand{build_cmd::LayTrack{c, 3, 5, 7, 5, -1, -2, false, false, 1}},
        BuildCommand{build_cmd::LayTrack{c, 3, 5, 7, 5, -1, -1, false, false, 4}},
        BuildCommand{build_cmd::LayTrack{0, 3, 5, 7, 5, -1, -1, false, false, 1}},
        BuildCommand{build_cmd::LayTrack{c + 1, 3, 5, 7, 5, -1, -1, false, false, 1}},
        BuildCommand{build_cmd::Bulldoze{c, 3, 3, 21}},
        BuildCommand{build_cmd::Build{c, 3, 3, 122, 0}},
        BuildCommand{build_cmd::BuyTrain{c, 0, 66, 0}},
        BuildCommand{build_cmd::DeleteTrain{0}},
        BuildCommand{build_cmd::DeleteTrain{-3}},
        BuildCommand{build_cmd::TrainMark{9}},
    };
    const formats::Map before = w.map();
    const StepCounters steps = w.sim().step_counters;
    for (const BuildCommand& cmd : refused) {
        EXPECT_EQ(w.world.apply_build(cmd), 0xB01u) << int{cmd.tag()};
        // Compared after each command, so a change is reported with the tag of the command that
        // made it.
        EXPECT_EQ(w.map(), before) << int{cmd.tag()};
    }
    EXPECT_EQ(w.sim().step_counters, steps);
    // With this map version even a LayTrack with none of the bad fields above is refused, under
    // the same code.
    w.map().version = formats::MAP_VERSION_233C;
    EXPECT_EQ(w.world.apply_build(
                  BuildCommand{build_cmd::LayTrack{c, 3, 5, 7, 5, -1, -1, false, false, 1}}),
              0xB01u);
}

// One command for each pre-check, set up so that the order of the checks shows too: the first one
// that fails decides the code.
TEST(BuildDispatch, PrecheckCodes) {
    test::DataImageBuilder d = testing::build_data();
    d.set_u8(formats::BUILDING_TABLE_VA + 340 * 4, 1);         // type 4 may not be built
    d.set_i32(formats::BUILDING_TABLE_VA - 9 + 340 * 6, 500);  // type 6 costs 500
    d.set_u8(0x535C39, 1);                                     // industry type 0 is for sale
    BuildWorld w(16, 12, d);
    const std::int32_t rich = w.add_company(1e9);
    // One short of the 500 that type 6 costs. Its command also aims off the map at (-5, -5), yet
    // the answer is 0xD01, so money is checked before placement.
    const std::int32_t poor = w.add_company(499.0);
    const std::int32_t exact = w.add_company(500.0);
    const std::int32_t broke = w.add_company(-1.0);
    // Its owner has -1 in cash, and that alone refuses an improvement with 0xD01.
    const std::int32_t station = w.add_station(2, 2, broke);
    const std::int32_t owned = w.add<IndustryRecord>();
    w.rec<IndustryRecord>(owned).set(IndustryRecord::owner, 2);
    // Trading is switched on and the industry type is for sale, which leaves the foreign owner as
    // the reason for 0xF01.
    state_block(w.map()).set(formats::StateBlock::industry_trade_mode, 2);
    state_block(w.map()).set(formats::StateBlock::industry_trade, 1);
    struct Case {
        BuildCommand cmd;
        std::uint64_t want;
    };
    const Case cases[] = {
        {BuildCommand{build_cmd::Build{rich, 3, 3, 4, 0}}, 0xE01},
        {BuildCommand{build_cmd::Build{poor, -5, -5, 6, 0}}, 0xD01},
        // Cash equal to the price passes; the type has no entrance: placement.
        {BuildCommand{build_cmd::Build{exact, 3, 3, 6, 0}}, 0x901},
        {BuildCommand{build_cmd::Improve{station, 0}}, 0xD01},
        {BuildCommand{build_cmd::Improve{0, 1}}, 0xB01},
        {BuildCommand{build_cmd::TradeIndustry{rich, owned, true}}, 0xF01},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w.world.apply_build(c.cmd), c.want) << int{c.cmd.tag()};
    // An improvement that would shrink the station.
    w.rec<StationRecord>(station).set(StationRecord::size_class, 2);
    // The owner still has negative cash, but the answer is 0xA01 and not 0xD01, so the size is
    // checked before the money.
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::Improve{station, 4}}), 0xA01u);
}

// The name field has 31 bytes and must hold a NUL, so at most 30 characters fit. Copying stops at
// the NUL, and the bytes behind it keep what they held.
TEST(BuildDispatch, SetCompanyInfoWritesTheNameUpToItsNul) {
    BuildWorld w;
    const std::int32_t c = w.add_company(0);
    // Reads the record afresh on each call, so every check sees the name as the last command left
    // it.
    auto name_of = [&] { return w.rec<CompanyRecord>(c).run(C::name); };
    Name31 full{};
    full.fill('A');
    // The field check, read-only, refuses what the command would.
    EXPECT_EQ(build_field_check(*w.world.sim, BuildCommand{build_cmd::SetCompanyInfo{c, full, 7}}),
              0x1001u);
    // The refusal covers the whole command: the logo is not set either, although 7 is accepted
    // below.
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::SetCompanyInfo{c, full, 7}}), 0x1001u);
    EXPECT_EQ(name_of()[0], 0);
    EXPECT_EQ(w.rec<CompanyRecord>(c).get(C::logo), 0);

    Name31 long_name = full;
    long_name[30] = 0;
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::SetCompanyInfo{c, long_name, 7}}), 0u);
    EXPECT_TRUE(std::equal(long_name.begin(), long_name.end(), name_of().begin()));
    EXPECT_EQ(w.rec<CompanyRecord>(c).get(C::logo), 7);

    // The NUL comes first and the B's after it, so one byte is written: position 0 becomes 0 and
    // position 1 still holds an A from the name before.
    Name31 empty{};
    empty.fill('B');
    empty[0] = 0;
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::SetCompanyInfo{c, empty, 1}}), 0u);
    EXPECT_EQ(name_of()[0], 0);
    EXPECT_EQ(name_of()[1], 'A');  // the old tail stays
    // The check returns no value when it has no objection, and otherwise the same word that
    // apply_build would give.
    EXPECT_EQ(build_field_check(*w.world.sim, BuildCommand{build_cmd::SetCompanyInfo{c, empty, 1}}),
              std::nullopt);
    EXPECT_EQ(
        build_field_check(*w.world.sim, BuildCommand{build_cmd::SetCompanyInfo{c + 9, empty, 1}}),
        0xB01u);
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::SetCompanyInfo{c + 9, empty, 1}}),
              0xB01u);
}

TEST(BuildDispatch, TrainMarkAndGotoStop) {
    BuildWorld w;
    w.world.clock = 123456;
    const std::int32_t t = w.add<TrainRecord>();
    // The field called cars holds the number of stops, so valid stop indexes here are 0 to 2.
    w.rec<TrainRecord>(t).set(TrainRecord::cars, 3);  // three stops
    w.rec<TrainRecord>(t).set(TrainRecord::current_stop, 0);
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::TrainMark{t}}), 0u);
    // Marking a train stores the world's clock as the base of its wait and sets the start order.
    EXPECT_EQ(w.rec<TrainRecord>(t).get(TrainRecord::wait_base), 123456);
    EXPECT_EQ(w.rec<TrainRecord>(t).get(TrainRecord::start_ordered), 1);
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::TrainGotoStop{t, 2}}), 0u);
    EXPECT_EQ(w.rec<TrainRecord>(t).get(TrainRecord::current_stop), 2);
    // An index past the stops is not refused: the command succeeds and falls back to stop 0.
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::TrainGotoStop{t, 9}}), 0u);
    EXPECT_EQ(w.rec<TrainRecord>(t).get(TrainRecord::current_stop), 0);  // past the stops: stop 0
}

// With two stops the valid indexes are 0 and 1, and the kinds differ on anything beyond.
// DeleteStop is refused, StopWait and StopSell report plain success, and StopCargo returns an
// unrefused result that still carries a code.
TEST(BuildDispatch, StopIndexesOutsideTheOrders) {
    BuildWorld w;
    const std::int32_t t = w.add<TrainRecord>();
    w.rec<TrainRecord>(t).set(TrainRecord::cars, 2);
    const std::uint64_t done = 0;
    // Index 2 equals the number of stops, the first value out of range.
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::DeleteStop{t, 2}}), 0xB01u);
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::DeleteStop{t, -1}}), 0xB01u);
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::StopWait{t, 2, 1}}), done);
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::StopSell{t, 5, 1}}), done);
    EXPECT_EQ(w.world.apply_build(BuildCommand{build_cmd::StopCargo{t, 3, {}}}),
              build_result(false, CODE_NO_SUCH_OBJECT, 0));
}

}  // namespace
}  // namespace kelbo::sim
