#pragma once
// Reading a saved game: the classic image with the ruleset footer behind it.

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include "formats/map/map.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/trains/record_check.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

// The error of reading a saved game with its footer: the footer's, the map
// parser's or the record checks'.
struct SaveError {
    std::variant<RulesetError, formats::MapError, RecordError> error;
    std::string message() const;
};

struct ParsedSave {
    formats::Map map;
    std::uint64_t bits = 0;
};

// The footer test of split_ruleset_footer, then the map parser over the body
// and the record checks over the map.
std::expected<ParsedSave, SaveError> parse_save_with_footer(formats::ByteView file);

// The World for a saved game's bytes, with the footer's fix bits in its Sim.
// A footer this version cannot honour refuses the file, so that a game never
// runs under other rules than the ones it was saved with.
std::expected<World, SaveError> load_saved_game(formats::ByteView file, SharedTables tables,
                                                std::uint32_t seed);

}  // namespace kelbo::sim
