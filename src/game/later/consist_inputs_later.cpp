#include "game/later/consist_inputs_later.hpp"

namespace kelbo::game {

std::vector<InfoBlock> income_tables(const std::vector<InfoBlock>&) {
    // TODO: the Income tab's tables (main window dialog contents).
    return {};
}

std::vector<InfoBlock> first_pairs_block(const std::vector<InfoBlock>&, std::size_t) {
    // TODO: the Stock tab's block (main window dialog contents).
    return {};
}

std::vector<std::pair<std::uint8_t, std::string>> car_cargo_kinds(const InfoCtx&) {
    // TODO: the car types of the classic tables (main window dialog
    // contents); until then no car can be added.
    return {};
}

}  // namespace kelbo::game
