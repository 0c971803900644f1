#pragma once
// The build panel's option lists: one button per choice of a tool option.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelbo::game {

struct App;

struct BuildOption {
    std::string label;
    std::uint32_t id = 0;
    bool selected = false;
    bool enabled = true;
    std::string tooltip;
};

std::vector<BuildOption> bulldozer_area_options(const App& app);
std::vector<BuildOption> station_kind_options(const App& app);
std::vector<BuildOption> station_direction_options(const App& app);
std::vector<BuildOption> station_architecture_options(const App& app);
std::vector<BuildOption> bridge_kind_options(const App& app);

// A station size's price for the player's company: trunc(base price x the
// station cost factor at the map's first tile); 0 without a company.
std::int64_t station_size_price(const App& app, std::uint8_t size);

// The colours of a build message: a refusal and a success.
inline constexpr std::uint32_t BUILD_REFUSAL_COLOUR = 0xFF7A8CF0;
inline constexpr std::uint32_t BUILD_SUCCESS_COLOUR = 0xFF8AE09A;

inline constexpr const char* STATION_HINT =
    "Click next to existing track to place the station. The shaded area is its catchment.";

}  // namespace kelbo::game
