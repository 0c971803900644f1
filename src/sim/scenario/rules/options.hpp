#pragma once
// The scenario options of a Map that live in its person and territory
// records: the player roster with its rules, starting cash and personas, and
// removing a territory. The options of the header, state block and trailer
// are Map members (formats/map/map.hpp); these need the simulation's pools.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "formats/map/map.hpp"

namespace kelbo::formats {
class DataImage;
struct LngTable;
}  // namespace kelbo::formats

namespace kelbo::sim {

// The result of a roster or territory operation.
using OptionStatus = std::uint8_t;
inline constexpr OptionStatus OPTION_DONE = 255;
inline constexpr OptionStatus OPTION_FIRST_MANDATORY = 0;
inline constexpr OptionStatus OPTION_FIRST_NOT_AI = 1;
inline constexpr OptionStatus OPTION_FIRST_KEPT = 2;
inline constexpr OptionStatus OPTION_ROSTER_FULL = 3;
inline constexpr OptionStatus OPTION_UNKNOWN = 4;
inline constexpr OptionStatus OPTION_NO_TERRITORY = 5;
inline constexpr OptionStatus OPTION_FIRST_TERRITORY = 6;
inline constexpr OptionStatus OPTION_REMAPPED = 7;

// What the editor shows for a status, empty for none; %1 is the territory
// that remaps to the one being removed.
const char* option_status_text(OptionStatus status);

// Who may play a roster slot.
enum class PlayerControl : std::uint8_t { Human = 0, Computer = 1, Either = 2 };

struct PlayerSlotInfo {
    std::string name;
    double cash = 0;
    std::uint32_t id = 0;
    bool mandatory = false;
    bool override_allowed = false;
    PlayerControl control = PlayerControl::Either;
    std::uint8_t persona = 0;
    friend bool operator==(const PlayerSlotInfo&, const PlayerSlotInfo&) = default;
};

struct PlayerKindCounts {
    std::int32_t mandatory = 0;
    std::int32_t all = 0;
    std::int32_t mandatory_not_computer = 0;
    std::int32_t human_allowed = 0;
    std::int32_t mandatory_not_human = 0;
    std::int32_t computer_allowed = 0;
    friend bool operator==(const PlayerKindCounts&, const PlayerKindCounts&) = default;
};

// The persona table and texts the roster operations name players from.
struct PersonaSource {
    const formats::DataImage& image;
    const formats::LngTable& texts;
};

// Personal cash of the first person record in list order, 0 when none; and
// of every person record.
double map_starting_cash(const formats::Map& map);
void map_set_starting_cash(formats::Map& map, double amount);

// The roster ids, at most 32.
std::vector<std::uint32_t> map_player_ids(const formats::Map& map);
std::optional<PlayerSlotInfo> map_player_slot_info(const formats::Map& map, std::uint32_t id);
std::vector<PlayerSlotInfo> map_player_pool_rows(const formats::Map& map);
PlayerKindCounts map_player_kind_counts(const formats::Map& map);
void map_write_roster_summary(formats::Map& map);

// A new roster player (a free person record or a new one), or status 3 when
// the roster or the pool is full; the game generator word is drawn twice for
// a new record. The id and the status are kept apart: an id of 3 is not a
// full roster.
std::expected<std::uint32_t, OptionStatus> map_player_add(formats::Map& map,
                                                          const PersonaSource& personas,
                                                          std::uint32_t& game_rng);
OptionStatus map_player_remove(formats::Map& map, std::uint32_t id);
OptionStatus map_set_player_mandatory(formats::Map& map, std::uint32_t id, bool mandatory);
OptionStatus map_set_player_control(formats::Map& map, std::uint32_t id, PlayerControl control);
OptionStatus map_set_player_override(formats::Map& map, std::uint32_t id, std::uint8_t value);
OptionStatus map_set_player_cash(formats::Map& map, std::uint32_t id, std::int64_t amount);
// The next unused persona in the direction (-1 or +1), 0 when all are used;
// one draw of the game generator.
OptionStatus map_player_step_persona(formats::Map& map, const PersonaSource& personas,
                                     std::uint32_t id, std::int32_t direction,
                                     std::uint32_t& game_rng);
OptionStatus map_apply_persona(formats::Map& map, const PersonaSource& personas, std::uint32_t id,
                               std::uint8_t persona);

// Removes a territory; its tiles go to territory 1, or to the first
// territory when there is no territory 1.
OptionStatus map_territory_remove(formats::Map& map, std::uint8_t id);

}  // namespace kelbo::sim
