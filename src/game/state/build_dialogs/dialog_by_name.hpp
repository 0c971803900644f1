#pragma once
// The construction and fleet dialogs the windowless mode opens by name, each
// on a suitable subject of the player's company.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "sim/world/world.hpp"

namespace kelbo::game {

struct App;

// Opens the dialog a page name stands for ("station", "train-edit", ...);
// refused, with what is missing, for another name, without a game, a
// company of the player's or a subject, or while the dialog's kind is not
// drawn (nothing is then pushed).
std::expected<void, std::string> open_build_dialog_by_name(App& app, std::string_view name);
// On a building purchase dialog: ticks the second offer still to buy and
// shows the first in detail, so that a picture shows both states.
void preselect_first_improvement(App& app);
// Of the company's stations, the one with the most improvement bits; among
// equals the last. None without a station.
std::optional<std::uint32_t> station_with_most_improvements(const sim::Sim& sim,
                                                            std::int32_t company);

}  // namespace kelbo::game
