#pragma once
// The local human player: the first human person in list order, else the
// first person.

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

// None when the persons pool holds no record.
std::optional<LocalPlayerInfo> local_player_info(const sim::Sim& sim);

// Whether the person record exists, is long enough to hold the human flag
// (more than 290 bytes) and has it set.
bool is_human_person(const formats::Map& map, std::int32_t person);

}  // namespace kelbo::game
