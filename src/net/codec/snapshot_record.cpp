#include "net/codec/snapshot_record.hpp"

#include "net/codec/command_codec.hpp"

namespace kelbo::net {

void write_snapshot_record(NetWriter& out, const SnapshotRecord& record) {
    const sim::WorldSnapshot& w = record.world;
    out.put_all(w.save, static_cast<std::uint32_t>(w.clock), w.speed, w.saved_speed, w.game_seed,
                w.seed_word, w.crt_rng, w.command_hash);
    out.count(w.peers.size());
    for (const sim::SessionPeer& p : w.peers)
        out.put_all(p.net_id, p.identity, p.name);
    out.count(w.roster.size());
    // The flag byte goes as it is: besides 0 and 1 the roster keeps 2 for a
    // seat without an outcome.
    for (const sim::RosterEntry& r : w.roster)
        out.put_all(r.person, r.level, r.flag);
    write_players(out, record.players);
    out.put_all(record.host_id, record.your_id, record.applied_seq, record.until_minute,
                record.announced_until);
    out.count(record.scheduled.size());
    for (const ScheduledCommand& s : record.scheduled) {
        out.put_all(s.minute, s.seat);
        encode_command(s.command, out);
    }
}

std::expected<SnapshotRecord, NetError> read_snapshot_record(NetCursor& in) {
    SnapshotRecord record;
    sim::WorldSnapshot& w = record.world;
    auto save = in.net_bytes(sim::MAX_SNAPSHOT_SAVE_LEN);
    if (!save) return std::unexpected(std::move(save.error()));
    w.save = std::move(*save);
    std::uint32_t clock = 0;
    auto status = in.get_all(clock, w.speed, w.saved_speed, w.game_seed, w.seed_word, w.crt_rng,
                             w.command_hash);
    if (!status) return std::unexpected(std::move(status.error()));
    w.clock = static_cast<std::int32_t>(clock);

    auto peers = in.count(MAX_PLAYERS, TOO_MANY_PLAYERS);
    if (!peers) return std::unexpected(std::move(peers.error()));
    w.peers.reserve(*peers);
    for (std::uint32_t i = 0; i < *peers; ++i) {
        sim::SessionPeer& p = w.peers.emplace_back();
        status = in.get_all(p.net_id, p.identity, p.name);
        if (!status) return std::unexpected(std::move(status.error()));
    }

    auto roster = in.count(MAX_SEAT_ROSTER, TOO_MANY_OUTCOMES);
    if (!roster) return std::unexpected(std::move(roster.error()));
    w.roster.reserve(*roster);
    for (std::uint32_t i = 0; i < *roster; ++i) {
        sim::RosterEntry& r = w.roster.emplace_back();
        status = in.get_all(r.person, r.level, r.flag);
        if (!status) return std::unexpected(std::move(status.error()));
    }

    auto players = read_players(in);
    if (!players) return std::unexpected(std::move(players.error()));
    record.players = std::move(*players);
    status = in.get_all(record.host_id, record.your_id, record.applied_seq, record.until_minute,
                        record.announced_until);
    if (!status) return std::unexpected(std::move(status.error()));

    auto scheduled = in.count(MAX_SCHEDULED_COMMANDS, TOO_MANY_PENDING_COMMANDS);
    if (!scheduled) return std::unexpected(std::move(scheduled.error()));
    record.scheduled.reserve(list_reserve(*scheduled));
    for (std::uint32_t i = 0; i < *scheduled; ++i) {
        ScheduledCommand s;
        status = in.get_all(s.minute, s.seat);
        if (!status) return std::unexpected(std::move(status.error()));
        auto command = decode_command(in);
        if (!command) return std::unexpected(std::move(command.error()));
        s.command = std::move(*command);
        record.scheduled.push_back(std::move(s));
    }
    return record;
}

}  // namespace kelbo::net
