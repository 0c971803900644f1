// A host whose program ends while the network game stands paused: the
// guest's window shows at once that it plays alone now, without a key
// pressed, and the game stays paused. Two windows over TCP on 127.0.0.1,
// every wait bounded and ended by the outcome it waits for.
#include <gtest/gtest.h>

#include <optional>

#include "play/mp_seats.hpp"

namespace kelbo::game::mp_play {
namespace {

TEST(MpPause, AGuestSeesAtOnceThatTheHostLeftWhileTheGameStoodPaused) {
    Seat guest("Ben");
    std::optional<Seat> host(std::in_place, "Ada");
    const std::string address = host_a_game(*host);
    ASSERT_FALSE(address.empty());
    ASSERT_NO_FATAL_FAILURE(connect_to(guest, address));
    ASSERT_NO_FATAL_FAILURE(approve_and_start(*host, guest));
    ASSERT_TRUE(frames_until({&*host, &guest}, [&] {
        return play::screen_shows(guest.app.ui, "MP: 2p");
    })) << play::screen_texts(guest.app.ui);

    // The host pauses; the pause reaches both games through the session.
    host->p.key(KeyCode::Space);
    ASSERT_TRUE(frames_until({&*host, &guest}, [&] {
        return host->app.game()->world.speed == 0 && guest.app.game()->world.speed == 0;
    }));
    host.reset();  // the host's program ends

    ASSERT_TRUE(frames_until({&guest}, [&] { return play::screen_shows(guest.app.ui, "MP: 1p"); }))
        << play::screen_texts(guest.app.ui);
    EXPECT_EQ(guest.app.game()->world.speed, 0);
    EXPECT_TRUE(in_game(guest.app));
}

}  // namespace
}  // namespace kelbo::game::mp_play
