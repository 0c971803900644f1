#pragma once
// Which classic sprite files the map reads: a source is one family of files
// (one per view rotation), named by a base name and a kind, plus the tables
// that give buildings and trees their base names.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelbo::render {

enum class SpriteSourceKind : std::uint8_t {
    Building = 0,  // "bn" d name ".imb", else "bl" d name ".imb"
    Station = 1,   // "bl" d name ".imb"
    Tree = 2,      // name d ".imb"
    Car = 3,       // "cr" d name ".imb"
    Smoke = 4,     // name ".imb", 16 frame columns per group
};

struct SpriteSource {
    std::string name;
    std::uint64_t palette_index = 0;  // which palette of the frame's palette list
    SpriteSourceKind kind = SpriteSourceKind::Building;
    friend bool operator==(const SpriteSource&, const SpriteSource&) = default;
};

// Frame columns of one smoke group.
inline constexpr std::uint32_t SMOKE_COLUMNS = 16;

// Palette choices of the map's sprites.
inline constexpr std::uint64_t SPRITE_PALETTE_PLAIN = 0;    // buildings, stations, cars
inline constexpr std::uint64_t SPRITE_PALETTE_NATURE = 22;  // trees and smoke

// The candidate file names for view rotation 0..3, in the order they are tried.
std::vector<std::string> sprite_file_names(const SpriteSource& source, std::uint8_t rotation);

// Building base names by building type.
inline constexpr std::size_t STRUCTURE_TYPE_COUNT = 122;
inline constexpr std::uint8_t STATION_TYPE_LAST = 23;  // types 0..23 are stations
extern const std::array<std::string_view, STRUCTURE_TYPE_COUNT> STRUCTURE_SPRITE_NAMES;

// The source of a building of `type` (at most 121) with the station style
// byte of its record (ignored for other buildings).
SpriteSource structure_source(std::uint8_t type, std::uint8_t station_style);

// The station style letter of a style byte: 0 V, 1 C, 2 M, 3 T, 5 K, else V.
char station_style_letter(std::uint8_t style);

// The tree base name of a tile's tree kind 1..9 (kind 3 decides by bit 2 of
// the tile hash); empty for kinds without trees.
std::string_view tree_sprite_name(std::uint8_t kind, std::uint32_t tile_hash);

}  // namespace kelbo::render
