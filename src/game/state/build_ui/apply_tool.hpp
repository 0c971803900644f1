#pragma once
// A click with a construction tool: the command built from the tool state
// and its preview, submitted to the world, its outcome in the build panel,
// and the refresh of what a construction change invalidates.

#include <cstdint>
#include <optional>
#include <utility>

#include "sim/world/world.hpp"

namespace kelbo::game {

struct App;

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
// game. A network game sends it to the session instead.
std::uint64_t submit_build_command(App& app, const sim::BuildCommand& command);
// Renews the moving objects, the map fingerprint, the cash figure and the
// interface after a construction change.
void refresh_after_build(App& app);

// The status bar's cash: present when the player has a company with finite cash.
std::pair<bool, double> has_player_company(const sim::World& world);
// The station id a building record holds; none for no such building.
std::optional<std::uint16_t> record_word_at_8(const sim::Sim& sim, std::int32_t building);
// The player may lay electric track now.
bool player_electric_available(const App& app);

}  // namespace kelbo::game
