/*
 * Turns the set bits of an improvement word into display names, lowest bit first, asking the text
 * table before the caller's fallback.
 */
#include "game/info/station_improvements.hpp"

namespace kelbo::game {

std::vector<std::string> station_improvement_names(
    std::uint32_t improvements, const formats::LngTable* table,
    const std::function<std::string(std::uint32_t bit)>& fallback) {
    std::vector<std::string> names;
    // Bits outside the mask vanish here: 0x1008 keeps bit 3, read from text 1046, and loses bit
    // 12.
    const std::uint32_t listed = improvements & STATION_IMPROVEMENT_MASK;
    for (std::uint32_t bit = 0; bit < 30; ++bit) {
        if ((listed >> bit & 1u) == 0) continue;
        std::string name;
        if (table != nullptr) {
            if (auto text = table->get(STATION_BUILDING_NAME_TEXT + bit); text && !text->empty())
                name = std::string(*text);
        }
        if (name.empty()) name = fallback(bit);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

}  // namespace kelbo::game
