#pragma once
// Scenario maps for the map editor's Map Options window: rosters of 0, 3
// and 32 players (each a person record listed in the state block's person
// roster), and data tables and texts that name the personas, managers,
// engines and building types the window lists.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/bytes.hpp"
#include "support/exe_image_builder.hpp"
#include "support/lng_writer.hpp"
#include "support/map_image_builder.hpp"

namespace kelbo::support {

// Who may play a roster player: 0 Human, 1 Computer, 2 Either.
struct RosterPlayer {
    std::string name;
    bool mandatory = true;
    std::uint8_t kind = 2;
    std::uint8_t persona = 0;
    double cash = 100000.0;
    bool override_allowed = false;
};

// The rosters: none; three players (Mandatory Human, Optional Either,
// Mandatory Computer); thirty-two (a Mandatory Human, then Optional Either).
std::vector<RosterPlayer> roster_players(std::uint32_t count);

// A 16 x 16 map named "Roster" (no title) in the newer layout whose persons (slots 1, 2, ...) are
// the players, listed in that order.
MapImageBuilder roster_map_builder(const std::vector<RosterPlayer>& players);
formats::Bytes roster_map(std::uint32_t count);

// Data tables naming persona n (1..40) by text 1000 + n with the second text
// 2000 + n and region n mod 3; engine i by text 3000 + i, available in North
// America when i is even, in Europe when i is a multiple of 3 and in the
// World below 40; building type t by text 4000 + t, its Industry row by text
// 5000 + t and class by text 6000 + the row's class.
void write_option_tables(test::ClassicDataWriter& exe);
// The texts those tables name ("Persona n", "Bio n", "Engine i",
// "Building t", "Industry t", "Class c"), manager i's name (text 1456 + 2i,
// "Manager i") and text 20 "Player".
void write_option_texts(LngWriter& lng);

}  // namespace kelbo::support
