/*
 * Turns a saved file's bytes into a World in stages: footer, map, record checks, World. The first
 * stage to fail ends the load with its own error.
 */
#include "sim/saves/saved_game.hpp"

namespace kelbo::sim {

std::string SaveError::message() const {
    return std::visit([](const auto& e) { return e.message(); }, error);
}

std::expected<ParsedSave, SaveError> parse_save_with_footer(formats::ByteView file) {
    auto split = split_ruleset_footer(file);
    if (!split) return std::unexpected(SaveError{split.error()});
    // Parses the body alone, so the map parser never sees the footer.
    auto map = formats::Map::parse(split->body);
    if (!map) return std::unexpected(SaveError{map.error()});
    if (auto ok = check_train_records(*map); !ok) return std::unexpected(SaveError{ok.error()});
    return ParsedSave{std::move(*map), split->bits};
}

std::expected<World, SaveError> load_saved_game(formats::ByteView file, SharedTables tables,
                                                std::uint32_t seed) {
    auto parsed = parse_save_with_footer(file);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    World w = World::from_loaded(parsed->map, std::move(tables), seed);
    // from_loaded is not given the fix word, so it is set before the World is returned.
    w.sim->fix_bits = parsed->bits;
    return w;
}

}  // namespace kelbo::sim
