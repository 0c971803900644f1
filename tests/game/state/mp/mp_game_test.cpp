// The running network game over the in-memory hub: the pump's timers and
// events, each seat's round trip, and the one World of the game, which the
// session runs and a resync replaces where the game session reads it.

#include "game/state/mp/mp_game.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dispatch/input_fixture.hpp"
#include "game/app/app_rebuild.hpp"
#include "state/mp_fixture.hpp"

namespace kelbo::game {
namespace {

namespace fx = mp_fixtures;

// Sender "ann" and seat 2 are fixed because the tests below compare them: the timer table checks
// the sender of the newest line, the order test checks both.
net::SessionEvent mp_chat(std::string text) {
    return {net::ev::Chat{"ann", std::move(text), 2}};
}
net::SessionEvent mp_left(std::string name) {
    return {net::ev::PlayerLeft{std::move(name), 3, net::LeaveReason::Left}};
}
net::SessionEvent mp_desync(std::uint32_t minute) {
    return {net::ev::Desync{{"cash"}, minute, 2}};
}

// A running game of one seat on the hub, its session's World in `world`.
struct MpOneSeat {
    // Declared before `mp`, whose session runs this World: members are destroyed in reverse order,
    // so the World outlives the session that refers to it.
    sim::World world;
    MpGame mp;
    MpOneSeat() {
        net::MemHub hub;
        auto host = net::MemSession::new_host(fx::lobby_settings("host"), hub.endpoint("host"),
                                              fx::lobby_world(1), fx::lobby_tables());
        // Set by hand, so the game runs without going through start_game().
        host.state = net::SessionState::InGame;
        mp = mp_game_from_lobby(MpLobby{.session = std::move(host)}, world);
    }
    // std::get throws if the session holds another transport; the constructor puts a MemSession
    // there.
    net::MemSession& session() { return std::get<net::MemSession>(*mp.session); }
};

TEST(MpGamePump, TimersAndEventsOfTheOverlayAndTheNotices) {
    // `ms` serves twice: it moves the clock handed to the pump forward and is also the frame
    // length the timers lose.
    struct Frame {
        std::vector<net::SessionEvent> events;  // raised before the frame's poll
        float ms = 0;
    };
    // The trailing members have defaults, so a row can stop after its last interesting value. An
    // empty `line_left` skips the check of the newest line, and a `minute` of 0 skips that of
    // `desync_time`.
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        std::vector<std::string> lines{};  // the overlay's texts after the frames
        std::optional<float> line_left{};  // the newest line's time
        std::optional<std::string> left{};
        float left_time = 0;
        bool desync = false;
        std::uint32_t minute = 0;
        float desync_time = 0;
    };
    // Times in a row are what remains after its last frame. A fresh line has 14 s, a leave notice
    // 8 s and a desync warning 5 s, untouched by the frame that brings them: that frame's time is
    // taken off the older timers first. So 6000 ms later they stand at 14 - 6 = 8, 8 - 6 = 2 and 5
    // - 6 = -1; the warning's time isn't clamped at zero, and its minute stays after it is hidden.
    // The second desync arrives with a 3000 ms frame and still shows the full 5 s.
    const Case cases[] = {
        {"a line lives until 14.0 s have passed",
         {{{mp_chat("hi")}, 0}, {{}, 7000}, {{}, 6999}},
         {"hi"},
         0.001f,
         std::nullopt,
         0,
         false,
         0,
         0},
        {"and is gone once they have", {{{mp_chat("hi")}, 0}, {{}, 7000}, {{}, 7000}}, {}},
        {"a frame of exactly the time left removes it", {{{mp_chat("hi")}, 0}, {{}, 14000}}, {}},
        {"seven lines in one frame keep the last six",
         {{{mp_chat("1"), mp_chat("2"), mp_chat("3"), mp_chat("4"), mp_chat("5"), mp_chat("6"),
            mp_chat("7")},
           16}},
         {"2", "3", "4", "5", "6", "7"},
         14.0f},
        {"a frame of 0 ms changes no timer",
         {{{mp_chat("hi"), mp_left("bob"), mp_desync(40)}, 16}, {{}, 0}},
         {"hi"},
         14.0f,
         "bob",
         8.0f,
         true,
         40,
         5.0f},
        {"a frame of several seconds ends the shorter times",
         {{{mp_chat("hi"), mp_left("bob"), mp_desync(40)}, 16}, {{}, 6000}},
         {"hi"},
         8.0f,
         "bob",
         2.0f,
         false,
         40,
         -1.0f},
        {"two leavers in one step show the second",
         {{{mp_left("bob"), mp_left("cy")}, 16}},
         {},
         std::nullopt,
         "cy",
         8.0f},
        {"a second desync restarts the warning",
         {{{mp_desync(40)}, 16}, {{mp_desync(90)}, 3000}},
         {},
         std::nullopt,
         std::nullopt,
         0,
         true,
         90,
         5.0f},
        {"an approval line in a game is a chat line",
         {{{mp_chat("[MP_APPROVE:true]")}, 16}},
         {"[MP_APPROVE:true]"},
         14.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each row, so no timer or notice carries over from the row before.
        MpOneSeat game;
        std::uint64_t now = 0;
        for (const Frame& frame : c.frames) {
            // Pushed straight into the session's queue, from which the pump takes them as if the
            // network had raised them.
            for (const net::SessionEvent& e : frame.events)
                game.session().events.push_back(e);
            now += static_cast<std::uint64_t>(frame.ms);
            const auto events = mp_game_pump(game.mp, now, frame.ms);
            // Each raised event comes back in its own frame, and a timer that runs out adds none.
            EXPECT_EQ(events.size(), frame.events.size());
        }
        std::vector<std::string> lines;
        for (const MpGame::ChatLine& line : game.mp.chat_lines)
            lines.push_back(line.text);
        EXPECT_EQ(lines, c.lines);
        // The ASSERT has to come before back(), which is undefined on an empty container.
        if (c.line_left) {
            ASSERT_FALSE(game.mp.chat_lines.empty());
            // 14 - 7 - 6.999 leaves 0.001 only up to float rounding; the tolerance is a tenth of
            // that, so a line at zero would still fail.
            EXPECT_NEAR(game.mp.chat_lines.back().seconds_left, *c.line_left, 1e-4f);
            EXPECT_EQ(game.mp.chat_lines.back().sender, "ann");
        }
        // Compared in rows without a leaver too, where both sides must be empty.
        EXPECT_EQ(game.mp.left_notice, c.left);
        if (c.left) {
            EXPECT_FLOAT_EQ(game.mp.left_notice_time, c.left_time);
        }
        EXPECT_EQ(game.mp.desync_shown, c.desync);
        EXPECT_EQ(game.mp.desync_minute, c.minute);
        if (c.minute != 0) {
            EXPECT_FLOAT_EQ(game.mp.desync_time, c.desync_time);
        }
    }
}

TEST(MpGamePump, EventsReachTheShellInTheSessionsOrder) {
    MpOneSeat game;
    game.session().events = {mp_left("bob"),
                             {net::ev::HostChanged{4}},
                             {net::ev::Desync{{"cash", "trains"}, 77, 2}},
                             {net::ev::Error{"refused"}},
                             mp_chat("%1 and %2")};
    const auto events = mp_game_pump(game.mp, 10, 10);
    // The last two rows leave `kind` at its default. The desync's field names are joined with ", "
    // into one detail, and the reason for leaving isn't carried over.
    const std::vector<MpEvent> want = {
        {.kind = MpEvent::Kind::PlayerLeft, .name = "bob", .seat = 3},
        {.kind = MpEvent::Kind::HostMigrated, .seat = 4},
        {.kind = MpEvent::Kind::OutOfSync, .seat = 2, .minute = 77, .detail = "cash, trains"},
        {.detail = "refused"},
        {.name = "ann", .seat = 2, .detail = "%1 and %2"}};
    EXPECT_EQ(events, want);
    // A peer's text is shown as it came, never filled in as a template.
    ASSERT_EQ(game.mp.chat_lines.size(), 1u);
    EXPECT_EQ(game.mp.chat_lines[0].text, "%1 and %2");
    // The first pump emptied the queue, so an event is handed out once.
    EXPECT_TRUE(mp_game_pump(game.mp, 20, 10).empty());
}

TEST(MpGamePump, RoundTripsAndTheSeatsOfTheRoster) {
    net::MemHub hub;
    MpLobby host = mp_host_local(hub.endpoint("host"), fx::lobby_settings("host"),
                                 fx::lobby_world(2), fx::lobby_tables(), "USA", {});
    MpLobby guest = fx::hub_guest(hub, "two", "mem:host");
    // The two sides take turns because each reads only when pumped: a message sent in one round is
    // answered in a later one. Separate times let each side have its own clock.
    const auto settle = [&](std::uint64_t host_ms, std::uint64_t guest_ms) {
        for (int round = 0; round < 4; ++round) {
            mp_lobby_pump(host, host_ms);
            mp_lobby_pump(guest, guest_ms);
        }
    };
    settle(0, 0);
    sim::World world;
    // The host lobby is moved into the game here, so `settle`, which still refers to it, must not
    // be called afterwards.
    MpGame mp = mp_game_from_lobby(std::move(host), world);
    ASSERT_EQ(mp.seats.size(), 2u);
    // Linked, never answered a ping: 0, as for the own and an unknown seat.
    EXPECT_EQ(mp_peer_rtt(mp, 2), 0u);
    EXPECT_EQ(mp_peer_rtt(mp, 1), 0u);
    EXPECT_EQ(mp_peer_rtt(mp, 9), 0u);
    EXPECT_EQ(mp_status_text(mp), "MP: 2p (0ms)");

    // The host pings at 6000 ms; the pong is read 40 ms later.
    mp_game_pump(mp, 6000, 16);
    // The guest is still a lobby, and this pump is what reads the ping and sends the pong; without
    // it the host would have nothing to measure.
    mp_lobby_pump(guest, 6000);
    mp_game_pump(mp, 6040, 40);
    // 6040 - 6000 = 40, taken from the times passed to the host's two pumps.
    EXPECT_EQ(mp_peer_rtt(mp, 2), 40u);
    EXPECT_EQ(mp_peer_rtt(mp, 1), 0u);
    EXPECT_EQ(mp.seats, (std::vector<MpSeat>{{"host", "", 1, true, 0}, {"two", "", 2, false, 40}}));
    EXPECT_EQ(mp_status_text(mp), "MP: 2p (40ms)");
}

TEST(MpGame, AResyncReplacesTheOneWorldWhereTheGameSessionReadsIt) {
    net::MemHub hub;
    auto host = net::MemSession::new_host(fx::lobby_settings("host"), hub.endpoint("host"),
                                          fx::lobby_world(2), fx::lobby_tables());
    MpLobby guest = fx::hub_guest(hub, "two", "mem:host");
    // The host is a bare session here, so it is polled directly, while the guest goes through its
    // lobby's pump.
    const auto settle = [&] {
        for (int round = 0; round < 4; ++round) {
            host.poll(0);
            mp_lobby_pump(guest, 0);
        }
    };
    settle();
    ASSERT_TRUE(host.start_game());
    // The guest learns of the start only by reading the host's messages, so another exchange is
    // needed before its state is checked.
    settle();
    ASSERT_EQ(std::get<net::MemSession>(guest.session).state, net::SessionState::InGame);

    GameSession g;
    // `g` has to exist first: the session is tied to the address of `g.world`, not to a copy.
    g.mp = std::make_unique<MpGame>(mp_game_from_lobby(std::move(guest), g.world));
    const auto& session = std::get<net::MemSession>(*g.mp->session);
    ASSERT_EQ(&session.world(), &g.world);
    ASSERT_TRUE(g.world.sim);
    const std::int32_t before = g.world.clock;

    // Changed behind the guest's back, so the two clocks differ until the snapshot arrives.
    host.world().clock += 2880;
    host.send_to_peer(
        2, net::NetMessage{host.make_snapshot(net::SnapshotKind::Resync, 2, host.peers)});
    const auto events = mp_game_pump(*g.mp, 0, 16);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(g.world.clock, host.world().clock);
    EXPECT_NE(g.world.clock, before);
    // Addresses are compared, not contents: the snapshot is written into the same object, so
    // references to `g.world` stay valid across a resync.
    EXPECT_EQ(&session.world(), &g.world);  // still the one World
}

TEST(MpGame, WithOneSeatACommandChangesTheWorldOnScreen) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    mp_fixtures::network_game(g, 1);
    const std::uint8_t speed = g.world.speed;
    // Picks a speed that differs from the current one, so an ignored command can't pass: 10
    // becomes 2, and 4, for example, becomes 5.
    const auto faster = static_cast<std::uint8_t>(speed == 10 ? 2 : speed + 1);
    app.send_world_command({sim::cmd::SetSpeed{sim::cmd::Absolute{faster}}});
    EXPECT_EQ(app.game()->world.speed, faster);
    // With a single seat the command is applied within the call, with no frame run in between, and
    // nothing is left waiting for a batch.
    EXPECT_TRUE(std::get<net::MemSession>(*g.mp->session).pending.empty());
}

TEST(MpGame, AnAwaitedCommandIsAnsweredByTheFirstEqualCommandTheWorldApplied) {
    const sim::BuildCommand station{sim::build_cmd::Build{3, 12, 18, 9, -1}};
    const sim::BuildCommand train{sim::build_cmd::BuyTrain{3, 0, 2, 0}};
    const sim::BuildCommand rivals_train{sim::build_cmd::BuyTrain{4, 0, 2, 0}};
    // The number of the train made sits in the upper 32 bits of the result. The operand is widened
    // before the shift, since shifting a 32-bit int by 32 is undefined.
    constexpr std::uint64_t MADE_41 = std::uint64_t{41} << 32, MADE_42 = std::uint64_t{42} << 32;
    constexpr std::uint64_t OCCUPIED = 0x0501;
    // The third value is the time the wait began, from which its limit is counted.
    const MpAwaited the_station{MpAwaitKind::StationWindow, station, 1000};
    const MpAwaited first_train{MpAwaitKind::TrainWindow, train, 1200};
    // A wait of its own length.
    const MpAwaited second_train{MpAwaitKind::TrainWindow, train, 1300, 5000};
    MpGame mp;
    mp.awaited = {the_station, first_train, second_train};
    sim::World world;
    // Nothing applied yet: nothing answered, however often asked.
    EXPECT_TRUE(mp_take_answers(mp, world, 1400).empty());
    // The rival's purchase came first in the host's order and made train
    // 41; the player's first purchase made 42, its station was refused.
    world.applied_builds = {{rivals_train, MADE_41}, {train, MADE_42}, {station, OCCUPIED}};
    // Answers follow the order of the applied commands, not of the waits, so the train precedes
    // the station. The rival's purchase differs in its first field (4, not 3) and matches no wait.
    // Both train waits hold equal commands, but one applied purchase answers just the earlier.
    EXPECT_EQ(mp_take_answers(mp, world, 2000),
              (std::vector<MpAnswer>{{first_train, MADE_42}, {the_station, OCCUPIED}}));
    // The list is emptied whole, including the rival's entry that answered nothing.
    EXPECT_TRUE(world.applied_builds.empty());
    // The second purchase never came back: it is answered with no result
    // once it waited its limit, not before.
    EXPECT_TRUE(mp_take_answers(mp, world, 1300 + 5000 - 1).empty());
    // The limit is inclusive: at 6299 the wait goes on, at 6300 it ends with an empty result,
    // which sets it apart from a refusal such as OCCUPIED.
    EXPECT_EQ(mp_take_answers(mp, world, 1300 + 5000),
              (std::vector<MpAnswer>{{second_train, std::nullopt}}));
    EXPECT_TRUE(mp.awaited.empty());
}

}  // namespace
}  // namespace kelbo::game
