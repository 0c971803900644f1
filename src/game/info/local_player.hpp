#pragma once
// The local player: in a network game the person bound to this computer's
// seat (none when the seat holds no person), else the first human person in
// list order, else the first person.

#include <cstdint>
#include <optional>
#include <string>

#include "sim/world/world.hpp"

namespace kelbo::game {

struct LocalPlayerInfo {
    std::string name;
    double cash = 0;  // 0 when the stored value is not finite
    std::uint32_t person = 0;
    std::uint32_t investment_factor = 0;
    std::uint32_t company = 0;  // the company chaired; 0 for none
    bool human = false;
};

// The local player's person id; none when the persons pool holds no record
// or the network seat holds no person.
std::optional<std::int32_t> local_person(const sim::World& world);

// The first human person in list order, else the first person; none when
// the persons pool holds no record.
std::optional<LocalPlayerInfo> local_player_info(const sim::Sim& sim);
// The local seat's person (`local_person`); none when that is none.
std::optional<LocalPlayerInfo> local_player_info(const sim::World& world);

// Whether the person record exists, is long enough to hold the human flag
// (more than 290 bytes) and has it set.
bool is_human_person(const formats::Map& map, std::int32_t person);

}  // namespace kelbo::game
