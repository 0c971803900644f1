/*
 * Draws seat tokens from libsodium's random source, reduces them to SHA-256 hashes and looks up
 * the hash kept for a person. A token starts in generate or from_bytes; seat_token_matches then
 * hashes it again and compares the two hashes, so the stored side needs no token.
 */
#include "sim/network/seat_token.hpp"

#include <sodium.h>

namespace kelbo::sim {

namespace {

bool sodium_ready() {
    // sodium_init is safe to call repeatedly and from several threads; it
    // returns 1 when already initialised.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

std::expected<void, std::string> os_random_bytes(std::span<std::uint8_t> out) {
    if (!sodium_ready())
        return std::unexpected(std::string("the system random source is unavailable"));
    randombytes_buf(out.data(), out.size());
    return {};
}

SeatToken::~SeatToken() {
    // A plain memset on a dying object may be optimised away; sodium_memzero is not. Copies wipe
    // their own bytes as they are destroyed.
    sodium_memzero(bytes_.data(), bytes_.size());
}

std::expected<SeatToken, std::string> SeatToken::generate() {
    SeatToken token;
    if (auto ok = os_random_bytes(token.bytes_); !ok) return std::unexpected(ok.error());
    return token;
}

std::optional<SeatToken> SeatToken::from_bytes(std::span<const std::uint8_t> bytes) {
    // Tested before the copy loop, so 31 or 33 bytes give no token instead of an overrun or a cut
    // one.
    if (bytes.size() != SEAT_TOKEN_LEN) return std::nullopt;
    SeatToken token;
    for (std::size_t i = 0; i < SEAT_TOKEN_LEN; ++i)
        token.bytes_[i] = bytes[i];
    return token;
}

SeatTokenHash seat_token_hash(const SeatToken& token) {
    static_assert(crypto_hash_sha256_BYTES == SEAT_TOKEN_HASH_LEN);
    SeatTokenHash out;
    (void)sodium_ready();  // SHA-256 itself needs no set-up; keep the library's rule
    crypto_hash_sha256(out.bytes.data(), token.bytes().data(), token.bytes().size());
    return out;
}

bool seat_token_matches(const SeatToken& token, const SeatTokenHash& hash) {
    const SeatTokenHash candidate = seat_token_hash(token);
    return sodium_memcmp(candidate.bytes.data(), hash.bytes.data(), SEAT_TOKEN_HASH_LEN) == 0;
}

const SeatKey* SeatKeys::find(std::uint32_t person) const {
    for (const auto& key : keys)
        if (key.person == person) return &key;
    return nullptr;
}

bool SeatKeys::has(std::int32_t person) const {
    // The sign test comes first because the cast would turn -1 into 4294967295.
    return person > 0 && find(static_cast<std::uint32_t>(person)) != nullptr;
}

}  // namespace kelbo::sim
