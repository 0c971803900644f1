#pragma once
// The editor's building steps: placing a building and bulldozing land for no
// company, without cost and outside the command and undo path, then doing
// what the game's own commands leave to later: the farm fields around a new
// farm, the town's bookkeeping, and the destruction of the buildings the
// bulldozer touched. Results are packed as sim/editor/refusal.hpp says.

#include <cstdint>
#include <vector>

namespace kelbo::sim {

struct Sim;
struct World;

inline constexpr std::uint32_t EDITOR_BUILDING_TYPES = 122;

// Whether the editor may ask for a building of `type` with `rotation` (-1,
// 0, 1, 2, 3 or 5); checked before any table is read.
bool editor_building_request_valid(std::int32_t type, std::int32_t rotation);

// The new building id in bits 32..63, or 21 refused.
std::int64_t editor_place_building(Sim& sim, World& world, std::int32_t x, std::int32_t y,
                                   std::int32_t type, std::int32_t rotation);

// After building `id` of `type` was placed at (x, y): lays the fields of a
// farm type and keeps their chain in the record, then the town bookkeeping.
// A type whose table row starts with 0 needs neither.
void editor_finish_building(Sim& sim, World& world, std::uint16_t id, std::int32_t x,
                            std::int32_t y, std::uint8_t type);

// The buildings standing on the tiles within distance r of (x, y), each once,
// in the order found (columns outer, rows inner).
std::vector<std::uint16_t> editor_bulldoze_targets(const Sim& sim, std::int32_t x, std::int32_t y,
                                                   std::int32_t r);

// Clears the square and destroys the buildings it touched; the refusal of
// the clearing routine, else 0.
std::int64_t editor_bulldoze(Sim& sim, World& world, std::int32_t x, std::int32_t y,
                             std::int32_t r);

}  // namespace kelbo::sim
