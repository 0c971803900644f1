#pragma once
// What a hello carries and how its receiver judges it: the compat hash both
// sides must agree on, the refusal texts, the roster's cut of a name, the
// address a joiner is reached at, and the proof that a member link comes from
// a member of the same session.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/codec/message.hpp"

namespace kelbo::net {

// The start of the compat hash, shared by every build meant to play together.
// It changes with each change of a message's layout, so that a peer of an
// older layout is refused at its hello instead of misreading a snapshot
// ("kelbo-n4": a snapshot carries the train step's car serial and freed
// cars).
inline constexpr std::uint64_t COMPAT_SEED = 0x6b656c626f2d6e34ull;

// The longest roster name, in characters.
inline constexpr std::size_t NAME_CHARS = 30;

namespace refusal {
inline constexpr std::string_view kProtocol = "protocol version differs";
inline constexpr std::string_view kCompat = "different build, game data or rules";
inline constexpr std::string_view kNotHost = "not the host";
inline constexpr std::string_view kFull = "the game is full";
inline constexpr std::string_view kStarted = "the game already started";
inline constexpr std::string_view kNoSeat = "no free seat in this game";
inline constexpr std::string_view kNotAccepting = "not accepting players";
inline constexpr std::string_view kSameAddress = "too many players from this address";
inline constexpr std::string_view kRemoved = "removed from the game";
}  // namespace refusal

// FNV-1a 64 from COMPAT_SEED over the compat word, then the World's fix
// bits, each as 8 little-endian bytes.
std::uint64_t compat_hash(std::uint64_t compat_word, std::uint64_t fix_bits);

// The first `chars` characters of a UTF-8 text; a broken sequence counts as
// one character per byte.
std::string cut_to_chars(std::string_view text, std::size_t chars);

// The text with every character removed that would break the line it is
// shown on or turn the text around it: control characters (NUL, line feeds
// and the C1 range among them), DEL, the bidirectional marks, embeddings,
// overrides and isolates; a byte that is no part of valid UTF-8 becomes U+FFFD.
// Names and chat lines from peers pass through it; they stay data.
std::string printable_text(std::string_view text);

// The host part of a roster address ("10.0.0.5" of "10.0.0.5:7777").
std::string_view address_host(std::string_view addr);

// The address other members reach a joiner at: the host part of the address
// its connection came from, with the port the joiner listens on (from its
// hello's address). Without a remote address, or without a port in the
// hello's, the hello's address as it came.
std::string joiner_addr(std::string_view hello_addr, std::optional<std::string_view> remote);

using LinkSecret = std::array<std::uint8_t, SECRET_LEN>;

// HMAC-SHA256 under the session's link key of the sender's seat id, then the
// receiver's, each as 4 little-endian bytes.
LinkSecret member_proof(const LinkSecret& key, std::uint32_t from, std::uint32_t to);
// Compares in constant time.
bool proof_matches(const LinkSecret& expected, const LinkSecret& given);

}  // namespace kelbo::net
