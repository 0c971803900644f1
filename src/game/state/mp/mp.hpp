#pragma once
// The application's door into multiplayer: the lobby record over a session
// on the in-memory hub or over TCP, its per-frame pump, the chat, the
// lobby setup and the approvals that travel as chat lines, and the setup
// record every new game starts from.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/map/map.hpp"
#include "formats/record.hpp"
#include "game/state/menus/front_end.hpp"
#include "net/session.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/scenario/rules/options.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

// The session of a lobby or of a running multiplayer game.
using MpSession = std::variant<net::MemSession, net::TcpSession>;

struct LobbyChatLine {
    std::string sender;  // "***" for the lobby's own notices
    std::string text;
    friend bool operator==(const LobbyChatLine&, const LobbyChatLine&) = default;
};

// The lobby keeps this many of its newest chat lines.
inline constexpr std::size_t LOBBY_CHAT_LINES = 500;

// The Character Profile being edited: what the other players will see.
struct ProfileEditor {
    std::string name;
    std::string description;
    bool description_focused = false;  // typed text goes to the description
    std::uint8_t portrait = 0;         // 0..40
};

struct MpLobby {
    MpSession session;
    std::string address{};  // "mem:host", the TCP host's own address, or the host's as typed
    std::vector<LobbyChatLine> chat{};  // oldest first
    std::string region{};
    // The host's map, whose new game under the lobby's setup starts with a
    // seat for every player; none for a lobby without one (its World as
    // it came starts).
    std::optional<FrontEndListEntry> map{};
    // How many players the map can seat; none without a map.
    std::optional<std::uint64_t> room{};
    std::optional<std::string> status{};
    NewGameSettings setup{};
    std::map<std::uint32_t, bool> approvals{};  // by seat id
    // The lines the lobby screen's keys edit: the connect prompt and its
    // address, the optional profile editor and the chat line.
    bool connect_open = false;
    std::string connect_address{};
    std::optional<ProfileEditor> profile{};
    std::string chat_line{};
    // Host: when each joiner that never approved came (lobby time); one
    // that has not approved within LOBBY_APPROVE_LIMIT_MS is removed.
    std::map<std::uint32_t, std::uint64_t> unapproved_since{};
    // The first player row the roster's box shows; the wheel over the box
    // moves it. The box's node is written while the lobby is drawn.
    std::size_t roster_first = 0;
    std::optional<ui::NodeIndex> roster_node{};
};

// The player rows the lobby's roster box holds at once.
inline constexpr std::size_t LOBBY_ROSTER_ROWS = 4;

// The first row the roster shows: `roster_first`, moved up where fewer
// players are left below it than the box holds.
std::size_t lobby_roster_first(const MpLobby& lobby);
// Moves the roster by `rows` (down when positive) within the players.
void scroll_lobby_roster(MpLobby& lobby, std::int64_t rows);

// How long the host waits for a joiner's first approval before removing it:
// a peer that never approves would keep Start Game disabled for ever.
inline constexpr std::uint64_t LOBBY_APPROVE_LIMIT_MS = 5 * 60 * 1000;
inline constexpr std::string_view LOBBY_NO_APPROVAL = "did not approve the settings in time";
inline constexpr std::string_view LOBBY_REMOVED = "removed from the game";

MpLobby mp_host_local(net::MemEndpoint endpoint, net::SessionSettings settings, sim::World world,
                      sim::SharedTables game_data, std::string region, NewGameSettings setup);
// Listens on every interface at the port.
std::expected<MpLobby, net::NetError> mp_host_tcp(std::uint16_t port, net::SessionSettings settings,
                                                  sim::World world, sim::SharedTables game_data,
                                                  std::string region, NewGameSettings setup);
// A seat token the host granted before is offered with the hello.
std::expected<MpLobby, net::NetError> mp_join_tcp(
    std::string_view host_addr, net::SessionSettings settings, sim::World world,
    sim::SharedTables game_data, std::optional<sim::SeatToken> seat_token = std::nullopt);

// Steps the session and shows its events in the lobby; returns them.
net::SessionEvents mp_lobby_pump(MpLobby& lobby, std::uint64_t now_ms);
// The first 900 characters of the text to every linked seat.
void mp_send_chat(MpSession& session, std::string_view text);
void mp_broadcast_setup(MpLobby& lobby);
void mp_setup_changed(MpLobby& lobby);
void mp_toggle_approve(MpLobby& lobby);
// Host: removes the player from the lobby (or from the running game).
void mp_kick(MpLobby& lobby, std::uint32_t seat);
bool mp_all_approved(const MpLobby& lobby);
// The round-trip time of the link to a seat in milliseconds; 0 for a seat
// without a link (the local one among them).
std::uint32_t mp_peer_rtt(const MpSession& session, std::uint32_t seat);
// Asks the session to start the game; a failure's text goes to `status`.
std::expected<void, net::NetError> mp_session_start(MpLobby& lobby);

// The setup line of the lobby setup, and the lobby setup read from one
// (none when the text is no setup line).
std::string mp_setup_line(std::string_view region, const NewGameSettings& setup);
std::string mp_approve_line(bool approve);
// Reads the fields of a setup line's body (the text between "[MP_SETUP:"
// and "]") into the region and setup; false with fewer than eight fields,
// when nothing changes.
bool mp_read_setup_fields(std::string_view body, std::string& region, NewGameSettings& setup);

// The revenue level of a percentage, 0..10.
std::uint8_t mp_revenue_level(std::int32_t pct);

// The fields of a new game's header block (`NewGameSetup::header_block`)
// that a campaign start writes.
struct NewGameHeaderFields {
    static constexpr std::size_t size = sim::NEW_GAME_HEADER_BLOCK_LEN;
    static constexpr formats::Field<NewGameHeaderFields, std::uint32_t> campaign_level{0};
    static constexpr formats::Field<NewGameHeaderFields, std::uint32_t> scenario{22};
    static constexpr formats::Field<NewGameHeaderFields, std::uint32_t> from_campaign{26};
    static constexpr formats::Field<NewGameHeaderFields, std::uint32_t> starting_bonus{42};
    static constexpr formats::Field<NewGameHeaderFields, std::uint8_t> campaign_number{61};
};

// The new game's year, seed, option byte and revenue levels, into a trailer
// that holds its player entries.
void mp_write_trailer(formats::Bytes& trailer, const NewGameSettings& settings, std::uint16_t year,
                      std::uint32_t seed, bool campaign);
// A campaign start's level, scenario, mark, bonus and campaign number.
void mp_write_campaign_header(formats::Bytes& header, const CampaignStart& campaign);

// The setup record of a new game from a map: the trailer's year, seed,
// option byte and revenue levels, and with a campaign the header's level,
// scenario, bonus and campaign number.
sim::NewGameSetup mp_start_game(const NewGameSettings& settings, const formats::Map& map,
                                const std::string& name,
                                const std::optional<CampaignStart>& campaign, std::uint32_t seed);

// The name a profile has before its player gives one.
inline constexpr std::string_view kUnnamedPlayer = "Player";

// How the lobby's and the game's notices name a player: its name, or its
// seat number when it has none of its own (empty, or the unnamed profile's).
std::string mp_player_label(std::string_view name, std::uint32_t seat);

// What `mp_seat_players` made of a map: how many of its players take part
// as humans, and how many players it added.
struct MpSeating {
    std::uint64_t humans = 0;
    std::uint32_t added = 0;
};

// Makes a map ready for a network game of `humans` players: where fewer of
// its roster's players take part as humans, new roster players (each with a
// persona of its own) take part as humans until there is one for every
// player, and `computers` more take part as computer players. Where the map
// has no free person, a player takes the place of a computer player the map
// lists; a map whose roster is empty lists its own persons first, and takes
// no others. Fewer humans than asked when the map cannot seat them all.
MpSeating mp_seat_players(formats::Map& map, std::uint64_t humans, std::uint64_t computers,
                          const sim::PersonaSource& personas, std::uint32_t& rng);

// How many human players the map can seat in a network game.
std::uint64_t mp_map_room(const formats::Map& map, const sim::PersonaSource& personas);
// What a lobby says of a map's room: "This map has room for N players."
std::string mp_room_text(std::uint64_t room);

}  // namespace kelbo::game
