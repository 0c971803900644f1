/*
 * Ties the peers of a network session to person records and decides which peer may act for which
 * person or company. A seat lives in the person record itself, as the human flag, net id and
 * identity: set_peers and assign_seats write them at the start, joining and leaving change them
 * during play, and the queries read them back. A freed seat keeps its identity, which is how a
 * later joiner finds it. The session's peer list stays sorted by net id, and tokens are issued
 * after binding because they go to the persons that peers already hold.
 */
#include "sim/network/seats.hpp"

#include <algorithm>
#include <variant>

#include "formats/bytes.hpp"
#include "sim/build/dispatch.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using P = PersonRecord;

bool is_human(RecordView<PersonRecord> rec) {
    return rec.get(P::human) != 0;
}

std::uint32_t identity_of(RecordView<PersonRecord> rec) {
    return rec.get(P::identity);
}

// Undoes the signed cast made in bind. The -1 of an unseated record reads back as 4294967295 and a
// departed peer's number stays in its record, so callers test is_human before they trust this
// value.
std::uint32_t net_id_of(RecordView<PersonRecord> rec) {
    return static_cast<std::uint32_t>(rec.get(P::net_id));
}

std::optional<RecordView<PersonRecord>> person_record(const World& world, std::uint64_t person) {
    if (!world.sim) return std::nullopt;
    return find_record<PersonRecord>(world.sim->map, person);
}

std::optional<RecordSpan<PersonRecord>> person_record_mut(World& world, std::uint64_t person) {
    if (!world.sim) return std::nullopt;
    return find_record_mut<PersonRecord>(world.sim->map, person);
}

// The persons of the state block's roster, in roster order.
std::vector<std::uint64_t> roster_persons(const formats::Map& map) {
    return state_roster_persons(map.state, 0, state_person_count(map.state));
}

void bind(RecordSpan<PersonRecord> rec, const SessionPeer& peer) {
    rec.set(P::human, 1);
    rec.set(P::net_id, static_cast<std::int32_t>(peer.net_id));
    rec.set(P::identity, peer.identity);
}

void write_session_flag(World& world) {
    if (!world.sim || !world.session) return;
    const auto state = state_block(world.sim->map);
    if (!state.has(formats::StateBlock::session_flag)) return;
    // One peer gives 0, two give 1. The count is read from the session, so this runs after the
    // peer list has changed.
    state.set(formats::StateBlock::session_flag, world.session->peers.size() >= 2 ? 1 : 0);
}

// Persons once held by a network player and now played by the computer.
std::vector<std::uint64_t> free_seats(const World& world) {
    std::vector<std::uint64_t> out;
    if (!world.sim) return out;
    for (std::uint64_t person : roster_persons(world.sim->map)) {
        const auto rec = person_record(world, person);
        // Freeing a seat clears the human flag but leaves the identity, so the two together mark a
        // former network seat. A computer person with identity 0 is passed over.
        if (rec && !is_human(*rec) && identity_of(*rec) != 0) out.push_back(person);
    }
    return out;
}

}  // namespace

void sort_by_net_id(std::vector<SessionPeer>& peers) {
    std::stable_sort(peers.begin(), peers.end(), [](const SessionPeer& a, const SessionPeer& b) {
        return a.net_id < b.net_id;
    });
}

void set_peers(World& world, std::vector<SessionPeer> peers, std::uint32_t local_net_id) {
    sort_by_net_id(peers);
    world.seed_word = world.game_seed;
    // A fresh session drops any earlier log and command hash, so it has to come before the peers
    // and the local id are stored.
    world.session = WorldSession{};
    world.session->peers = std::move(peers);
    world.session->local_net_id = local_net_id;
    write_session_flag(world);
    // Comes last because it reads the peers from the session, in the sorted order made above.
    assign_seats(world);
}

// Works in three steps: collect the human persons in roster order, pair them with peers, then
// write the records. Peers beyond the number of human persons stay in the session without a seat.
void assign_seats(World& world) {
    if (!world.session || !world.sim) return;
    const auto& peers = world.session->peers;
    std::vector<std::uint64_t> candidates;
    for (std::uint64_t person : roster_persons(world.sim->map)) {
        const auto rec = person_record(world, person);
        if (rec && is_human(*rec)) candidates.push_back(person);
    }

    constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    // Holds, for a candidate's position, the index of its peer, while taken stops a peer from
    // being paired twice. With peers of identities 7 and 1 and candidates of identities 1 and 0,
    // the first pass pairs candidate 0 with peer 1, and the second gives candidate 1 the remaining
    // peer 0.
    std::vector<std::size_t> peer_of(candidates.size(), NONE);
    std::vector<bool> taken(peers.size(), false);
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const std::uint32_t identity = identity_of(*person_record(world, candidates[c]));
        // Identity 0 means no recorded holder, so this person waits for the second pass.
        if (identity == 0) continue;
        for (std::size_t p = 0; p < peers.size(); ++p) {
            if (!taken[p] && peers[p].identity == identity) {
                peer_of[c] = p;
                taken[p] = true;
                break;
            }
        }
    }
    // A separate pass, so that a leftover peer cannot be dealt to an early person while its
    // identity match stands later in the roster.
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (peer_of[c] != NONE) continue;
        for (std::size_t p = 0; p < peers.size(); ++p) {
            if (!taken[p]) {
                peer_of[c] = p;
                taken[p] = true;
                break;
            }
        }
    }

    for (std::size_t c = 0; c < candidates.size(); ++c) {
        // Dereferenced without a test: the candidates were found in this same map, and no record
        // has been removed since.
        const RecordSpan<PersonRecord> rec = *person_record_mut(world, candidates[c]);
        if (peer_of[c] != NONE) {
            bind(rec, peers[peer_of[c]]);
        } else {
            // The identity stays as it was; if it is not 0, free_seats can offer this seat to a
            // later joiner.
            rec.set(P::human, 0);
            rec.set(P::net_id, -1);
        }
    }
}

void World::net_player_left(std::uint32_t net_id) {
    World& world = *this;
    if (!world.session) return;
    auto& peers = world.session->peers;
    auto it = std::find_if(peers.begin(), peers.end(),
                           [&](const SessionPeer& p) { return p.net_id == net_id; });
    if (it == peers.end()) return;
    peers.erase(it);

    // Gathers the persons handed to the computer, so that the log is written after the pool walk.
    // A peer that held persons 4 and 9 leaves two entries; one that held nobody leaves a single
    // entry with person 0.
    std::vector<std::uint32_t> handed;
    if (world.sim) {
        for (std::uint64_t id : pool_ids(world.sim->map.pool(P::pool))) {
            const auto rec = find_record_mut<PersonRecord>(world.sim->map, id);
            if (!rec || !is_human(*rec)) continue;
            if (net_id_of(*rec) != net_id) continue;
            // The net id and identity are left in place. From here the cleared flag makes the
            // ownership queries refuse the departed peer, and a nonzero identity keeps the seat
            // open to a rejoin.
            rec->set(P::human, 0);
            rec->set(P::persona, 0);
            rec->set(P::random, 3);
            rec->set(P::next_found, 0);
            handed.push_back(static_cast<std::uint32_t>(id));
        }
    }
    if (handed.empty()) world.session->append_log(NetPlayerLeftEntry{net_id, 0});
    for (std::uint32_t person : handed)
        world.session->append_log(NetPlayerLeftEntry{net_id, person});
}

void World::net_player_joined(const SessionPeer& peer, std::int32_t person) {
    World& world = *this;
    if (!world.session) return;
    auto& peers = world.session->peers;
    // A net id already in the list ends the call before anything is logged or bound, so a repeated
    // join changes nothing.
    for (const auto& p : peers)
        if (p.net_id == peer.net_id) return;
    auto at =
        std::upper_bound(peers.begin(), peers.end(), peer.net_id,
                         [](std::uint32_t id, const SessionPeer& p) { return id < p.net_id; });
    // Keeps the list sorted without a new sort: net id 3 joining 1 and 4 goes in before 4.
    peers.insert(at, peer);
    world.session->append_log(
        NetPlayerJoinedEntry{peer.net_id, static_cast<std::uint32_t>(person)});
    // A person of 0 or below joins without a seat, though the entry above is still logged. Binding
    // overwrites the record's seat fields without asking who holds it, so the caller has to pick a
    // free person.
    if (person > 0)
        if (const auto rec = person_record_mut(world, static_cast<std::uint64_t>(person)))
            bind(*rec, peer);
    write_session_flag(world);
}

std::optional<std::int32_t> person_for_identity(const World& world, const SeatKeys& keys,
                                                std::uint32_t identity) {
    std::vector<std::uint64_t> open;
    // Seats with an issued key are left out here; they open through person_for_token instead.
    for (std::uint64_t person : free_seats(world))
        if (!keys.find(static_cast<std::uint32_t>(person))) open.push_back(person);
    if (open.empty()) return std::nullopt;
    for (std::uint64_t person : open)
        if (identity_of(*person_record(world, person)) == identity)
            return static_cast<std::int32_t>(person);
    // No identity matched, so the first open seat in roster order is offered. With open seats 3
    // and 8 of identities 5 and 6, a declared 6 gets person 8 and a declared 9 gets person 3.
    return static_cast<std::int32_t>(open.front());
}

std::optional<std::int32_t> person_for_token(const World& world, const SeatKeys& keys,
                                             const SeatToken& token) {
    std::optional<std::int32_t> found;
    // Every free seat's key is compared, so the time taken does not tell
    // which seat, if any, matched.
    for (std::uint64_t person : free_seats(world)) {
        const SeatKey* key = keys.find(static_cast<std::uint32_t>(person));
        // The test of found stands last on purpose: placed first, it would skip the hashing after
        // a match. It also lets the first match in roster order win.
        if (key && seat_token_matches(token, key->hash) && !found)
            found = static_cast<std::int32_t>(person);
    }
    return found;
}

std::optional<std::int32_t> person_of_peer(const World& world, std::uint32_t net_id) {
    if (!world.sim) return std::nullopt;
    for (std::uint64_t id : pool_ids(world.sim->map.pool(P::pool))) {
        const auto rec = find_record<PersonRecord>(world.sim->map, id);
        if (rec && is_human(*rec) && net_id_of(*rec) == net_id)
            return static_cast<std::int32_t>(id);
    }
    return std::nullopt;
}

// Tests the named person directly instead of comparing with person_of_peer, which returns just the
// first match, so a peer with two persons holds both.
bool peer_holds_person(const World& world, std::uint32_t net_id, std::int32_t person) {
    if (person <= 0) return false;
    const auto rec = person_record(world, static_cast<std::uint64_t>(person));
    return rec && is_human(*rec) && net_id_of(*rec) == net_id;
}

bool peer_holds_company(const World& world, std::uint32_t net_id, std::int32_t company) {
    if (!world.sim || company <= 0) return false;
    const auto rec = find_record<CompanyRecord>(world.sim->map, company);
    // A chairman value of 0 or below is refused inside peer_holds_person, so a company without a
    // chairman belongs to no peer.
    return rec && peer_holds_person(world, net_id, rec->get(CompanyRecord::chairman));
}

bool peer_may_command(const World& world, std::uint32_t net_id, const BuildCommand& command) {
    if (!world.sim) return false;
    const auto company = build_command_company(*world.sim, command);
    // A command for which no company can be determined is refused.
    return company && peer_holds_company(world, net_id, *company);
}

namespace {

// Who a financial command acts for: a person or a company.
struct Actor {
    bool is_person = false;
    std::int32_t id = 0;
};

// The acting side of each kind; a new kind adds its line here.
struct ActorOf {
    Actor operator()(const finance_cmd::StockTrade& c) const { return {true, c.person}; }
    Actor operator()(const finance_cmd::ResignChairman& c) const { return {true, c.person}; }
    Actor operator()(const finance_cmd::SetManager& c) const { return {false, c.company}; }
    Actor operator()(const finance_cmd::StockIssue& c) const { return {false, c.company}; }
    Actor operator()(const finance_cmd::SetDividend& c) const { return {false, c.company}; }
    Actor operator()(const finance_cmd::Bankruptcy& c) const { return {false, c.company}; }
    Actor operator()(const finance_cmd::BondIssue& c) const { return {false, c.company}; }
    Actor operator()(const finance_cmd::BondRepay& c) const { return {false, c.company}; }
    Actor operator()(const finance_cmd::MergerPropose& c) const { return {false, c.buyer}; }
    Actor operator()(const finance_cmd::MergerVote& c) const { return {true, c.person}; }
    Actor operator()(const finance_cmd::ElectionStart& c) const { return {true, c.challenger}; }
    Actor operator()(const finance_cmd::ElectionVote& c) const { return {true, c.person}; }
    Actor operator()(const finance_cmd::ChairmanTakeover& c) const { return {true, c.person}; }
};

}  // namespace

// A stock trade naming person 5 passes if the sender controls person 5; a stock issue naming
// company 2 passes if the sender controls that company's chairman. Both paths refuse when there is
// no Sim.
bool peer_may_command(const World& world, std::uint32_t net_id, const FinanceCommand& command) {
    const Actor actor = std::visit(ActorOf{}, command.value);
    return actor.is_person ? peer_holds_person(world, net_id, actor.id)
                           : peer_holds_company(world, net_id, actor.id);
}

bool peer_may_command(const World& world, std::uint32_t net_id, const WorldCommand& command) {
    if (const auto* c = std::get_if<cmd::Finance>(&command.value))
        return peer_may_command(world, net_id, c->command);
    if (const auto* c = std::get_if<cmd::Build>(&command.value))
        return peer_may_command(world, net_id, c->command);
    if (const auto* c = std::get_if<cmd::StartCompany>(&command.value))
        return peer_holds_person(world, net_id, c->company.person);
    // These two act through the construction commands they become, so they
    // are judged as those: the company named, or the train's owner (a
    // missing train acts for no one).
    if (const auto* c = std::get_if<cmd::SetCompanyInfo>(&command.value))
        return peer_holds_company(world, net_id, c->company);
    if (const auto* c = std::get_if<cmd::SetThrottle>(&command.value))
        return peer_may_command(world, net_id,
                                BuildCommand{build_cmd::TrainThrottle{c->train, c->throttle}});
    // Refusal is the default, so a new kind of world command stays closed to peers until it gets a
    // branch above.
    return false;
}

std::expected<std::vector<SeatGrant>, std::string> issue_seat_tokens(const World& world,
                                                                     SeatKeys& keys) {
    std::vector<SeatGrant> grants;
    if (!world.session || !world.sim) return grants;
    for (const auto& peer : world.session->peers) {
        auto person = person_of_peer(world, peer.net_id);
        // Makes repeated calls harmless to existing seats: after a join, persons that already have
        // a key are skipped and keep their token. Peers without a person get no grant.
        if (!person || keys.has(*person)) continue;
        auto token = SeatToken::generate();
        if (!token) return std::unexpected(token.error());
        // SeatToken declares copying but no move, so this makes a copy, and the local token is
        // wiped when it goes out of scope.
        grants.push_back({peer.net_id, *person, std::move(*token)});
    }
    // Keys are added once all tokens exist. If the random source fails on the third peer, the
    // early return above leaves keys untouched, and no seat is locked by a token that was not
    // delivered.
    for (const auto& grant : grants)
        keys.keys.push_back(
            {static_cast<std::uint32_t>(grant.person), seat_token_hash(grant.token)});
    return grants;
}

}  // namespace kelbo::sim
