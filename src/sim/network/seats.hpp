#pragma once
// The seats of a network game: which person each peer controls, what happens
// when a peer joins or leaves during play, and the queries through which the
// host checks who may command a person or a company.
//
// Seats are guarded by seat tokens. The number a joining peer declares
// (`identity`) is only a hint for a seat's first binding; once the host has
// handed a peer the token of its seat, that seat can be taken back only with
// the token. The host keeps the tokens' hashes in its SeatKeys and shares
// them with the players, so that a seat stays guarded when the host changes.
// (World::net_player_left and World::net_player_joined are defined here.)

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "sim/network/net.hpp"
#include "sim/network/seat_token.hpp"
#include "sim/network/state_digest.hpp"
#include "sim/world/command.hpp"

namespace kelbo::sim {

struct World;

// The default seat identity of the network settings.
inline constexpr std::uint32_t DEFAULT_IDENTITY = 1;

// Sorts peers ascending by net id, keeping the order of equal ids.
void sort_by_net_id(std::vector<SessionPeer>& peers);

// Starts a session at game start with every peer of the lobby and binds the
// seats. seed_word becomes the game seed.
void set_peers(World& world, std::vector<SessionPeer> peers, std::uint32_t local_net_id);

// Binds the peers to the human persons of the state block's person roster:
// first by identity, then in order. Does nothing without a session or Sim.
void assign_seats(World& world);

// The free seat offered to a peer joining a running game without a seat
// token: a person once held by a network player and now played by the
// computer, whose token (if the host issued one) is not needed, preferring
// the one with the declared identity. None when no seat is free.
std::optional<std::int32_t> person_for_identity(const World& world, const SeatKeys& keys,
                                                std::uint32_t identity);

// The free seat that `token` opens, or none.
std::optional<std::int32_t> person_for_token(const World& world, const SeatKeys& keys,
                                             const SeatToken& token);

// The first human person, in the persons pool's order, controlled by the peer.
std::optional<std::int32_t> person_of_peer(const World& world, std::uint32_t net_id);

// For the host's check of a command before it batches it: whether the peer
// controls the person, or the company (through its chairman).
bool peer_holds_person(const World& world, std::uint32_t net_id, std::int32_t person);
bool peer_holds_company(const World& world, std::uint32_t net_id, std::int32_t company);
// Whether the peer may send a construction command: the company it acts for
// (its company field, or the owner of its train or station) must be the
// peer's.
bool peer_may_command(const World& world, std::uint32_t net_id, const BuildCommand& command);
// Whether the peer may send a financial command: the person who acts must
// be the peer's, and the company that acts one the peer's person chairs.
bool peer_may_command(const World& world, std::uint32_t net_id, const FinanceCommand& command);
// The same for a world command that acts for a person or a company
// (Finance, Build, StartCompany, SetCompanyInfo, SetThrottle); kinds that act
// for no one (the host's own, the speed and the answers) are refused.
bool peer_may_command(const World& world, std::uint32_t net_id, const WorldCommand& command);

// A seat token handed out by the host: send `token` to the peer `net_id`
// privately, and nowhere else (the host keeps the one of its own seat).
struct SeatGrant {
    std::uint32_t net_id = 0;
    std::int32_t person = 0;
    SeatToken token;
};

// Host only: issues a token to every peer that controls a person whose seat
// has none yet (a seat's first binding), the host's own seat included, and
// keeps only the hashes. Call after the seats were bound at game start and
// after each NetPlayerJoined. Fails only when the system random source does;
// then nothing is kept.
std::expected<std::vector<SeatGrant>, std::string> issue_seat_tokens(const World& world,
                                                                     SeatKeys& keys);

}  // namespace kelbo::sim
