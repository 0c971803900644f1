#pragma once
// The records of the subsystems around the application shell that are not
// built yet: the in-game window's history, the editor and the multiplayer
// part. Each holds only what the shell reads or writes of it.

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/map.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/scenario_texts.hpp"
#include "game/state/front_end.hpp"
#include "game/state/mp.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

// One event of a game's history: its game date, the one-line headline, the
// full text, the tile "Show on map" centres, whether the Notices option of
// its category was on when it was added, and the category.
struct EventHistoryEntry {
    std::string date;
    std::string headline;
    std::string body;
    std::optional<std::pair<std::int32_t, std::int32_t>> location;
    bool shown = true;
    std::uint8_t category = 0;
    friend bool operator==(const EventHistoryEntry&, const EventHistoryEntry&) = default;
};

// One event of the multiplayer game pump that the shell shows.
struct MpEvent {
    enum class Kind : std::uint8_t { PlayerLeft, HostMigrated, OutOfSync, Other };
    Kind kind = Kind::Other;
    std::string name;        // PlayerLeft
    std::uint32_t seat = 0;  // HostMigrated
    std::uint32_t minute = 0;
    std::string detail;  // OutOfSync
};

struct MpSeat {
    std::string name;
    std::string description;
    std::uint32_t id = 0;
    // TODO: the session's roster gives these (multiplayer).
    bool local = false;            // the player at this machine
    std::uint32_t latency_ms = 0;  // the last measured round trip
};

// The multiplayer part of a game session.
// TODO: the network session, its transports, chat and lockstep batches.
struct MpGame {
    sim::World world;  // the session's World
    std::vector<MpSeat> seats;
    std::optional<float> out_of_sync_timer_s;         // the out-of-sync panel is shown
    std::optional<std::uint32_t> out_of_sync_minute;  // the game minute the notice names
    std::optional<std::string> player_left;           // the name of a player who left
    // The serial of the dialog that the out-of-sync event pushed; the panel's
    // time-out removes that dialog and no other.
    std::optional<std::uint64_t> out_of_sync_dialog;
    std::vector<MpEvent> pending_events;  // what the next pump returns
    struct ChatLine {
        std::string sender;
        std::string text;
        float seconds_left = 14;
    };
    std::vector<ChatLine> chat_lines;  // at most 6, oldest first
    bool chat_open = false;
    std::string chat_line;
    std::vector<std::string> chat_sent;  // the lines this player sent, oldest first
    // The session that runs the game, moved here from the lobby when the
    // game began; none in a game of one computer's sample pages.
    std::optional<MpSession> session;
    std::string host_address;  // as the lobby had it
    // Commands waiting for the transport to carry them to the host.
    std::vector<sim::WorldCommand> outgoing;

    // Relays a player's command, or applies it at once with fewer than two
    // players.
    // TODO: the lockstep batches that carry relayed commands to every peer.
    void submit(const sim::WorldCommand& command);
};

}  // namespace kelbo::game
