#pragma once
// The routing of widget events by id range, and the small rules of the
// events that are not clicks.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "formats/map/map.hpp"
#include "game/app/app.hpp"

namespace kelbo::game {

// The navigation keys the widget tree takes (Tab, Home, End, Page Up and
// Down, Up and Down); Tab is Shift-Tab while Shift is held.
std::optional<ui::NamedKey> navigation_key(const App& app, KeyCode key);

// The front-end page that a main-menu or single-player button opens.
std::optional<MenuScreen> front_end_screen_for(std::uint32_t id);

// The station nearest to the point with its squared distance; among equal
// distances the earlier one in the list wins; none when no id resolves.
std::optional<std::pair<std::int32_t, float>> nearest_station(const std::vector<std::int32_t>& ids,
                                                              const formats::Map& map, float px,
                                                              float py);

// Rounded half away from zero and saturated to 32 bits; NaN gives 0.
std::int32_t saturating_round(double v);

// The investment step the Start New Company slider points at, for the
// form's investment limit and the pointer's fraction of the slider.
std::int32_t investment_slider_target(std::int64_t limit, float fx);

// The editor's, the overview's and the Options window's own commands; true
// when taken.
bool editor_command(App& app, GameSession& g, std::uint32_t id);
bool overview_command(App& app, std::uint32_t id);
bool options_command(App& app, std::uint32_t id);

// A widget's click: the click cue, then the screen that owns the id, then
// the steps every screen shares.
void widget_activated(App& app, std::uint32_t id);

// List selections and pointer positions on pictures.
void value_changed(App& app, const ui::UiEvent& e);
void picture_point(App& app, const ui::UiEvent& e);

}  // namespace kelbo::game
