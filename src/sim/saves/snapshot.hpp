#pragma once
// The join snapshot of a network game: what a peer joining a running game
// receives to bring its World to the exact state of the others. The
// multiplayer session encodes it into its own message.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "formats/bytes.hpp"
#include "sim/network/net.hpp"
#include "sim/trainstep/scratch.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

// The largest save a snapshot may carry, checked before the save is parsed:
// room for the largest map the reader accepts (4096 x 4096 tiles with their
// corner elevations, about 200 MiB) and its pools.
inline constexpr std::size_t MAX_SNAPSHOT_SAVE_LEN = std::size_t{256} << 20;

struct WorldSnapshot {
    // The saved-game file of the running game with its ruleset footer; empty
    // when no simulation is loaded.
    formats::Bytes save;
    std::vector<SessionPeer> peers;
    std::vector<RosterEntry> roster;
    // The open ballots, which a save does not keep: a joiner must see the
    // votes the others still await.
    std::vector<MergerProposal> merger_proposals;
    std::vector<Election> elections;
    std::uint64_t command_hash = 0;
    std::int32_t clock = 0;
    std::uint32_t game_seed = 0;
    std::uint32_t seed_word = 0;
    std::uint32_t crt_rng = 0;
    std::uint8_t speed = 0;
    std::uint8_t saved_speed = 0;
    // The train step's running values, which a save does not keep either:
    // the serial of the next car made and the bytes of freed cars that a car
    // made under the same id gets back. A joiner counting from 0 would write
    // other car records than the peers at the first car made.
    TrainStepScratch step_scratch;
    friend bool operator==(const WorldSnapshot&, const WorldSnapshot&) = default;
};

WorldSnapshot to_snapshot(const World& world);

// A World for a joining peer. `tables` may be none only for a snapshot
// without a save. A save larger than MAX_SNAPSHOT_SAVE_LEN is refused before
// it is parsed, one that does not parse is refused with the parser's error
// text. The World has no session until `set_session` installs one.
std::expected<World, std::string> from_snapshot(const WorldSnapshot& snapshot, SharedTables tables);

// Installs the session of a joined game; keep_saves is kept from the
// previous session, if there was one.
void set_session(World& world, const WorldSnapshot& snapshot, std::uint32_t local_net_id);

}  // namespace kelbo::sim
