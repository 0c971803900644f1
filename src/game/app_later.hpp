#pragma once
// The records of the subsystems around the application shell that are not
// built yet: the in-game window's dialogs and history, the editor and the
// multiplayer part. Each holds only what the shell reads or writes of it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/map.hpp"
#include "game/state/front_end.hpp"
#include "sim/world.hpp"

namespace kelbo::game {

// One entry of the in-game dialog stack.
// TODO: the 19 dialog kinds with their contents (in-game window).
struct Dialog {
    std::uint8_t kind = 0;  // 0 message box, 12 newspaper, ...
    // For a message box: one of its buttons answers a choice message.
    bool answers_choice = false;
    std::uint64_t serial = 0;  // unique within a game, given when pushed
    friend bool operator==(const Dialog&, const Dialog&) = default;
};
inline constexpr std::uint8_t DIALOG_MESSAGE_BOX = 0;
inline constexpr std::uint8_t DIALOG_NEWSPAPER = 12;

struct EventHistoryEntry {
    std::string date;
    std::string headline;
    std::string body;
    std::optional<std::pair<std::int32_t, std::int32_t>> location;
    std::uint8_t category = 0;
    std::uint8_t kind = 0;
    friend bool operator==(const EventHistoryEntry&, const EventHistoryEntry&) = default;
};

// TODO: the scenario text record (title, briefing, goals) of the in-game window.
struct ScenarioText {
    std::string name;
};

// TODO: the map editor's state; only its redraw bookkeeping is here.
struct EditorState {
    float redraw_timer_ms = 0;
    bool scene_redraw = false;
    bool minimap_redraw = false;
    bool height_drag = false;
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
};

// The multiplayer part of a game session.
// TODO: the network session, its transports, chat and lockstep batches.
struct MpGame {
    sim::World world;  // the session's World
    std::vector<MpSeat> seats;
    std::optional<float> out_of_sync_timer_s;  // the out-of-sync panel is shown
    // The serial of the dialog that the out-of-sync event pushed; the panel's
    // time-out removes that dialog and no other.
    std::optional<std::uint64_t> out_of_sync_dialog;
    std::vector<MpEvent> pending_events;  // what the next pump returns
};

// TODO: the network lobby of the front end and its session.
struct Lobby {
    bool game_begun = false;
    std::optional<std::string> scenario_text;
    std::optional<sim::World> world;  // the session's World once the game has begun
    NewGameSettings settings;
};

}  // namespace kelbo::game
