/*
 * Turns a snapshot record into bytes and back. The writer and the reader walk the same sequence:
 * the save and the World's single values, its peers and seat roster, the session's players and
 * position, the waiting commands, the ballots and last the train step's values. Every list goes as
 * a count followed by its entries, so a field added, dropped or moved on one side shifts all that
 * follows unless the other side changes with it. Limits are applied while reading, and the first
 * error ends the read and discards the partly filled record.
 */
#include "net/codec/snapshot_record.hpp"

#include <bit>

#include "net/codec/command_codec.hpp"

namespace kelbo::net {

namespace {

// Applies no limit of its own: a voter list longer than 256 is written in full and then refused by
// read_list.
template <typename T>
void write_list(NetWriter& out, const std::vector<T>& values) {
    out.count(values.size());
    for (const T& v : values)
        out.put(v);
}

void write_voters(NetWriter& out, const sim::BallotVoters& voters) {
    write_list(out, voters.persons);
    write_list(out, voters.waiting);
    write_list(out, voters.yes);
}

// Sizes the list once its count has passed the limit, then fills the elements in place. After an
// error the list keeps its full size with the remaining elements at their defaults, so callers
// must drop it.
template <typename T>
std::expected<void, NetError> read_list(NetCursor& in, std::vector<T>& values) {
    auto n = in.count(MAX_BALLOT_VOTERS, TOO_MANY_VOTERS);
    if (!n) return std::unexpected(std::move(n.error()));
    values.resize(*n);
    for (T& v : values)
        if (auto status = in.get(v); !status) return status;
    return {};
}

std::expected<void, NetError> read_voters(NetCursor& in, sim::BallotVoters& voters) {
    if (auto status = read_list(in, voters.persons); !status) return status;
    if (auto status = read_list(in, voters.waiting); !status) return status;
    return read_list(in, voters.yes);
}

// Each ballot's voter lists go before its own fields, and all mergers go before the first
// election. read_ballots relies on both orders.
void write_ballots(NetWriter& out, const sim::WorldSnapshot& w) {
    out.count(w.merger_proposals.size());
    for (const sim::MergerProposal& m : w.merger_proposals) {
        write_voters(out, m.voters);
        out.put_all(m.id, m.buyer, m.target, m.offer);
    }
    out.count(w.elections.size());
    for (const sim::Election& e : w.elections) {
        write_voters(out, e.voters);
        out.put_all(e.id, e.company, e.challenger);
    }
}

// The ballot limit applies to mergers and elections separately, not to their sum, though both
// report the same error text.
std::expected<void, NetError> read_ballots(NetCursor& in, sim::WorldSnapshot& w) {
    auto mergers = in.count(MAX_OPEN_BALLOTS, TOO_MANY_BALLOTS);
    if (!mergers) return std::unexpected(std::move(mergers.error()));
    w.merger_proposals.resize(*mergers);
    for (sim::MergerProposal& m : w.merger_proposals) {
        if (auto status = read_voters(in, m.voters); !status) return status;
        if (auto status = in.get_all(m.id, m.buyer, m.target, m.offer); !status) return status;
    }
    auto elections = in.count(MAX_OPEN_BALLOTS, TOO_MANY_BALLOTS);
    if (!elections) return std::unexpected(std::move(elections.error()));
    w.elections.resize(*elections);
    for (sim::Election& e : w.elections) {
        if (auto status = read_voters(in, e.voters); !status) return status;
        if (auto status = in.get_all(e.id, e.company, e.challenger); !status) return status;
    }
    return {};
}

// The factor travels as its bit pattern rather than as a rounded number, so the receiver continues
// with exactly the same float; 1.0f, for example, goes as 0x3F800000.
void write_step_scratch(NetWriter& out, const sim::TrainStepScratch& scratch) {
    out.put_all(scratch.car_serial_counter, scratch.consist_refresh_count,
                std::bit_cast<std::uint32_t>(scratch.world_factor));
    out.count(scratch.freed_cars.size());
    for (const auto& [car, bytes] : scratch.freed_cars)
        out.put_all(car, bytes);
}

std::expected<void, NetError> read_step_scratch(NetCursor& in, sim::TrainStepScratch& scratch) {
    std::uint32_t factor = 0;
    if (auto status = in.get_all(scratch.car_serial_counter, scratch.consist_refresh_count, factor);
        !status)
        return status;
    scratch.world_factor = std::bit_cast<float>(factor);
    auto freed = in.count(MAX_FREED_CARS, TOO_MANY_FREED_CARS);
    if (!freed) return std::unexpected(std::move(freed.error()));
    // Nothing is reserved for the announced count, so memory grows only as cars arrive. A car id
    // that occurs twice keeps the later bytes, which leaves fewer entries than the count.
    for (std::uint32_t i = 0; i < *freed; ++i) {
        std::uint64_t car = 0;
        if (auto status = in.get(car); !status) return status;
        auto bytes = in.net_bytes(MAX_FREED_CAR_LEN);
        if (!bytes) return std::unexpected(std::move(bytes.error()));
        scratch.freed_cars[car] = std::move(*bytes);
    }
    return {};
}

}  // namespace

void write_snapshot_record(NetWriter& out, const SnapshotRecord& record) {
    const sim::WorldSnapshot& w = record.world;
    // The clock is signed in the World but goes as an unsigned word: -1 is sent as 4,294,967,295,
    // and the reader's cast turns it back into -1.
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
    // The minute and seat go ahead of the command, unlike their order in the struct, and the
    // reader expects them so.
    for (const ScheduledCommand& s : record.scheduled) {
        out.put_all(s.minute, s.seat);
        encode_command(s.command, out);
    }
    write_ballots(out, w);
    write_step_scratch(out, w.step_scratch);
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

    // The World's peers share their limit and error text with the session's players read further
    // down, so "too many players" can come from either list.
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
    // A count may be as high as 1,000,000, so the first reservation is capped: 10 commands reserve
    // 10 places, 1,000,000 reserve only 1024, and push_back grows the list as further entries
    // really arrive.
    record.scheduled.reserve(list_reserve(*scheduled));
    for (std::uint32_t i = 0; i < *scheduled; ++i) {
        ScheduledCommand s;
        status = in.get_all(s.minute, s.seat);
        if (!status) return std::unexpected(std::move(status.error()));
        // Reads from the same cursor, so it must consume exactly what encode_command wrote; the
        // next entry's minute starts right behind it.
        auto command = decode_command(in);
        if (!command) return std::unexpected(std::move(command.error()));
        s.command = std::move(*command);
        record.scheduled.push_back(std::move(s));
    }
    if (auto ballots = read_ballots(in, w); !ballots)
        return std::unexpected(std::move(ballots.error()));
    // Reading stops behind the last freed car. Bytes left in the cursor are not looked at here, as
    // the record is only the tail of a message.
    if (auto scratch = read_step_scratch(in, w.step_scratch); !scratch)
        return std::unexpected(std::move(scratch.error()));
    return record;
}

}  // namespace kelbo::net
