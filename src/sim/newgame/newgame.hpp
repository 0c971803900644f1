#pragma once
// The setup of a new game from a map or scenario: the setup record the front
// end fills in, and the steps that make the map's records ready for play.

#include <cstdint>
#include <memory>

#include "formats/bytes.hpp"
#include "formats/text/lng.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

struct Sim;
struct World;

// The number of header bytes a new game takes from its setup: from the
// layout's header base up to the saved camera.
inline constexpr std::size_t NEW_GAME_HEADER_BLOCK_LEN = 134;

struct NewGameSetup {
    // A copy of the map's trailer; the front end sets its seed (u32 at 46),
    // start year (u16 at 34), option byte 50, bytes 52 and 53 and the player
    // entries (four bytes from 54 + 4i: persona, kind, unused, flags).
    formats::Bytes trailer;
    // The 134 header bytes from the layout's header base, copied from the map.
    formats::Bytes header_block;
    // The game's name.
    formats::Bytes name;
    // The classic text table the persona names and biographies come from;
    // without one the map's own texts stay.
    std::shared_ptr<const formats::LngTable> texts;
    // The game seed (the World's second generator starts from it).
    std::int32_t seed = 0;
    // 1 when the game belongs to a campaign.
    std::uint8_t campaign = 0;

    static NewGameSetup from_map(const formats::Map& map, formats::Bytes name,
                                 std::uint8_t campaign, std::int32_t seed);
};

// The steps of a new game after the Sim is built: players and personas, the
// start date and options, every record's start values, the town extents,
// the first week end, the opening triggers and the engines on offer. A setup
// or map outside the supported limits (a trailer shorter than 182 bytes, a
// header block other than 134 bytes, a state block shorter than 657 bytes)
// changes nothing.
void newgame_setup(Sim& sim, World& world, const NewGameSetup& setup);

}  // namespace kelbo::sim
