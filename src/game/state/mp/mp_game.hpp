#pragma once
// The mp folder. A running network game: the record that holds its session
// once the lobby handed it over, the per-frame pump with the chat overlay,
// the notice of a player who left and the out-of-sync warning, each seat's
// round-trip time, the player's own commands that screens wait for until the
// session applied them, and the hand-over from the lobby.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/state/mp/mp.hpp"
#include "sim/world/command.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

// How long the overlay's and the notices' texts stay, in seconds, and how
// many chat lines the overlay keeps.
inline constexpr float MP_CHAT_LINE_S = 14.0f;
inline constexpr std::size_t MP_CHAT_LINES = 6;
inline constexpr float MP_LEFT_NOTICE_S = 8.0f;
inline constexpr float MP_DESYNC_WARNING_S = 5.0f;

// One event of the multiplayer game pump that the shell shows.
struct MpEvent {
    enum class Kind : std::uint8_t { PlayerLeft, HostMigrated, OutOfSync, Other };
    Kind kind = Kind::Other;
    std::string name{};      // PlayerLeft
    std::uint32_t seat = 0;  // HostMigrated: the new host
    std::uint32_t minute = 0;
    std::string detail{};  // OutOfSync: the differing sections; Other: an error's text
    friend bool operator==(const MpEvent&, const MpEvent&) = default;
};

// One seat of the running game, as the session's roster has it.
struct MpSeat {
    std::string name;
    std::string description;
    std::uint32_t id = 0;
    bool local = false;            // the player at this machine
    std::uint32_t latency_ms = 0;  // the last measured round trip, 0 when none
    friend bool operator==(const MpSeat&, const MpSeat&) = default;
};

// What a screen waits for from a construction command of this machine's
// player: the session applies the command later, in the host's order, and
// only then does the World know the station it built or the train it made.
enum class MpAwaitKind : std::uint8_t {
    StationWindow,  // the window of the station a Build makes
    TrainWindow,    // the window of the train a BuyTrain makes
    TrainStart,     // the start (TrainMark) of that train
};
// How long a screen waits for its command to come back applied, in
// milliseconds of the application clock: a command comes back within a few
// seconds of play, a lost one never.
inline constexpr std::uint64_t MP_ANSWER_LIMIT_MS = 30'000;

struct MpAwaited {
    MpAwaitKind kind = MpAwaitKind::StationWindow;
    sim::BuildCommand command{};  // as sent; the applied command equal to it answers
    std::uint64_t sent_ms = 0;    // the application clock when it was sent
    std::uint64_t limit_ms = MP_ANSWER_LIMIT_MS;  // answered with no result after this
    friend bool operator==(const MpAwaited&, const MpAwaited&) = default;
};
// An awaited command's outcome: the World's result word of the applied
// command, or none when no applied command answered it in time (the host
// refused it for its seat, or it was lost on the way).
struct MpAnswer {
    MpAwaited awaited;
    std::optional<std::uint64_t> result;
    friend bool operator==(const MpAnswer&, const MpAnswer&) = default;
};

// The multiplayer part of a game session. The game's one World is the
// session's, kept in the game session's `world` where every screen reads it
// (the session was pointed there when the game began).
struct MpGame {
    // The session that runs the game, moved here from the lobby; none only
    // in a drawing of the panels without a network.
    std::optional<MpSession> session;
    std::string host_address;   // as the lobby had it
    std::vector<MpSeat> seats;  // the roster, refreshed by each pump
    struct ChatLine {
        std::string sender;
        std::string text;
        float seconds_left = MP_CHAT_LINE_S;
        friend bool operator==(const ChatLine&, const ChatLine&) = default;
    };
    std::vector<ChatLine> chat_lines;  // the overlay, oldest first, at most 6
    bool chat_open = false;
    std::string chat_line;                   // being typed
    std::optional<std::string> left_notice;  // who left most recently
    float left_notice_time = 0;              // seconds
    bool desync_shown = false;
    std::uint32_t desync_minute = 0;
    float desync_time = 0;  // seconds
    // The serial of the dialog that the out-of-sync event pushed; the
    // warning's time-out removes that dialog and no other.
    std::optional<std::uint64_t> out_of_sync_dialog;
    // The gameplay fix bits this machine last submitted: the next switch
    // starts from them, since the batch that carries them may not be back.
    std::optional<std::uint64_t> fix_bits_sent;
    // The person whose seat was last offered the founding dialog: it is
    // offered once per person the local seat comes to hold.
    std::optional<std::int32_t> founding_offered_to;
    // The commands of this player that screens wait for, oldest first.
    std::vector<MpAwaited> awaited;

    // The local player's command to the session: applied at once with fewer
    // than two seats, else carried in the lockstep batches.
    void submit(const sim::WorldCommand& command);
};

// Ages the overlay and the notices by the frame, polls the session at the
// application clock and shows its events; returns them in the session's
// order. Names and texts of peers are shown as data, never as templates.
std::vector<MpEvent> mp_game_pump(MpGame& mp, std::uint64_t clock_ms, float dt_ms);
// Takes the construction commands the World applied since the last call and
// answers each awaited command (`MpGame::awaited`) with the first applied
// one equal to it, in the order they were sent; the others of the World
// (other players' commands) answer nothing. A command that waited its limit
// is answered with no result. Never waits itself.
std::vector<MpAnswer> mp_take_answers(MpGame& mp, sim::World& world, std::uint64_t clock_ms);
// Appends a line to the overlay (14 seconds, the oldest dropped past 6).
void mp_push_chat_line(MpGame& mp, const std::string& name, const std::string& text);
// The seat's last measured round trip in milliseconds; 0 for this machine's
// own seat, a seat without a link and one that never answered a ping.
std::uint32_t mp_peer_rtt(const MpGame& mp, std::uint32_t seat);
// The seats of the session's roster with their round trips.
std::vector<MpSeat> mp_roster_seats(const MpGame& mp);

// The hand-over of a lobby whose game began: its session moves into the
// game record and its World into `home`, the game session's World, which
// the session runs from then on. Nothing is copied.
MpGame mp_game_from_lobby(MpLobby&& lobby, sim::World& home);

}  // namespace kelbo::game
