#pragma once
// The secret that lets a network player take back a seat. The host makes one
// for each seat when a peer (the host itself included) is first bound to a
// person, gives it to that peer and keeps only its hash; a peer that rejoins
// must present it. A token is never logged, shown, hashed
// into the state digest, carried in a snapshot or written into a saved game:
// it has no text form on purpose, and its bytes are wiped when it goes away.
// Only its holder keeps it, in a file of its own readable by the holder alone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelbo::sim {

inline constexpr std::size_t SEAT_TOKEN_LEN = 32;  // 256 bits from the OS
inline constexpr std::size_t SEAT_TOKEN_HASH_LEN = 32;

// Fills `out` from the operating system's random source. The one place where
// a port supplies its own source.
std::expected<void, std::string> os_random_bytes(std::span<std::uint8_t> out);

class SeatToken {
  public:
    SeatToken() = default;
    SeatToken(const SeatToken&) = default;
    SeatToken& operator=(const SeatToken&) = default;
    ~SeatToken();

    // A fresh token from the operating system's random source.
    static std::expected<SeatToken, std::string> generate();
    // A token as the transport received it; none unless exactly
    // SEAT_TOKEN_LEN bytes.
    static std::optional<SeatToken> from_bytes(std::span<const std::uint8_t> bytes);

    // The bytes to hand to the seat's peer over the session's transport.
    std::span<const std::uint8_t, SEAT_TOKEN_LEN> bytes() const { return bytes_; }

  private:
    std::array<std::uint8_t, SEAT_TOKEN_LEN> bytes_{};
};

// What the host keeps of a token: its SHA-256. A hash is no secret: every
// player of the game holds the host's.
struct SeatTokenHash {
    std::array<std::uint8_t, SEAT_TOKEN_HASH_LEN> bytes{};
    friend bool operator==(const SeatTokenHash&, const SeatTokenHash&) = default;
};

SeatTokenHash seat_token_hash(const SeatToken& token);

// Whether `token` hashes to `hash`, compared in constant time.
bool seat_token_matches(const SeatToken& token, const SeatTokenHash& hash);

// The host's record of the seat tokens it issued: each opens one person's
// seat. The host shares it with every player, so that whoever hosts after it
// guards the same seats. A multiplayer session keeps it beside the World,
// never inside it, so no copy, snapshot, digest, log entry or save of the
// World can carry it.
struct SeatKey {
    std::uint32_t person = 0;
    SeatTokenHash hash;
    friend bool operator==(const SeatKey&, const SeatKey&) = default;
};

struct SeatKeys {
    std::vector<SeatKey> keys;

    const SeatKey* find(std::uint32_t person) const;
    // Whether a token was issued for the person's seat.
    bool has(std::int32_t person) const;
    friend bool operator==(const SeatKeys&, const SeatKeys&) = default;
};

}  // namespace kelbo::sim
