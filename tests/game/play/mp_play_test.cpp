// Two players on one computer, each in a window of its own with its own
// installation and saves, play one network game over TCP on 127.0.0.1 only
// through the windows' input: one hosts, the other connects, both approve,
// each founds a company through the founding dialog and builds a railroad.
// Every wait is bounded and ends at the outcome it waits for.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "game/saves/seat_tokens.hpp"
#include "play/mp_seats.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/network/seats.hpp"
#include "sim/network/state_digest.hpp"
#include "sim/tick/clock.hpp"
#include "support/install/synthetic_install.hpp"

namespace kelbo::game::mp_play {
namespace {

using play::company_of;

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

    // Both were offered Start New Company, each under a name of its own;
    // each founds its own.
    const std::string host_proposal = open_founding(host), guest_proposal = open_founding(guest);
    EXPECT_FALSE(host_proposal.empty());
    EXPECT_NE(host_proposal, guest_proposal);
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

// Each player builds a line of its own, then the guest asks for top speed
// and both play a game year: a state check in every month, alike on both
// computers.
void build_and_play_a_year(Seat& host, Seat& guest) {
    ASSERT_NO_FATAL_FAILURE(build_line(host, guest, play::ASHFORD, play::MILLBROOK));
    ASSERT_NO_FATAL_FAILURE(build_line(guest, host, ASHFORD_SOUTH, MILLBROOK_SOUTH));
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(guest.p.click(play::ids::SPEED_UP));
    ASSERT_TRUE(frames_until({&host, &guest}, [&] {
        return host.app.game()->world.speed == guest.app.game()->world.speed &&
               host.app.game()->world.speed >= 5;
    }));
    Checks at_host, at_guest;
    const std::int64_t year_on = host.app.game()->world.clock + sim::MINUTES_PER_YEAR;
    ASSERT_TRUE(play_until(host, guest, year_on, at_host, at_guest));
    std::map<std::int32_t, std::size_t> months;
    for (const auto& [minute, digest] : at_host)
        if (const auto theirs = at_guest.find(minute); theirs != at_guest.end()) {
            EXPECT_EQ(theirs->second, digest) << "minute " << minute;
            ++months[static_cast<std::int32_t>(minute / sim::MINUTES_PER_MONTH)];
        }
    EXPECT_GE(months.size(), 12u);
    EXPECT_FALSE(host.app.game()->mp->desync_shown);
    EXPECT_FALSE(guest.app.game()->mp->desync_shown);
}

TEST(MpPlay, TwoPlayersBuildARailroadWorldTogetherLeaveComeBackAndPlayOnWithoutTheHost) {
    Seat host("Ada", true);
    Seat guest("Ben");
    ASSERT_NO_FATAL_FAILURE(start_with_two_companies(host, guest));
    const std::string address = "127.0.0.1:" + port_of(host.app.game()->mp->host_address);

    ASSERT_NO_FATAL_FAILURE(build_and_play_a_year(host, guest));
    const std::int32_t guest_company = company_of(guest.app);

    // The guest goes back to the main menu, then connects again: its token
    // gives it its seat and its company back.
    ASSERT_TRUE(game_session(guest.app)->seat_token.has_value());
    ASSERT_NO_FATAL_FAILURE(leave_to_main_menu(guest));
    ASSERT_TRUE(
        frames_until({&host, &guest}, [&] { return game_session(host.app)->peers.size() == 1; }));
    ASSERT_NO_FATAL_FAILURE(connect_to(guest, address));
    ASSERT_TRUE(frames_until({&host, &guest}, [&] {
        return in_game(guest.app) && company_of(guest.app) == guest_company;
    })) << play::screen_texts(guest.app.ui);
    EXPECT_EQ(company_name(guest.app, guest_company), "Valley Lines");

    // The host leaves: the guest hosts the game and plays on, its company
    // and railroad still its own.
    ASSERT_NO_FATAL_FAILURE(leave_to_main_menu(host));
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

// A map as older maps come: its roster lists nobody, and its four persons,
// one human and three computers, all play. Chosen in the lobby, it seats
// four players, the guest in a computer's place; a fifth is told there is
// no room. Both players found, build and play a year alike.
TEST(MpPlay, AMapThatListsItsOwnPersonsSeatsEveryPlayerUpToItsRoom) {
    Seat host("Ada");
    Seat guest("Ben");
    const std::string address = host_a_game(host);
    ASSERT_FALSE(address.empty());
    ASSERT_NO_FATAL_FAILURE(choose_map(host, support::OWN_PERSONS_MAP_NAME));
    ASSERT_NO_FATAL_FAILURE(connect_to(guest, address));

    // Two more fill the map's four seats; a fifth is turned away, told why.
    Seat cid("Cid"), dee("Dee"), eve("Eve");
    ASSERT_NO_FATAL_FAILURE(connect_to(cid, address));
    ASSERT_NO_FATAL_FAILURE(connect_to(dee, address));
    ASSERT_TRUE(
        frames_until({&host, &guest, &cid, &dee}, [&] { return lobby_players(host.app) == 4; }));
    ASSERT_NO_FATAL_FAILURE(connect_to(eve, address));
    const std::string told = "Connection rejected: This map has room for 4 players.";
    // The refused player is back on the main menu, the reason in sight.
    ASSERT_TRUE(frames_until({&host, &guest, &cid, &dee, &eve}, [&] {
        const FrontEndState* fe = eve.app.front_end();
        return !eve.app.lobby && fe && fe->pending_message == told;
    })) << play::screen_texts(eve.app.ui);
    EXPECT_EQ(lobby_players(host.app), 4u);
    for (Seat* s : {&cid, &dee})
        ASSERT_TRUE(s->p.click(MP_LEAVE_LOBBY));
    ASSERT_TRUE(frames_until({&host, &guest}, [&] { return lobby_players(host.app) == 2; }));

    ASSERT_NO_FATAL_FAILURE(approve_and_start(host, guest));
    for (Seat* s : {&host, &guest})
        EXPECT_EQ(s->app.game()->scenario_name, support::OWN_PERSONS_MAP_NAME);
    // Each holds a person of the map's own, the guest a computer's.
    const std::int32_t ada = person_of(host.app), ben = person_of(guest.app);
    ASSERT_NE(ada, 0);
    ASSERT_NE(ben, 0);
    EXPECT_NE(ada, ben);
    for (Seat* s : {&host, &guest}) {
        const formats::Map& map = s->app.game()->world.sim->map;
        EXPECT_EQ(sim::pool_ids(map.pool(sim::PersonRecord::pool)).size(),
                  static_cast<std::size_t>(support::OWN_PERSONS_MAP_PERSONS));
        std::size_t humans = 0;
        for (const std::uint64_t id : sim::pool_ids(map.pool(sim::PersonRecord::pool)))
            humans +=
                sim::find_record<sim::PersonRecord>(map, id)->get(sim::PersonRecord::human) != 0;
        EXPECT_EQ(humans, 2u);
    }
    ASSERT_NO_FATAL_FAILURE(found_company_named(host, "Ashford Rail"));
    ASSERT_NO_FATAL_FAILURE(found_company_named(guest, "Valley Lines"));
    ASSERT_TRUE(frames_until(
        {&host, &guest}, [&] { return company_of(host.app) != 0 && company_of(guest.app) != 0; }));
    EXPECT_NE(company_of(host.app), company_of(guest.app));
    ASSERT_NO_FATAL_FAILURE(build_and_play_a_year(host, guest));
}

// The guest closes the program in the middle of the game and starts it
// again: the token it kept in its saves folder is all it has, and it gives
// the guest its seat and company back. Without it the seat would stay shut:
// the only free seat is one whose token the host issued.
TEST(MpPlay, AGuestThatClosedTheProgramTakesItsSeatBackWithTheTokenItKept) {
    Seat host("Ada");
    Seat guest("Ben");
    ASSERT_NO_FATAL_FAILURE(start_with_two_companies(host, guest));
    const std::string address = "127.0.0.1:" + port_of(host.app.game()->mp->host_address);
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
    const formats::Map& at_host = host.app.game()->world.sim->map;
    const std::int32_t released = sim::find_record<sim::CompanyRecord>(at_host, guest_company)
                                      ->get(sim::CompanyRecord::chairman);
    EXPECT_EQ(sim::find_record<sim::PersonRecord>(at_host, released)->get(sim::PersonRecord::human),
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
