#pragma once
// The picture of a station with its buildings, for the station dialogs: one
// of thirteen backgrounds and a picture per building, back to front.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/assets.hpp"
#include "render/atlas.hpp"

namespace kelbo::game {

inline constexpr std::uint64_t STATION_VIEW_WIDTH = 1024;
inline constexpr std::uint64_t STATION_VIEW_HEIGHT = 569;

// What a composed station picture shows: the background (the station's
// view style), the building style (its building's variant byte) and the
// normalised building bits. A picture is composed again only when it changes.
struct StationViewKey {
    std::uint32_t style = 0;
    std::uint8_t variant = 0;
    std::uint32_t bits = 0;
    friend bool operator==(const StationViewKey&, const StationViewKey&) = default;
};

// The picture file names of the set bits of `buildings`, in drawing order.
std::vector<std::string> station_piece_names(std::uint32_t buildings, std::uint8_t style);

// Group 0, entry 0, frame 0 of a station-view picture, palette 0.
std::optional<render::SpriteImage> load_station_picture(const render::ArchiveSet& archives,
                                                        std::string_view name);

// Draws the picture at its own offset with the alpha blending of the
// purchase-window pictures.
void blend_station_view(render::SpriteImage& canvas, const render::SpriteImage& picture);

// The 1024 x 569 view; none when neither the background nor any building
// picture exists.
std::optional<render::SpriteImage> compose_station_view(const render::ArchiveSet& archives,
                                                        std::int32_t background, std::uint8_t style,
                                                        std::uint32_t buildings);

}  // namespace kelbo::game
