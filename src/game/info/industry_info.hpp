#pragma once
// What the information panels show of one subject.

#include <cstdint>
#include <vector>

namespace kelbo::game {

// One industry's data for the panels.
// TODO: the rest of the panel's data (name, production, stock) and
// `industry_info`, which fills it from an industry record and the classic
// tables for the current year, come with the information panels.
struct IndustryInfo {
    std::vector<std::uint8_t> supplied;  // cargo ids, sorted, without repeats
    std::vector<std::uint8_t> demanded;
};

}  // namespace kelbo::game
