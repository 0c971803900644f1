// Two players on one computer, each in a window of its own with its own
// installation and saves, play one network game over TCP on 127.0.0.1 only
// through the windows' input: one hosts, the other connects, both approve,
// each founds a company through the founding dialog and builds a railroad.
// Every wait is bounded and ends at the outcome it waits for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/buildtools/company_queries.hpp"
#include "game/info/local_player.hpp"
#include "game/saves/seat_tokens.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/mp/mp_game.hpp"
#include "net/net_wait.hpp"
#include "play/play_install.hpp"
#include "play/player.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/network/digest.hpp"
#include "sim/network/seats.hpp"
#include "sim/network/state_digest.hpp"
#include "sim/tick/clock.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::game::mp_play {
namespace {

using play::company_of;
using play::ids::DIALOG_OK;

constexpr std::uint32_t MENU_MULTI_PLAYER = 401;
constexpr std::uint32_t MP_HOST_GAME = 15001;
constexpr std::uint32_t MP_CONNECT = 15002;
constexpr std::uint32_t MP_CONNECT_OK = 15003;
constexpr std::uint32_t MP_APPROVE = 15012;
constexpr std::uint32_t MP_START = 15013;
constexpr std::uint32_t MP_EXTRA_COMPUTER = 15050;
constexpr std::uint32_t MP_EASY = 15020;

constexpr std::chrono::seconds kWaitLimit{30};

Config player_config(const std::string& name) {
    Config config;
    config.network.player_name = name;
    config.network.default_port = 0;  // the kernel chooses the host's port
    return config;
}

// One player at a window: an installation, saves and settings of its own.
struct Seat {
    play::Install install;
    App app;
    play::Player p{app};
    // `usa_map`: the installation has a map of the region a new lobby opens
    // on (here the template scenario under the region's name).
    explicit Seat(const std::string& name, bool usa_map = false)
        : app((usa_map ? add_usa_map(install) : void(),
               play::open_app(install, player_config(name)))) {
        p.frames(2);
    }
    // The program closed and started again over the same folders: a new App
    // that knows only what the settings and the saves folder keep.
    void restart(const std::string& name) {
        app = play::open_app(install, player_config(name));
        p.frames(2);
    }
    static void add_usa_map(const play::Install& install) {
        std::filesystem::copy_file(install.game / "maps" / "Local Industry.MP2",
                                   install.game / "maps" / "USA.MP2");
    }
};

const net::TcpSession& tcp_of(const MpSession& session) {
    return std::get<net::TcpSession>(session);
}

const net::TcpSession* game_session(const App& app) {
    const GameSession* g = app.game();
    return g && g->mp && g->mp->session ? &tcp_of(*g->mp->session) : nullptr;
}

bool in_game(const App& app) {
    const net::TcpSession* s = game_session(app);
    return s && s->state == net::SessionState::InGame;
}

std::int32_t person_of(const App& app) {
    return app.game() ? local_person(app.game()->world).value_or(0) : 0;
}

// Frames on every window, each of `dt_ms`, until `done` holds; false when it
// did not within the limit.
bool frames_until(const std::vector<Seat*>& seats, const std::function<bool()>& done,
                  float dt_ms = 16.0f) {
    return net::fixtures::wait_until(
        [&] {
            for (Seat* s : seats)
                s->app.update(dt_ms);
            return done();
        },
        kWaitLimit);
}

std::string port_of(const std::string& address) {
    return address.substr(address.rfind(':') + 1);
}

// Main menu, Multi Player, Host Game: the lobby of a new game on a port the
// kernel chose; the address the others type.
std::string host_a_game(Seat& host) {
    EXPECT_TRUE(host.p.click(MENU_MULTI_PLAYER));
    EXPECT_TRUE(host.p.click(MP_HOST_GAME));
    if (!host.app.lobby) {
        ADD_FAILURE() << "no lobby; the screen shows:\n" << play::screen_texts(host.app.ui);
        return {};
    }
    return "127.0.0.1:" + port_of(host.app.lobby->address);
}

// Main menu, Multi Player, Connect, the host's address typed over the one
// proposed, Connect.
void connect_to(Seat& guest, const std::string& address) {
    if (!guest.app.lobby) {
        ASSERT_TRUE(guest.p.click(MENU_MULTI_PLAYER));
    }
    ASSERT_TRUE(guest.p.click(MP_CONNECT));
    for (int i = 0; i < 40; ++i)
        guest.p.key(KeyCode::Backspace);
    guest.p.type(address);
    ASSERT_TRUE(guest.p.click(MP_CONNECT_OK));
}

std::size_t lobby_players(const App& app) {
    return app.lobby ? std::visit([](const auto& s) { return s.peers.size(); }, app.lobby->session)
                     : 0;
}

// Both in the lobby with the host's setup, both approve, the host starts,
// and both windows show the running game.
void approve_and_start(Seat& host, Seat& guest) {
    ASSERT_TRUE(frames_until({&host, &guest}, [&] {
        return lobby_players(host.app) == 2 && lobby_players(guest.app) == 2 &&
               guest.app.lobby->region == host.app.lobby->region &&
               guest.app.lobby->setup == host.app.lobby->setup;
    })) << play::screen_texts(guest.app.ui);
    ASSERT_TRUE(host.p.click(MP_APPROVE));
    ASSERT_TRUE(guest.p.click(MP_APPROVE));
    ASSERT_TRUE(frames_until({&host, &guest}, [&] { return mp_all_approved(*host.app.lobby); }));
    ASSERT_TRUE(host.p.click(MP_START));
    ASSERT_TRUE(frames_until({&host, &guest}, [&] {
        return in_game(host.app) && in_game(guest.app);
    })) << play::screen_texts(host.app.ui);
}

// The founding dialog, reached past the briefing, under the typed name; the
// company stands once the command came back through the session.
void found_company_named(Seat& seat, const std::string& name) {
    for (int i = 0; i < 4 && !play::find_widget(seat.app.ui, FOUND_COMPANY_ID) &&
                    play::find_widget(seat.app.ui, DIALOG_OK);
         ++i)
        ASSERT_TRUE(seat.p.click(DIALOG_OK));
    ASSERT_TRUE(play::find_widget(seat.app.ui, FOUND_COMPANY_ID))
        << play::screen_texts(seat.app.ui);
    for (int i = 0; i < 40; ++i)
        seat.p.key(KeyCode::Backspace);
    seat.p.type(name);
    ASSERT_TRUE(seat.p.click(FOUND_COMPANY_ID));
}

// A game hosted, joined and started, in which the host founds "Ashford
// Rail" and the guest "Valley Lines"; `address` is what the guest typed.
void start_with_companies(Seat& host, Seat& guest, std::string& address) {
    address = host_a_game(host);
    ASSERT_FALSE(address.empty());
    ASSERT_NO_FATAL_FAILURE(connect_to(guest, address));
    ASSERT_NO_FATAL_FAILURE(approve_and_start(host, guest));
    ASSERT_NO_FATAL_FAILURE(found_company_named(host, "Ashford Rail"));
    ASSERT_NO_FATAL_FAILURE(found_company_named(guest, "Valley Lines"));
    ASSERT_TRUE(frames_until(
        {&host, &guest}, [&] { return company_of(host.app) != 0 && company_of(guest.app) != 0; }));
}

std::string company_name(const App& app, std::int32_t company) {
    const auto c = sim::find_record<sim::CompanyRecord>(app.game()->world.sim->map, company);
    if (!c) return {};
    const auto run = c->run(sim::CompanyRecord::name);
    return std::string(run.begin(), std::find(run.begin(), run.end(), std::uint8_t{0}));
}

TEST(MpPlay, EveryPlayerOfTheLobbyHasASeatFoundsItsOwnCompanyAndSpeaksForIt) {
    Seat host("Ada");
    Seat guest("Ben");
    const std::string address = host_a_game(host);
    ASSERT_FALSE(address.empty());
    ASSERT_NO_FATAL_FAILURE(connect_to(guest, address));
    ASSERT_NO_FATAL_FAILURE(approve_and_start(host, guest));

    // Each seat holds a person of its own, the same on both computers.
    const std::int32_t ada = person_of(host.app), ben = person_of(guest.app);
    ASSERT_NE(ada, 0);
    ASSERT_NE(ben, 0);
    EXPECT_NE(ada, ben);
    EXPECT_EQ(sim::person_of_peer(host.app.game()->world, game_session(guest.app)->local_id), ben);
    // The guest holds its seat's token from the host.
    ASSERT_TRUE(frames_until({&host, &guest},
                             [&] { return game_session(guest.app)->seat_token.has_value(); }));

    // Both were offered Start New Company; each founds its own.
    ASSERT_NO_FATAL_FAILURE(found_company_named(host, "Ashford Rail"));
    ASSERT_NO_FATAL_FAILURE(found_company_named(guest, "Valley Lines"));
    ASSERT_TRUE(frames_until({&host, &guest}, [&] {
        return company_of(host.app) != 0 && company_of(guest.app) != 0 &&
               company_of(host.app) != company_of(guest.app) &&
               player_company_id(host.app.game()->world) &&
               sim::pool_ids_i32(guest.app.game()->world.sim->map, sim::CompanyRecord::pool)
                       .size() ==
                   sim::pool_ids_i32(host.app.game()->world.sim->map, sim::CompanyRecord::pool)
                       .size();
    }));
    // Each window speaks for its own company, and both hold the same two.
    for (Seat* s : {&host, &guest}) {
        EXPECT_EQ(company_name(s->app, company_of(host.app)), "Ashford Rail");
        EXPECT_EQ(company_name(s->app, company_of(guest.app)), "Valley Lines");
        const auto chairman =
            sim::find_record<sim::CompanyRecord>(s->app.game()->world.sim->map, company_of(s->app))
                ->get(sim::CompanyRecord::chairman);
        EXPECT_EQ(chairman, person_of(s->app));
    }
    // The tools answer for the guest's own company: a station is no longer
    // refused for want of one.
    EXPECT_FALSE(play::screen_shows(guest.app.ui, "Construction needs a company"));
}

TEST(MpPlay, TheLobbysPresetAndExtraComputersReachTheWorldThatStarts) {
    Seat host("Ada");
    Seat guest("Ben");
    const std::string address = host_a_game(host);
    ASSERT_FALSE(address.empty());
    ASSERT_NO_FATAL_FAILURE(connect_to(guest, address));
    ASSERT_TRUE(frames_until({&host, &guest}, [&] { return lobby_players(host.app) == 2; }));
    ASSERT_TRUE(host.p.click(MP_EASY));
    ASSERT_TRUE(host.p.click(MP_EXTRA_COMPUTER));
    ASSERT_TRUE(host.p.click(MP_EXTRA_COMPUTER));
    EXPECT_EQ(host.app.lobby->setup.computer_players, 2u);
    ASSERT_NO_FATAL_FAILURE(approve_and_start(host, guest));

    for (Seat* s : {&host, &guest}) {
        const formats::Map& map = s->app.game()->world.sim->map;
        std::size_t humans = 0, computers = 0;
        for (const std::uint32_t id : sim::map_player_ids(map)) {
            const auto p = sim::find_record<sim::PersonRecord>(map, id);
            ASSERT_TRUE(p);
            if (p->get(sim::PersonRecord::human) != 0)
                ++humans;
            else
                ++computers;
        }
        EXPECT_EQ(humans, 2u);
        EXPECT_EQ(computers, 2u);
        // Easy: the players earn 20 % more (level 9), the computers 10 % less.
        const auto trailer = sim::trailer_block(map);
        EXPECT_EQ(trailer.get(formats::TrailerBlock::player_revenue_level), 9);
        EXPECT_EQ(trailer.get(formats::TrailerBlock::computer_revenue_level), 3);
        EXPECT_EQ(s->app.game()->settings.difficulty, DifficultyPreset::Easy);
    }
}

// The host's line joins the two towns at their centres, the guest's runs
// six tiles south of it.
constexpr std::pair<std::int32_t, std::int32_t> ASHFORD_SOUTH{12, 18}, MILLBROOK_SOUTH{44, 26};

std::size_t owned_by(const App& app, std::int32_t company, std::uint8_t pool_kind) {
    const formats::Map& map = app.game()->world.sim->map;
    std::size_t n = 0;
    if (pool_kind == 0) {
        for (const std::int32_t id : sim::pool_ids_i32(map, sim::StationRecord::pool))
            if (sim::find_record<sim::StationRecord>(map, id)->get(sim::StationRecord::owner) ==
                company)
                ++n;
    } else {
        for (const std::int32_t id : sim::pool_ids_i32(map, sim::TrainRecord::pool))
            if (sim::find_record<sim::TrainRecord>(map, id)->get(sim::TrainRecord::company) ==
                company)
                ++n;
    }
    return n;
}
std::size_t company_stations(const App& app) {
    return owned_by(app, company_of(app), 0);
}
std::size_t company_trains(const App& app) {
    return owned_by(app, company_of(app), 1);
}

// A station at each end, track between, a train calling at both: through the
// player's own window, each step seen applied by both computers before the
// next. (A network game's station is built after the click, when the host's
// batch comes back, so its panel does not open by itself.)
void build_line(Seat& s, Seat& other, std::pair<std::int32_t, std::int32_t> from,
                std::pair<std::int32_t, std::int32_t> to) {
    const std::vector<Seat*> both{&s, &other};
    const auto same_everywhere = [&](auto count) {
        return [&, count] {
            return owned_by(s.app, company_of(s.app), count.second) == count.first &&
                   owned_by(other.app, company_of(s.app), count.second) == count.first;
        };
    };
    // A station on the tile, seen on both computers as the company's n-th;
    // its window closed where it shows.
    const auto station_at = [&](std::pair<std::int32_t, std::int32_t> tile, std::size_t n) {
        ASSERT_TRUE(s.p.click(play::ids::TOOL_STATION));
        s.p.click_tile(tile.first, tile.second);
        ASSERT_TRUE(frames_until(both, same_everywhere(std::pair<std::size_t, std::uint8_t>{n, 0})))
            << play::screen_texts(s.app.ui);
        if (play::find_widget(s.app.ui, play::ids::PANEL_CLOSE)) {
            ASSERT_TRUE(s.p.click(play::ids::PANEL_CLOSE));
        }
    };
    ASSERT_NO_FATAL_FAILURE(station_at(from, 1));
    ASSERT_TRUE(s.p.click(play::ids::TOOL_TRACK));
    const double before_track = sim_company_cash(*s.app.game()->world.sim, company_of(s.app));
    s.p.drag_tiles(from, to);
    ASSERT_TRUE(frames_until(both, [&] {
        return sim_company_cash(*s.app.game()->world.sim, company_of(s.app)) <
               before_track - 30 * 1000.0;
    })) << play::screen_texts(s.app.ui);
    ASSERT_NO_FATAL_FAILURE(station_at(to, 2));
    ASSERT_TRUE(s.p.click(play::ids::TOOL_TRAINS));
    ASSERT_TRUE(s.p.click(play::ids::PURCHASE));
    ASSERT_TRUE(frames_until(both, same_everywhere(std::pair<std::size_t, std::uint8_t>{1, 1})))
        << play::screen_texts(s.app.ui);
    if (play::find_widget(s.app.ui, play::ids::PANEL_CLOSE)) {
        ASSERT_TRUE(s.p.click(play::ids::PANEL_CLOSE));
    }
}

// The daily state checks each computer took, by game minute.
using Checks = std::map<std::uint32_t, sim::StateDigest>;
void note_checks(const App& app, Checks& checks) {
    if (const net::TcpSession* s = game_session(app))
        for (const sim::DailySnapshot& d : s->recent_checks)
            checks.emplace(d.minute, d.digest);
}

// Frames of a second on both windows until the game clock of each passed
// `until`, the messages that show closed as their player closes them, the
// state checks noted.
bool play_until(Seat& a, Seat& b, std::int64_t until, Checks& checks_a, Checks& checks_b) {
    return frames_until(
        {&a, &b},
        [&] {
            for (Seat* s : {&a, &b})
                if (s->app.game() && !s->app.game()->dialogs.empty() &&
                    !play::find_widget(s->app.ui, FOUND_COMPANY_ID))
                    (void)play::close_message(s->p);
            note_checks(a.app, checks_a);
            note_checks(b.app, checks_b);
            return a.app.game() && b.app.game() && a.app.game()->world.clock >= until &&
                   b.app.game()->world.clock >= until;
        },
        1000.0f);
}

TEST(MpPlay, TwoPlayersBuildARailroadWorldTogetherLeaveComeBackAndPlayOnWithoutTheHost) {
    Seat host("Ada", true);
    Seat guest("Ben");
    std::string address;
    ASSERT_NO_FATAL_FAILURE(start_with_companies(host, guest, address));

    ASSERT_NO_FATAL_FAILURE(build_line(host, guest, play::ASHFORD, play::MILLBROOK));
    ASSERT_NO_FATAL_FAILURE(build_line(guest, host, ASHFORD_SOUTH, MILLBROOK_SOUTH));
    const std::int32_t guest_company = company_of(guest.app);

    // One game year at top speed, which the guest asks for: its speed
    // reaches the host.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(guest.p.click(play::ids::SPEED_UP));
    ASSERT_TRUE(frames_until({&host, &guest}, [&] {
        return host.app.game()->world.speed == guest.app.game()->world.speed &&
               host.app.game()->world.speed >= 5;
    }));
    Checks at_host, at_guest;
    const std::int64_t year_on = host.app.game()->world.clock + sim::MINUTES_PER_YEAR;
    ASSERT_TRUE(play_until(host, guest, year_on, at_host, at_guest));
    // A check in every month of the year, alike on both computers.
    std::map<std::int32_t, std::size_t> months;
    for (const auto& [minute, digest] : at_host)
        if (const auto theirs = at_guest.find(minute); theirs != at_guest.end()) {
            EXPECT_EQ(theirs->second, digest) << "minute " << minute;
            ++months[static_cast<std::int32_t>(minute / sim::MINUTES_PER_MONTH)];
        }
    EXPECT_GE(months.size(), 12u);
    EXPECT_FALSE(host.app.game()->mp->desync_shown);
    EXPECT_FALSE(guest.app.game()->mp->desync_shown);

    // The guest goes back to the main menu, then connects again: its token
    // gives it its seat and its company back.
    ASSERT_TRUE(game_session(guest.app)->seat_token.has_value());
    for (int i = 0; i < 8 && !guest.app.game()->dialogs.empty(); ++i)
        ASSERT_TRUE(play::close_message(guest.p));
    ASSERT_TRUE(guest.p.click(play::ids::TOOL_FILE));
    ASSERT_TRUE(guest.p.click(play::ids::FILE_MAIN_MENU));
    ASSERT_TRUE(guest.p.click(play::ids::MESSAGE_OK));
    ASSERT_EQ(guest.app.game(), nullptr);
    ASSERT_TRUE(
        frames_until({&host, &guest}, [&] { return game_session(host.app)->peers.size() == 1; }));
    ASSERT_NO_FATAL_FAILURE(connect_to(guest, address));
    ASSERT_TRUE(frames_until({&host, &guest}, [&] {
        return in_game(guest.app) && company_of(guest.app) == guest_company;
    })) << play::screen_texts(guest.app.ui);
    EXPECT_EQ(company_name(guest.app, guest_company), "Valley Lines");

    // The host leaves: the guest hosts the game and plays on, its company
    // and railroad still its own.
    for (int i = 0; i < 8 && !host.app.game()->dialogs.empty(); ++i)
        ASSERT_TRUE(play::close_message(host.p));
    ASSERT_TRUE(host.p.click(play::ids::TOOL_FILE));
    ASSERT_TRUE(host.p.click(play::ids::FILE_MAIN_MENU));
    ASSERT_TRUE(host.p.click(play::ids::MESSAGE_OK));
    ASSERT_TRUE(frames_until({&guest}, [&] {
        const net::TcpSession* s = game_session(guest.app);
        return s && s->is_host() && s->peers.size() == 1;
    }));
    const std::int64_t month_on = guest.app.game()->world.clock + sim::MINUTES_PER_MONTH;
    ASSERT_TRUE(frames_until(
        {&guest},
        [&] {
            if (!guest.app.game()->dialogs.empty()) (void)play::close_message(guest.p);
            return guest.app.game()->world.clock >= month_on;
        },
        1000.0f));
    EXPECT_EQ(company_of(guest.app), guest_company);
    EXPECT_EQ(company_trains(guest.app), 1u);
    EXPECT_EQ(company_stations(guest.app), 2u);
}

// The guest closes the program in the middle of the game and starts it
// again: the token it kept in its saves folder is all it has, and it gives
// the guest its seat and company back. Without it the seat would stay shut:
// the only free seat is one whose token the host issued.
TEST(MpPlay, AGuestThatClosedTheProgramTakesItsSeatBackWithTheTokenItKept) {
    Seat host("Ada");
    Seat guest("Ben");
    std::string address;
    ASSERT_NO_FATAL_FAILURE(start_with_companies(host, guest, address));
    ASSERT_TRUE(frames_until({&host, &guest},
                             [&] { return game_session(guest.app)->seat_token.has_value(); }));
    const std::int32_t guest_company = company_of(guest.app);
    const std::filesystem::path kept = guest.install.saves / SEAT_TOKENS_FILE;
    ASSERT_TRUE(frames_until({&host, &guest}, [&] { return std::filesystem::exists(kept); }));

    guest.restart("Ben");
    ASSERT_EQ(guest.app.game(), nullptr);
    ASSERT_TRUE(
        frames_until({&host, &guest}, [&] { return game_session(host.app)->peers.size() == 1; }));
    // The seat went to the computer, which now plays the guest's company.
    const std::int32_t released = sim::find_record<sim::CompanyRecord>(
                                      host.app.game()->world.sim->map, guest_company)
                                      ->get(sim::CompanyRecord::chairman);
    EXPECT_EQ(sim::find_record<sim::PersonRecord>(host.app.game()->world.sim->map, released)
                  ->get(sim::PersonRecord::human),
              0);

    ASSERT_NO_FATAL_FAILURE(connect_to(guest, address));
    ASSERT_TRUE(frames_until({&host, &guest}, [&] {
        return in_game(guest.app) && company_of(guest.app) == guest_company;
    })) << play::screen_texts(guest.app.ui);
    EXPECT_EQ(person_of(guest.app), released);
    EXPECT_EQ(company_name(guest.app, guest_company), "Valley Lines");
    ASSERT_TRUE(frames_until({&host, &guest}, [&] {
        return sim::person_of_peer(host.app.game()->world, game_session(guest.app)->local_id) ==
               released;
    }));
}

}  // namespace
}  // namespace kelbo::game::mp_play
