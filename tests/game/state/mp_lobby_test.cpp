// The lobby over the in-memory hub: its creation, the setup and approval
// lines, the chat and its limit, and the setup record of a new game.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "game/state/mp/mp.hpp"
#include "state/mp_fixture.hpp"

namespace kelbo::game {
namespace {

using mp_fixtures::hub_guest;
using mp_fixtures::lobby_settings;
using mp_fixtures::lobby_tables;
using mp_fixtures::lobby_world;

// Runs real host and guest lobbies against each other through one net::MemHub, where a message is
// handled only when mp_lobby_pump runs on the receiving lobby. A test changes one end through a
// call such as mp_toggle_approve, or sends a raw chat text on its session, settles, and compares
// the fields of both ends. Setup changes travel as bracketed chat texts, which is why the chat log
// is checked beside the approvals. The MpStartGame tests need no hub: they write settings into
// byte blocks and compare single offsets.
const NewGameSettings& kMpEasyTwo = mp_fixtures::kLobbyEasyTwo;
using mp_fixtures::numbered_setup;

// A host lobby on the hub endpoint "dummy" and one guest, "two".
struct MpHubLobbies {
    // Members are constructed in this order: both lobbies are made from the hub, and the guest
    // dials an endpoint the host must already hold.
    net::MemHub hub;
    MpLobby host = mp_host_local(hub.endpoint("dummy"), lobby_settings("host"), lobby_world(2),
                                 lobby_tables(), "USA", kMpEasyTwo);
    MpLobby guest = hub_guest(hub, "two", "mem:dummy");

    // Settling here completes the join, so a test starts with the guest on seat 2 and holding the
    // host's setup.
    MpHubLobbies() { settle(); }
    // The host is pumped first, so what the guest sends in its turn is read by the host in the
    // next round at the earliest. Several rounds let such an exchange finish without waiting on a
    // clock.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            mp_lobby_pump(host, 0);
            mp_lobby_pump(guest, 0);
        }
    }
    // A chat text from the host's seat to the guest, pumped.
    void host_says(const std::string& text) {
        // Goes straight to the session and not through chat_line, so a bracketed text arrives
        // exactly as written.
        mp_send_chat(host.session, text);
        settle();
    }
};

// std::get throws if the session is of another kind. The reference points into the lobby and lives
// no longer than it.
net::MemSession& mp_mem_session(MpLobby& lobby) {
    return std::get<net::MemSession>(lobby.session);
}

TEST(MpLobby, AHostOnOneComputerIsMemHostWithItsSeatNotApproving) {
    net::MemHub hub;
    MpLobby lobby = mp_host_local(hub.endpoint("dummy"), lobby_settings("host"), lobby_world(2),
                                  lobby_tables(), "USA", kMpEasyTwo);
    // The address is not the endpoint's name: a guest reaches this host by dialling "mem:dummy".
    EXPECT_EQ(lobby.address, "mem:host");
    EXPECT_EQ(lobby.approvals, (std::map<std::uint32_t, bool>{{1, false}}));
    EXPECT_EQ(mp_mem_session(lobby).state, net::SessionState::Lobby);
    EXPECT_EQ(lobby.region, "USA");
    EXPECT_EQ(lobby.setup, kMpEasyTwo);
    EXPECT_FALSE(lobby.status);
}

TEST(MpLobby, AJoinedGuestGetsTheSetupAndItsSeat) {
    MpHubLobbies lobbies;
    EXPECT_EQ(mp_mem_session(lobbies.guest).local_id, 2u);
    EXPECT_EQ(lobbies.guest.region, "USA");
    EXPECT_EQ(lobbies.guest.setup, kMpEasyTwo);
    // The two maps differ after a join: the guest has an entry for its own seat only, the host one
    // for each seat.
    EXPECT_EQ(lobbies.guest.approvals, (std::map<std::uint32_t, bool>{{2, false}}));
    EXPECT_EQ(lobbies.host.approvals, (std::map<std::uint32_t, bool>{{1, false}, {2, false}}));
    EXPECT_EQ(lobbies.host.chat,
              (std::vector<LobbyChatLine>{{"***", "Player two entered the lobby"}}));
    EXPECT_TRUE(lobbies.guest.chat.empty());
}

TEST(MpLobby, SetupLinesAreWrittenAndReadFieldByField) {
    // After the region come the difficulty as a number, the financial and industrial models by
    // name, the sandbox flag, the human and computer percentages, and the computer players.
    EXPECT_EQ(mp_setup_line("USA", kMpEasyTwo), "[MP_SETUP:USA:0:Basic:Basic:false:20:-10:2]");
    struct Case {
        std::string body;
        bool read;
        std::string region;
        NewGameSettings setup;
    };
    // These values differ from those in most lines below, so a field that was kept can be told
    // from one that was read: a percentage of 7 in a result was never in the line.
    const NewGameSettings before{.computer_players = 5,
                                 .human_revenue_pct = 7,
                                 .computer_revenue_pct = 7,
                                 .difficulty = DifficultyPreset::Expert,
                                 .financial_model = ModelLevel::Advanced,
                                 .industrial_model = ModelLevel::Advanced,
                                 .sandbox = true};
    // The largest 64-bit count must come out as 8, the upper limit, and not wrap or fail to parse.
    const std::string max_u64 = std::to_string(std::numeric_limits<std::uint64_t>::max());
    // Unreadable numbers keep the old value, readable ones are clamped, an unknown model name
    // reads as Expert, and a flag other than "true" is false. In
    // "U:SA:0:Basic:Basic:false:20:-10:2" the difficulty "SA" keeps 3, the model "0" gives 2, the
    // human percentage "false" keeps 7, the computer percentage is 20, and the player count "-10"
    // keeps 5.
    for (const Case& c : {
             Case{"Europe:1:Advanced:Advanced:false:0:0:3", true, "Europe",
                  numbered_setup(3, 0, 0, 1, 1, 1, false)},
             Case{"USA:9:Basic:Basic:false:20:-10:2", true, "USA",
                  numbered_setup(2, 20, -10, 4, 0, 0, false)},
             Case{"USA:x:Basic:Basic:false:20:-10:2", true, "USA",
                  numbered_setup(2, 20, -10, 3, 0, 0, false)},
             Case{"USA:0:basic:Basic:false:20:-10:2", true, "USA",
                  numbered_setup(2, 20, -10, 0, 2, 0, false)},
             Case{"USA:+1:Expert:Advanced:true:+20:-99:" + max_u64, true, "USA",
                  numbered_setup(8, 20, -50, 1, 2, 1, true)},
             Case{"USA:-1:Basic:Basic:TRUE:1e3:99:-2", true, "USA",
                  numbered_setup(5, 7, 50, 3, 0, 0, false)},
             // A region with ":" shifts every later field by one.
             Case{"U:SA:0:Basic:Basic:false:20:-10:2", true, "U",
                  numbered_setup(5, 7, 20, 3, 2, 0, false)},
             Case{"Mid:1:Basic:Basic:false:0:0:3:extra", true, "Mid",
                  numbered_setup(3, 0, 0, 1, 0, 0, false)},
             Case{"A:B", false, "old", before},
         }) {
        SCOPED_TRACE(c.body);
        std::string region = "old";
        NewGameSettings setup = before;
        // With too few fields the call returns false and leaves both outputs as they were; surplus
        // fields are ignored.
        EXPECT_EQ(mp_read_setup_fields(c.body, region, setup), c.read);
        EXPECT_EQ(region, c.region);
        EXPECT_EQ(setup, c.setup);
    }
}

TEST(MpLobby, TheHostsSetupLineChangesTheGuestsSetupAndWithdrawsItsApproval) {
    MpHubLobbies lobbies;
    mp_toggle_approve(lobbies.guest);
    lobbies.settle();
    ASSERT_TRUE(lobbies.guest.approvals.at(2));
    ASSERT_TRUE(lobbies.host.approvals.at(2));

    lobbies.host.region = "Europe";
    lobbies.host.setup = numbered_setup(3, 0, 0, 1, 1, 1, false);
    // Writing the fields sends nothing by itself; this call tells the guests and withdraws the
    // approvals.
    mp_setup_changed(lobbies.host);
    lobbies.settle();
    EXPECT_EQ(lobbies.guest.region, "Europe");
    EXPECT_EQ(lobbies.guest.setup, numbered_setup(3, 0, 0, 1, 1, 1, false));
    EXPECT_FALSE(lobbies.guest.approvals.at(2));
    EXPECT_FALSE(lobbies.host.approvals.at(2));
    EXPECT_TRUE(lobbies.guest.chat.empty());

    // A short line still withdraws the approval and is not shown.
    mp_toggle_approve(lobbies.guest);
    // The toggle above has already set the guest's own entry to true, so false afterwards can only
    // come from this line.
    lobbies.host_says("[MP_SETUP:A:B]");
    EXPECT_FALSE(lobbies.guest.approvals.at(2));
    EXPECT_EQ(lobbies.guest.region, "Europe");
    EXPECT_TRUE(lobbies.guest.chat.empty());
}

TEST(MpLobby, ASetupLineFromAGuestChangesNothingAndIsNotShown) {
    MpHubLobbies lobbies;
    // The line is well formed and would be taken from the host, so the sender alone decides here.
    mp_send_chat(lobbies.guest.session, "[MP_SETUP:Mars:2:Expert:Expert:true:0:0:8]");
    lobbies.settle();
    EXPECT_EQ(lobbies.host.region, "USA");
    EXPECT_EQ(lobbies.host.setup, kMpEasyTwo);
    EXPECT_EQ(lobbies.host.chat.size(), 1u);  // the guest's arrival only
}

TEST(MpLobby, ChatTextsThatAreNoValidLineAreShownAsChatOthersDropped) {
    struct Case {
        std::string text;
        bool shown;
    };
    // A text counts as a line only with its closing bracket: "[MP_APPROVE:yes]" is swallowed
    // though it has no valid value, while "[MP_APPROVE:" is plain chat. The last case shows that
    // placeholders pass through unexpanded.
    for (const Case& c : {Case{"[MP_APPROVE:TRUE]", false}, Case{"[MP_APPROVE:yes]", false},
                          Case{"[MP_APPROVE:", true}, Case{"[MP_SETUP:", true},
                          Case{"[MP_SETUP:USA:0:Basic", true}, Case{"Player %1 {}", true}}) {
        SCOPED_TRACE(c.text);
        MpHubLobbies lobbies;
        lobbies.host_says(c.text);
        const std::vector<LobbyChatLine> shown =
            c.shown ? std::vector<LobbyChatLine>{{"host", c.text}} : std::vector<LobbyChatLine>{};
        EXPECT_EQ(lobbies.guest.chat, shown);
        // The upper-case TRUE does not even add an entry for the host's seat 1.
        EXPECT_EQ(lobbies.guest.approvals, (std::map<std::uint32_t, bool>{{2, false}}));
    }
}

TEST(MpLobby, ApprovalsTravelAndEveryListedSeatMustApprove) {
    MpHubLobbies lobbies;
    EXPECT_FALSE(mp_all_approved(lobbies.host));
    mp_toggle_approve(lobbies.host);
    lobbies.settle();
    EXPECT_FALSE(mp_all_approved(lobbies.host));  // seat 2 not yet
    mp_toggle_approve(lobbies.guest);
    lobbies.settle();
    EXPECT_TRUE(mp_all_approved(lobbies.host));
    // The guest reaches the same answer from its own map, so the host's approval has travelled
    // too.
    EXPECT_TRUE(mp_all_approved(lobbies.guest));
    // Toggled again: false, and it travels as false.
    mp_toggle_approve(lobbies.guest);
    lobbies.settle();
    EXPECT_FALSE(lobbies.host.approvals.at(2));
    mp_toggle_approve(lobbies.guest);
    lobbies.settle();

    // A listed seat without an entry keeps the game from starting.
    lobbies.host.approvals.erase(2);
    EXPECT_FALSE(mp_all_approved(lobbies.host));
    // Set to true again so that the reset below has something to withdraw on both seats.
    lobbies.host.approvals[2] = true;
    mp_setup_changed(lobbies.host);
    // The reset keeps the entries and turns them false, the host's own included.
    EXPECT_EQ(lobbies.host.approvals, (std::map<std::uint32_t, bool>{{1, false}, {2, false}}));
    EXPECT_FALSE(mp_all_approved(lobbies.host));
}

TEST(MpLobby, TogglingBeforeTheWelcomeWorksOnSeatZero) {
    net::MemHub hub;
    // Nothing pumps or answers on this endpoint, so the guest never gets a seat and its local id
    // stays 0.
    auto host_end = hub.endpoint("raw");
    MpLobby guest = hub_guest(hub, "two", "mem:raw");
    mp_toggle_approve(guest);
    EXPECT_EQ(guest.approvals, (std::map<std::uint32_t, bool>{{0, true}}));
    // An empty list of seats counts as not approved, although the only entry in the map is true.
    EXPECT_FALSE(mp_all_approved(guest));  // no seats in the session yet
}

TEST(MpLobby, AChatTextIsCutToNineHundredCharacters) {
    MpHubLobbies lobbies;
    std::string long_text;
    // Each character is two bytes in UTF-8, so the text has 2000 bytes and the 900 characters kept
    // are 1800. A limit counted in bytes would keep only 450 characters.
    for (int k = 0; k < 1000; ++k)
        long_text += "\xc3\xa9";
    lobbies.host_says(long_text);
    ASSERT_EQ(lobbies.guest.chat.size(), 1u);
    EXPECT_EQ(lobbies.guest.chat.front().text, long_text.substr(0, 1800));
}

TEST(MpLobby, TheLobbyKeepsItsNewestFiveHundredChatLines) {
    MpHubLobbies lobbies;
    // 501 lines numbered 0 to 500 go out before any pump; one over the limit, so exactly "0" falls
    // out.
    for (int k = 0; k < 501; ++k)
        mp_send_chat(lobbies.host.session, std::to_string(k));
    lobbies.settle();
    ASSERT_EQ(lobbies.guest.chat.size(), LOBBY_CHAT_LINES);
    EXPECT_EQ(lobbies.guest.chat.front().text, "1");
    EXPECT_EQ(lobbies.guest.chat.back().text, "500");
}

TEST(MpLobby, AGuestLeavingTakesItsApprovalAndIsAnnounced) {
    MpHubLobbies lobbies;
    std::get<net::MemSession>(lobbies.guest.session).leave();
    lobbies.settle();
    // The entry must be gone, not just false.
    EXPECT_EQ(lobbies.host.approvals, (std::map<std::uint32_t, bool>{{1, false}}));
    EXPECT_EQ(lobbies.host.chat.back(), (LobbyChatLine{"***", "Player two left the lobby"}));
}

TEST(MpLobby, AStartThatIsNotTheHostsShowsItsText) {
    MpHubLobbies lobbies;
    EXPECT_FALSE(mp_session_start(lobbies.guest));
    // The refusal leaves its reason in the status and the session in the lobby, so the host's
    // start still works.
    EXPECT_EQ(lobbies.guest.status, "only the host in the lobby can start");
    EXPECT_TRUE(mp_session_start(lobbies.host));
    lobbies.settle();
    EXPECT_EQ(mp_mem_session(lobbies.host).state, net::SessionState::InGame);
    EXPECT_EQ(mp_mem_session(lobbies.guest).state, net::SessionState::InGame);
}

TEST(MpStartGame, RevenueLevelsFollowThePercentages) {
    // The rows fit 5 + pct / 5 with the division cut toward zero, held to 0 to 10: -24 gives 5 - 4
    // = 1, -25 gives 0, and 24 gives 9. The two extremes must not overflow on the way.
    const std::vector<std::pair<std::int32_t, std::uint8_t>> table = {
        {-50, 0},
        {-30, 0},
        {-29, 0},
        {-25, 0},
        {-24, 1},
        {0, 5},
        {24, 9},
        {25, 10},
        {50, 10},
        {std::numeric_limits<std::int32_t>::min(), 0},
        {std::numeric_limits<std::int32_t>::max(), 10}};
    for (const auto& [pct, level] : table)
        EXPECT_EQ(mp_revenue_level(pct), level) << pct;
}

TEST(MpStartGame, TheTrailerTakesTheSetupWhenItHoldsThePlayerEntries) {
    const NewGameSettings settings{.computer_players = 1,
                                   .human_revenue_pct = 20,
                                   .computer_revenue_pct = -10,
                                   .difficulty = DifficultyPreset::Easy,
                                   .financial_model = ModelLevel::Advanced,
                                   .industrial_model = ModelLevel::Expert,
                                   .sandbox = true};
    // Byte 53 is the last one checked below, and a trailer of 53 bytes ends just before it. Such a
    // block is left wholly untouched, not filled in part.
    formats::Bytes short_trailer(53, 0xAB);
    mp_write_trailer(short_trailer, settings, 1850, 77, false);
    EXPECT_EQ(short_trailer, formats::Bytes(53, 0xAB));

    formats::Map map;
    map.year = 1850;
    map.trailer.assign(formats::TRAILER_LEN, 0);
    map.trailer[50] = 0xC0;
    const sim::NewGameSetup setup = mp_start_game(settings, map, "Game", std::nullopt, 0x01020304);
    // The year is stored low byte first, and so is the seed: 0x01020304 puts 0x04 at 46 and 0x01
    // at 49.
    EXPECT_EQ(setup.trailer[34] | setup.trailer[35] << 8, 1850);
    EXPECT_EQ(setup.trailer[46], 0x04);
    EXPECT_EQ(setup.trailer[49], 0x01);
    // The top bit comes from the map's own byte. Below it sit the financial model, Advanced as 1,
    // shifted by three, and the industrial model, Expert as 2.
    EXPECT_EQ(setup.trailer[50], 0x80 | 0x40 | 1 << 3 | 2);
    // Revenue levels: 20 percent gives 5 + 4 = 9 and -10 percent gives 5 - 2 = 3.
    EXPECT_EQ(setup.trailer[52], 9);
    EXPECT_EQ(setup.trailer[53], 3);

    map.trailer[50] = 0x7F;
    const sim::NewGameSetup campaign =
        mp_start_game(settings, map, "Game", CampaignStart{1, 4, 2, 1}, 9);
    // 0x12 is 2 << 3 | 2, so the campaign start changes the shifted field from 1 to 2. The map's
    // low bits, all set in 0x7F, are replaced and its clear top bit stays clear.
    EXPECT_EQ(campaign.trailer[50], 0x40 | 0x12);
    EXPECT_EQ(campaign.campaign, 1);
}

TEST(MpStartGame, ACampaignHeaderTakesOnlyTheFieldsItHolds) {
    const CampaignStart start{.campaign = 1, .scenario = 4, .level = 2, .starting_bonus = 1};
    // Thirty bytes reach the fields at 0, 22 and 26 but not those at 42 and 61, which must be
    // skipped without growing the block. Comparing the whole vector also proves that no other byte
    // changes.
    formats::Bytes header(30, 0);
    mp_write_campaign_header(header, start);
    formats::Bytes expected(30, 0);
    expected[0] = 2;
    expected[22] = 4;
    expected[26] = 1;
    EXPECT_EQ(header, expected);

    formats::Bytes full(sim::NEW_GAME_HEADER_BLOCK_LEN, 0);
    mp_write_campaign_header(full, start);
    EXPECT_EQ(full[42], 1);
    EXPECT_EQ(full[61], 1);
}

}  // namespace
}  // namespace kelbo::game
