#include "sim/saves/snapshot.hpp"

#include <fmt/format.h>

#include "sim/network/seats.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/saves/saved_game.hpp"

namespace kelbo::sim {

namespace {

// The World's open ballots, clock, generator words and speeds, which a
// snapshot carries under the same names.
template <typename From, typename To>
void copy_words(const From& from, To& to) {
    to.merger_proposals = from.merger_proposals;
    to.elections = from.elections;
    to.clock = from.clock;
    to.game_seed = from.game_seed;
    to.seed_word = from.seed_word;
    to.crt_rng = from.crt_rng;
    to.speed = from.speed;
    to.saved_speed = from.saved_speed;
}

}  // namespace

WorldSnapshot to_snapshot(const World& world) {
    WorldSnapshot snap;
    if (world.sim) {
        formats::Map save = world.to_save();
        // The saved game writes the World's speed into the state block, while
        // the running map keeps the word it was loaded with, and the state
        // digest hashes that word: a joiner loaded from the saved speed would
        // report a desync at its first state check. The joiner takes its
        // speed from the snapshot's own field instead.
        save.game_speed = world.sim->map.game_speed;
        snap.save = save.to_bytes();
        append_ruleset_footer(snap.save, world.sim->fix_bits);
        snap.roster = world.sim->roster;
        snap.step_scratch = world.sim->scratch;
    }
    if (world.session) {
        snap.peers = world.session->peers;
        snap.command_hash = world.session->command_hash;
    }
    copy_words(world, snap);
    return snap;
}

std::expected<World, std::string> from_snapshot(const WorldSnapshot& snapshot,
                                                SharedTables tables) {
    World world;
    if (!snapshot.save.empty()) {
        if (!tables)
            return std::unexpected(std::string("a snapshot with a save needs the game data"));
        if (snapshot.save.size() > MAX_SNAPSHOT_SAVE_LEN)
            return std::unexpected(
                fmt::format("snapshot save of {} bytes exceeds the limit of {} bytes",
                            snapshot.save.size(), MAX_SNAPSHOT_SAVE_LEN));
        auto parsed = parse_save_with_footer(snapshot.save);
        if (!parsed) return std::unexpected(parsed.error().message());
        world = World::from_loaded(parsed->map, std::move(tables), snapshot.seed_word);
        if (world.sim) {
            world.sim->fix_bits = parsed->bits;
            world.sim->roster = snapshot.roster;
            world.sim->scratch = snapshot.step_scratch;
        }
    }
    copy_words(snapshot, world);
    return world;
}

void set_session(World& world, const WorldSnapshot& snapshot, std::uint32_t local_net_id) {
    WorldSession session;
    session.peers = snapshot.peers;
    sort_by_net_id(session.peers);
    session.command_hash = snapshot.command_hash;
    session.local_net_id = local_net_id;
    session.keep_saves = world.session && world.session->keep_saves;
    world.session = std::move(session);
}

}  // namespace kelbo::sim
