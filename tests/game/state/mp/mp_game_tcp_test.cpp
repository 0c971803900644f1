// A host and two guests, three Apps over TCP on 127.0.0.1, play on: each
// reaches the game through its frames, and a guest's command for its own
// company is applied by all three at one game minute. Every wait is bounded
// (10 s) and ends at the outcome it waits for.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/network/seats.hpp"
#include "state/mp_tcp_apps.hpp"

namespace kelbo::game {
namespace {

const MpGame& mp_of(App& app) {
    return *app.game()->mp;
}

std::uint64_t mp_command_hash(App& app) {
    const sim::World& w = app.game()->world;
    return w.session ? w.session->command_hash : 0;
}

TEST(MpGameTcp, ThreeAppsPlayOnAndAGuestsCompanyCommandLandsEverywhereAtOneMinute) {
    Fixture f;
    mp_fixtures::TcpApps tcp;
    ASSERT_NO_FATAL_FAILURE(tcp.open(f, net::fixtures::company_world(3), 2));
    std::deque<App>& apps = tcp.apps;
    const auto frames_until = [&](const std::function<bool()>& done) {
        return tcp.frames_until(done);
    };
    ASSERT_NO_FATAL_FAILURE(tcp.start());
    ASSERT_TRUE(frames_until([&] {
        return std::ranges::all_of(apps, [](App& a) {
            return a.game() &&
                   std::visit([](const auto& s) { return s.state == net::SessionState::InGame; },
                              *a.game()->mp->session);
        });
    }));
    for (App& app : apps) {
        GameSession& g = *app.game();
        EXPECT_EQ(g.event_history.back().headline, "Multiplayer game started: USA");
        // One World: the one the session runs is the one on screen.
        std::visit([&](const auto& s) { EXPECT_EQ(&s.world(), &g.world); }, *g.mp->session);
        ASSERT_TRUE(g.world.sim);
    }

    // The second seat renames the company its person chairs.
    App& guest = apps[1];
    const std::uint32_t seat =
        std::visit([](const auto& s) { return s.local_id; }, *mp_of(guest).session);
    const auto person = sim::person_of_peer(guest.game()->world, seat);
    ASSERT_TRUE(person);
    const auto company = static_cast<std::uint8_t>(*person);
    sim::Name31 name{};
    name[0] = 'Q';
    const std::uint64_t hash_before = mp_command_hash(apps[0]);
    guest.game()->mp->submit({sim::cmd::SetCompanyInfo{company, name, 2}});
    const auto renamed = [&](App& app) {
        const auto record =
            sim::find_record<sim::CompanyRecord>(app.game()->world.sim->map, company);
        return record && record->run(sim::CompanyRecord::name)[0] == 'Q';
    };
    ASSERT_TRUE(frames_until([&] {
        return std::ranges::all_of(apps, renamed) &&
               std::ranges::all_of(apps, [&](App& a) { return mp_command_hash(a) != hash_before; });
    }));
    // The command hash folds in the minute each command was applied at.
    const std::uint64_t hash = mp_command_hash(apps[0]);
    EXPECT_EQ(mp_command_hash(apps[1]), hash);
    EXPECT_EQ(mp_command_hash(apps[2]), hash);
    for (App& app : apps)
        EXPECT_EQ(mp_of(app).seats.size(), 3u);
}

}  // namespace
}  // namespace kelbo::game
