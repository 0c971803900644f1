#pragma once
// The construction tools' state kept in a game session: the selected tool,
// its options, the hovered and drag tiles, the cached preview of a click and
// the build panel's last message.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelbo::game {

using BuildTool = std::uint8_t;
inline constexpr BuildTool TOOL_TRACK = 0;
inline constexpr BuildTool TOOL_STATION = 1;
inline constexpr BuildTool TOOL_BULLDOZE = 2;
inline constexpr BuildTool TOOL_NONE = 255;

inline constexpr std::uint8_t BUILD_REFUSAL = 0;
inline constexpr std::uint8_t BUILD_SUCCESS = 1;

using BuildTile = std::pair<std::int32_t, std::int32_t>;

// A station's placement: the hovered tile and the orientation chosen.
struct StationPlacement {
    std::int32_t x = 0, y = 0, orientation = 0;
    friend bool operator==(const StationPlacement&, const StationPlacement&) = default;
};

// What a click at the hovered tile would do.
struct HoverPreview {
    std::vector<BuildTile> tiles{};      // the route, or the bulldozed square
    std::vector<BuildTile> footprint{};  // a station's tiles
    std::optional<std::string> refusal{};
    std::optional<StationPlacement> placement{};
    double cost = 0;
    std::int32_t catchment_radius = 0;
    bool near_track = false;
    friend bool operator==(const HoverPreview&, const HoverPreview&) = default;
};

// The architecture rows: label and building-style hint (4 is not offered).
struct ArchitectureRow {
    const char* label;
    std::int32_t hint;
};
inline constexpr std::array<ArchitectureRow, 6> STATION_ARCHITECTURES{{{"Default", -1},
                                                                       {"Victorian", 0},
                                                                       {"Colonial", 1},
                                                                       {"Mission", 2},
                                                                       {"Tudor", 3},
                                                                       {"Kyoto", 5}}};
inline constexpr std::array<std::int32_t, 5> BULLDOZER_HALF_SIZES{0, 2, 5, 11, 20};
inline constexpr std::array<std::int32_t, 3> CATCHMENT_RADII{2, 4, 8};

struct BuildToolState {
    std::optional<HoverPreview> preview;
    std::optional<std::string> message;
    std::uint8_t message_kind = BUILD_REFUSAL;
    std::optional<std::uint8_t> direction;  // 0 N .. 7 NW; none: Auto
    std::uint8_t architecture = 0;          // row of STATION_ARCHITECTURES
    std::uint8_t bulldozer_size = 1;        // row of BULLDOZER_HALF_SIZES
    std::optional<BuildTile> drag_start;
    std::optional<BuildTile> hover;
    std::int32_t bridge = 1;  // 1 wooden, 2 stone, 3 iron
    bool single_track = true;
    bool electric = false;
    std::uint8_t station_size = 0;  // 0 small, 1 medium, 2 large
    BuildTool tool = TOOL_NONE;
};

// The readers clamp an index to the table's last row.
inline std::int32_t bulldozer_half_size(std::uint8_t index) {
    return BULLDOZER_HALF_SIZES[std::min<std::size_t>(index, BULLDOZER_HALF_SIZES.size() - 1)];
}
inline std::int32_t architecture_hint(std::uint8_t index) {
    return STATION_ARCHITECTURES[std::min<std::size_t>(index, STATION_ARCHITECTURES.size() - 1)]
        .hint;
}
inline std::int32_t catchment_radius(std::uint8_t size) {
    return CATCHMENT_RADII[std::min<std::size_t>(size, CATCHMENT_RADII.size() - 1)];
}

// The bridge kind allowed in a year: wooden before 1840, stone before 1880.
inline std::int32_t bridge_cap(std::int32_t year) {
    return year < 1840 ? 1 : year < 1880 ? 2 : 3;
}

}  // namespace kelbo::game
