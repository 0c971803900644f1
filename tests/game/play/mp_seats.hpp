#pragma once
// Two players on one computer, each at a window of its own with its own
// installation, saves and settings, in one network game over TCP on
// 127.0.0.1, reached only through the windows' input: hosting, connecting,
// approving, founding a company and building stations, track and trains.
// Every wait is bounded and ends at the outcome it waits for.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/buildtools/company_queries.hpp"
#include "game/info/local_player.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/mp/mp_game.hpp"
#include "net/net_wait.hpp"
#include "play/play_install.hpp"
#include "play/player.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/network/digest.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::game::mp_play {

inline constexpr std::uint32_t MENU_MULTI_PLAYER = 401;
inline constexpr std::uint32_t MP_HOST_GAME = 15001;
inline constexpr std::uint32_t MP_CONNECT = 15002;
inline constexpr std::uint32_t MP_CONNECT_OK = 15003;
inline constexpr std::uint32_t MP_APPROVE = 15012;
inline constexpr std::uint32_t MP_START = 15013;
inline constexpr std::uint32_t MP_LEAVE_LOBBY = 15014;
inline constexpr std::uint32_t MP_CHOOSE_MAP = 15016;
inline constexpr std::uint32_t MP_EXTRA_COMPUTER = 15050;
inline constexpr std::uint32_t MP_EASY = 15020;

inline constexpr std::chrono::seconds kWaitLimit{30};

using Tile = std::pair<std::int32_t, std::int32_t>;

// The host's line joins the two towns at their centres, the guest's runs
// six tiles south of it.
inline constexpr Tile ASHFORD_SOUTH{12, 18}, MILLBROOK_SOUTH{44, 26};

inline Config player_config(const std::string& name) {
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

inline const net::TcpSession& tcp_of(const MpSession& session) {
    return std::get<net::TcpSession>(session);
}

inline const net::TcpSession* game_session(const App& app) {
    const GameSession* g = app.game();
    return g && g->mp && g->mp->session ? &tcp_of(*g->mp->session) : nullptr;
}

inline bool in_game(const App& app) {
    const net::TcpSession* s = game_session(app);
    return s && s->state == net::SessionState::InGame;
}

inline std::int32_t person_of(const App& app) {
    return app.game() ? local_person(app.game()->world).value_or(0) : 0;
}

// Frames on every window, each of `dt_ms`, until `done` holds; false when it
// did not within the limit.
inline bool frames_until(const std::vector<Seat*>& seats, const std::function<bool()>& done,
                         float dt_ms = 16.0f) {
    return net::fixtures::wait_until(
        [&] {
            for (Seat* s : seats)
                s->app.update(dt_ms);
            return done();
        },
        kWaitLimit);
}

inline std::string port_of(const std::string& address) {
    return address.substr(address.rfind(':') + 1);
}

// Main menu, Multi Player, Host Game: the lobby of a new game on a port the
// kernel chose; the address the others type.
inline std::string host_a_game(Seat& host) {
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
inline void connect_to(Seat& guest, const std::string& address) {
    if (!guest.app.lobby) {
        ASSERT_TRUE(guest.p.click(MENU_MULTI_PLAYER));
    }
    ASSERT_TRUE(guest.p.click(MP_CONNECT));
    for (int i = 0; i < 40; ++i)
        guest.p.key(KeyCode::Backspace);
    guest.p.type(address);
    ASSERT_TRUE(guest.p.click(MP_CONNECT_OK));
}

inline std::size_t lobby_players(const App& app) {
    return app.lobby ? std::visit([](const auto& s) { return s.peers.size(); }, app.lobby->session)
                     : 0;
}

// The host's Choose Map pressed until the lobby plays the map of that name,
// at most once for each map the setup lists.
inline void choose_map(Seat& host, std::string_view name) {
    for (int i = 0; i < 16 && host.app.lobby && host.app.lobby->region != name; ++i)
        ASSERT_TRUE(host.p.click(MP_CHOOSE_MAP));
    ASSERT_TRUE(host.app.lobby);
    ASSERT_EQ(host.app.lobby->region, name) << play::screen_texts(host.app.ui);
}

// Both in the lobby with the host's setup, both approve, the host starts,
// and both windows show the running game.
inline void approve_and_start(Seat& host, Seat& guest) {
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

// The topmost dialog of the kind on the window's stack: the messages that
// the game shows meanwhile (a newspaper, a record, a notice) may lie above.
template <class T>
std::optional<T> open_dialog(const App& app) {
    const GameSession* g = app.game();
    if (!g) return std::nullopt;
    for (auto d = g->dialogs.rbegin(); d != g->dialogs.rend(); ++d)
        if (const T* record = d->as<T>()) return *record;
    return std::nullopt;
}

// The founding dialog, reached past the briefing; the name it proposes.
inline std::string open_founding(Seat& seat) {
    for (int i = 0; i < 4 && !play::find_widget(seat.app.ui, FOUND_COMPANY_ID) &&
                    play::find_widget(seat.app.ui, play::ids::DIALOG_OK);
         ++i)
        EXPECT_TRUE(seat.p.click(play::ids::DIALOG_OK));
    EXPECT_TRUE(play::find_widget(seat.app.ui, FOUND_COMPANY_ID))
        << play::screen_texts(seat.app.ui);
    const auto form = open_dialog<StartCompanyDialog>(seat.app);
    return form ? form->name : std::string();
}

// The founding dialog under the typed name; the company stands once the
// command came back through the session.
inline void found_company_named(Seat& seat, const std::string& name) {
    (void)open_founding(seat);
    ASSERT_TRUE(play::find_widget(seat.app.ui, FOUND_COMPANY_ID))
        << play::screen_texts(seat.app.ui);
    for (int i = 0; i < 40; ++i)
        seat.p.key(KeyCode::Backspace);
    seat.p.type(name);
    ASSERT_TRUE(seat.p.click(FOUND_COMPANY_ID));
}

// The host hosts the template scenario, the guest connects, both approve and
// each founds its company: Ada's Ashford Rail, Ben's Valley Lines.
inline void start_with_two_companies(Seat& host, Seat& guest) {
    const std::string address = host_a_game(host);
    ASSERT_FALSE(address.empty());
    ASSERT_NO_FATAL_FAILURE(connect_to(guest, address));
    ASSERT_NO_FATAL_FAILURE(approve_and_start(host, guest));
    ASSERT_NO_FATAL_FAILURE(found_company_named(host, "Ashford Rail"));
    ASSERT_NO_FATAL_FAILURE(found_company_named(guest, "Valley Lines"));
    ASSERT_TRUE(frames_until({&host, &guest}, [&] {
        return play::company_of(host.app) != 0 && play::company_of(guest.app) != 0;
    }));
}

inline std::string company_name(const App& app, std::int32_t company) {
    const auto c = sim::find_record<sim::CompanyRecord>(app.game()->world.sim->map, company);
    if (!c) return {};
    const auto run = c->run(sim::CompanyRecord::name);
    return std::string(run.begin(), std::find(run.begin(), run.end(), std::uint8_t{0}));
}

// The ids of the company's stations, or of its trains, on this computer.
inline std::vector<std::int32_t> owned_ids(const App& app, std::int32_t company, bool trains) {
    const formats::Map& map = app.game()->world.sim->map;
    std::vector<std::int32_t> ids;
    if (!trains) {
        for (const std::int32_t id : sim::pool_ids_i32(map, sim::StationRecord::pool))
            if (sim::find_record<sim::StationRecord>(map, id)->get(sim::StationRecord::owner) ==
                company)
                ids.push_back(id);
    } else {
        for (const std::int32_t id : sim::pool_ids_i32(map, sim::TrainRecord::pool))
            if (sim::find_record<sim::TrainRecord>(map, id)->get(sim::TrainRecord::company) ==
                company)
                ids.push_back(id);
    }
    return ids;
}
inline std::size_t company_stations(const App& app) {
    return owned_ids(app, play::company_of(app), false).size();
}
inline std::size_t company_trains(const App& app) {
    return owned_ids(app, play::company_of(app), true).size();
}

// Closes the messages on top of the stack as their player reads and closes
// them, down to the construction and fleet windows.
inline void close_messages(Seat& s) {
    for (int i = 0; i < 8; ++i) {
        const GameSession* g = s.app.game();
        if (!g || g->dialogs.empty()) return;
        switch (g->dialogs.back().kind()) {
            case DIALOG_STATION:
            case DIALOG_ENGINE_PURCHASE:
            case DIALOG_TRAIN_WINDOW:
            case DIALOG_FLEET:
                return;
            default:
                ASSERT_TRUE(play::close_message(s.p));
        }
    }
}

// The button clicked once the messages above it are read and closed.
inline void click_past_messages(Seat& s, std::uint32_t id) {
    ASSERT_NO_FATAL_FAILURE(close_messages(s));
    ASSERT_TRUE(s.p.click(id));
}

// The one id of `after` that `before` does not hold; none when there is not
// exactly one.
inline std::optional<std::int32_t> the_new_id(const std::vector<std::int32_t>& before,
                                              const std::vector<std::int32_t>& after) {
    std::vector<std::int32_t> added;
    for (const std::int32_t id : after)
        if (std::ranges::find(before, id) == before.end()) added.push_back(id);
    if (added.size() != 1) return std::nullopt;
    return added.front();
}

// A station on the tile: seen on both computers as the company's n-th, its
// window open on the builder's screen for that station, then closed.
inline void build_station(Seat& s, Seat& other, Tile tile, std::size_t n) {
    const std::int32_t company = play::company_of(s.app);
    const std::vector<std::int32_t> before = owned_ids(s.app, company, false);
    ASSERT_NO_FATAL_FAILURE(click_past_messages(s, play::ids::TOOL_STATION));
    s.p.click_tile(tile.first, tile.second);
    ASSERT_TRUE(frames_until({&s, &other}, [&] {
        return owned_ids(s.app, company, false).size() == n &&
               owned_ids(other.app, company, false).size() == n &&
               open_dialog<StationDialog>(s.app);
    })) << play::screen_texts(s.app.ui);
    const auto made = the_new_id(before, owned_ids(s.app, company, false));
    ASSERT_TRUE(made);
    EXPECT_EQ(open_dialog<StationDialog>(s.app)->station, static_cast<std::uint32_t>(*made));
    ASSERT_NO_FATAL_FAILURE(click_past_messages(s, play::ids::PANEL_CLOSE));
}

// Whether the train was started (TrainMark) on this computer.
inline bool train_started(const App& app, std::int32_t train) {
    const auto t = sim::find_record<sim::TrainRecord>(app.game()->world.sim->map, train);
    return t && t->get(sim::TrainRecord::start_ordered) != 0;
}

// The first engine on offer bought: a train of the company on both
// computers, started on both, its window open on the buyer's screen; the
// train's id. The window stays open.
inline std::optional<std::int32_t> await_bought_train(Seat& s, Seat& other,
                                                      const std::vector<std::int32_t>& before) {
    const std::int32_t company = play::company_of(s.app);
    const bool seen = frames_until({&s, &other}, [&] {
        const auto made = the_new_id(before, owned_ids(s.app, company, true));
        return made && owned_ids(other.app, company, true) == owned_ids(s.app, company, true) &&
               train_started(s.app, *made) && train_started(other.app, *made) &&
               open_dialog<TrainWindowDialog>(s.app);
    });
    EXPECT_TRUE(seen) << play::screen_texts(s.app.ui);
    if (!seen) return std::nullopt;
    const auto made = the_new_id(before, owned_ids(s.app, company, true));
    EXPECT_EQ(open_dialog<TrainWindowDialog>(s.app)->train, static_cast<std::uint32_t>(*made));
    close_messages(s);
    return made;
}

// Trains, Purchase: the first engine on offer, bought.
inline void click_purchase(Seat& s) {
    ASSERT_NO_FATAL_FAILURE(click_past_messages(s, play::ids::TOOL_TRAINS));
    ASSERT_NO_FATAL_FAILURE(click_past_messages(s, play::ids::PURCHASE));
}

// A station at each end, track between, a train calling at both: through the
// player's own window, each step seen applied by both computers before the
// next, and the windows of the station and the train open as in a game
// alone.
inline void build_line(Seat& s, Seat& other, Tile from, Tile to) {
    const std::int32_t company = play::company_of(s.app);
    ASSERT_NO_FATAL_FAILURE(build_station(s, other, from, company_stations(s.app) + 1));
    ASSERT_NO_FATAL_FAILURE(click_past_messages(s, play::ids::TOOL_TRACK));
    const double before_track = sim_company_cash(*s.app.game()->world.sim, company);
    s.p.drag_tiles(from, to);
    ASSERT_TRUE(frames_until({&s, &other}, [&] {
        return sim_company_cash(*s.app.game()->world.sim, company) < before_track - 30 * 1000.0;
    })) << play::screen_texts(s.app.ui);
    ASSERT_NO_FATAL_FAILURE(build_station(s, other, to, company_stations(s.app) + 1));
    const std::vector<std::int32_t> trains = owned_ids(s.app, company, true);
    ASSERT_NO_FATAL_FAILURE(click_purchase(s));
    ASSERT_TRUE(await_bought_train(s, other, trains));
    ASSERT_NO_FATAL_FAILURE(click_past_messages(s, play::ids::PANEL_CLOSE));
}

// File, Main Menu, Yes. The running game goes on meanwhile and may show a
// message over the menu or the question (a newspaper, a record, the year's
// report): it is closed as its player closes it, and the way taken again.
inline void leave_to_main_menu(Seat& s) {
    for (int tries = 0; tries < 8 && s.app.game(); ++tries) {
        for (int i = 0; i < 8 && s.app.game() && !s.app.game()->dialogs.empty(); ++i)
            ASSERT_TRUE(play::close_message(s.p));
        if (!s.app.game()) break;
        ASSERT_TRUE(s.p.click(play::ids::TOOL_FILE));
        if (!play::find_widget(s.app.ui, play::ids::FILE_MAIN_MENU)) continue;
        ASSERT_TRUE(s.p.click(play::ids::FILE_MAIN_MENU));
        if (!play::find_widget(s.app.ui, play::ids::MESSAGE_OK)) continue;
        ASSERT_TRUE(s.p.click(play::ids::MESSAGE_OK));  // "Yes"
    }
    ASSERT_EQ(s.app.game(), nullptr) << play::screen_widgets(s.app.ui);
}

// The daily state checks each computer took, by game minute.
using Checks = std::map<std::uint32_t, sim::StateDigest>;
inline void note_checks(const App& app, Checks& checks) {
    if (const net::TcpSession* s = game_session(app))
        for (const sim::DailySnapshot& d : s->recent_checks)
            checks.emplace(d.minute, d.digest);
}

// Frames of a second on both windows until the game clock of each passed
// `until`, the messages that show closed as their player closes them, the
// state checks noted.
inline bool play_until(Seat& a, Seat& b, std::int64_t until, Checks& checks_a, Checks& checks_b) {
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

}  // namespace kelbo::game::mp_play
