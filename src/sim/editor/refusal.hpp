#pragma once
// The status codes of the map editing operations. The editor screen turns a
// refusal into its fixed text; 255 means done. Codes below 20 come from the
// construction routines (bulldozing).

#include <cstdint>

namespace kelbo::sim {

enum class EditorRefusal : std::uint8_t {
    NoMap = 20,            // the World holds no Sim
    Placement = 21,        // off the map, or the building site is refused
    PlaceTaken = 22,       // a place already stands on the tile
    NoPlace = 23,          // no such place, or the places pool is full
    TerritoriesFull = 24,  // the map already has 31 territories
    NoTerritory = 25,      // no such territory, or the territories pool is full
    Done = 255,
};

constexpr std::uint8_t code(EditorRefusal r) {
    return static_cast<std::uint8_t>(r);
}

// Packed results of adding a place, placing and bulldozing a building: bit 0
// set = refused with the code in bits 8..15; otherwise the value sits in the
// upper bits (a place id in bits 16..31, a building id in bits 32..63).
constexpr std::int64_t editor_refused(std::uint8_t refusal) {
    return (std::int64_t{refusal} << 8) | 1;
}
constexpr std::int64_t editor_refused(EditorRefusal r) {
    return editor_refused(code(r));
}
constexpr bool editor_is_refused(std::int64_t packed) {
    return (packed & 1) != 0;
}
constexpr std::uint8_t editor_refusal_code(std::int64_t packed) {
    return static_cast<std::uint8_t>(packed >> 8);
}

// What the building and bulldoze operations give without a map: 5121.
inline constexpr std::int64_t EDITOR_NO_MAP = editor_refused(EditorRefusal::NoMap);

// The most territories a map may hold.
inline constexpr std::uint64_t MAX_TERRITORIES = 31;

}  // namespace kelbo::sim
