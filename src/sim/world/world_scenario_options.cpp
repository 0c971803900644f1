/*
 * Lets the editor add a player to the loaded map or step a player's persona in a given direction.
 * Both need a sim with tables and otherwise report OPTION_UNKNOWN, one as the expected's error,
 * the other as its plain return value.
 */
#include "formats/text/lng.hpp"
#include "sim/scenario/rules/options.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

std::expected<std::uint32_t, std::uint8_t> World::editor_add_player(
    const formats::LngTable& texts) {
    if (!sim || !sim->tables) return std::unexpected(OPTION_UNKNOWN);
    return map_player_add(sim->map, PersonaSource{sim->tables->data_image, texts}, seed_word);
}

std::uint8_t World::editor_step_persona(const formats::LngTable& texts, std::uint32_t person,
                                        std::int32_t direction) {
    if (!sim || !sim->tables) return OPTION_UNKNOWN;
    return map_player_step_persona(sim->map, PersonaSource{sim->tables->data_image, texts}, person,
                                   direction, seed_word);
}

}  // namespace kelbo::sim
