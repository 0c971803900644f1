#pragma once
// The selections of the main window's dialog contents that the annual
// report and the consist editor read and that are not built yet. Each body
// is the least that keeps its caller correct and is marked with what is
// missing.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/later/founding_later.hpp"

namespace kelbo::game {

// The Income tab: the four-column tables cut to their columns 0 and 2.
std::vector<InfoBlock> income_tables(const std::vector<InfoBlock>& blocks);
// The first n Pairs blocks.
std::vector<InfoBlock> first_pairs_block(const std::vector<InfoBlock>& blocks, std::size_t n);
// The cargos the consist editor offers cars for, with their names.
std::vector<std::pair<std::uint8_t, std::string>> car_cargo_kinds(const InfoCtx& ctx);

}  // namespace kelbo::game
