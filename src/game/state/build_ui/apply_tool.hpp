#pragma once
// A click with a construction tool: the command built from the tool state
// and its preview, submitted to the world, its outcome in the build panel,
// and the refresh of what a construction change invalidates.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/world/world.hpp"

namespace kelbo::game {

struct App;
struct MpAwaited;
struct GameSession;

// The parts of a construction result word: refused, its refusal code and
// its signed value (money spent, or the new building's id).
constexpr bool build_refused(std::uint64_t result) {
    return (result & 1) != 0;
}
constexpr std::uint8_t build_refusal_code(std::uint64_t result) {
    return static_cast<std::uint8_t>(result >> 8);
}
constexpr std::int32_t build_result_value(std::uint64_t result) {
    return static_cast<std::int32_t>(result >> 32);
}

// Applies the selected tool at the hovered tile; a refused preview sends
// nothing.
void apply_build_tool(App& app);
// Runs the command on the game's world, then refreshes; NO_SIM outside a
// game. A network game sends it to the session instead, and answers with
// the command tried on a scratch copy of the world.
std::uint64_t submit_build_command(App& app, const sim::BuildCommand& command);
// The same for several commands in their order, with one refresh; a network
// game tries each on one scratch copy after the ones before it and sends
// those it accepts.
std::vector<std::uint64_t> submit_build_commands(App& app,
                                                 std::span<const sim::BuildCommand> commands);

// In a network game the session applies the player's commands later, in the
// host's order: what a command made is known only then.
bool session_applies_later(const GameSession& g);
// In such a game, notes that the screen waits for what the session makes of
// the command sent just now (its time is the application clock's) and
// answers true; false elsewhere, where the command has been applied.
bool await_session_answer(App& app, MpAwaited awaited);
// What the player is told of a command that never came back applied.
std::string no_session_answer_text(const App& app);

// After an accepted Build: the tool is put away and the window of the new
// building's station opens; nothing when the building holds no station.
void open_built_station(App& app, std::uint64_t result);
// A network game's answer to a station the player built: its window, or the
// refusal (the host's order may have put another building there first).
void answer_station_build(App& app, std::optional<std::uint64_t> result);
// Renews the moving objects, the map fingerprint, the cash figure and the
// interface after a construction change.
void refresh_after_build(App& app);

// The status bar's cash: present when the player has a company with finite cash.
std::pair<bool, double> has_player_company(const sim::World& world);
// Sets the session's cash figure from its own World (none without a company).
void refresh_cash_figure(GameSession& g);
// The station id a building record holds; none for no such building.
std::optional<std::uint16_t> record_word_at_8(const sim::Sim& sim, std::int32_t building);
// The player may lay electric track now.
bool player_electric_available(const App& app);

}  // namespace kelbo::game
