/*
 * Checks the token that stands for a seat and the hash it is compared with. A token comes from
 * generate or, when received as raw bytes, from from_bytes; seat_token_hash turns it into a
 * digest, and seat_token_matches tests a token against that digest. Both ways of making a token
 * can fail and return an empty result, so it must be checked before use.
 */
#include "sim/network/seat_token.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace kelbo::sim {
namespace {

TEST(SeatToken, FreshTokensDifferAndAreNotZero) {
    auto a = SeatToken::generate();
    auto b = SeatToken::generate();
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(std::ranges::equal(a->bytes(), b->bytes()));
    EXPECT_TRUE(std::ranges::any_of(a->bytes(), [](std::uint8_t v) { return v != 0; }));
}

TEST(SeatToken, MatchesOnlyItsOwnHash) {
    auto token = SeatToken::generate();
    ASSERT_TRUE(token);
    const SeatTokenHash hash = seat_token_hash(*token);
    EXPECT_TRUE(seat_token_matches(*token, hash));

    // The same bytes as the transport delivers them still match.
    auto received = SeatToken::from_bytes(token->bytes());
    ASSERT_TRUE(received);
    EXPECT_TRUE(seat_token_matches(*received, hash));

    // One flipped bit anywhere does not.
    for (std::size_t i = 0; i < SEAT_TOKEN_LEN; ++i) {
        std::array<std::uint8_t, SEAT_TOKEN_LEN> bytes;
        std::ranges::copy(token->bytes(), bytes.begin());
        // The bytes are copied afresh in each round, so exactly one bit, the lowest of byte i,
        // differs from the real token.
        bytes[i] ^= 0x01;
        EXPECT_FALSE(seat_token_matches(*SeatToken::from_bytes(bytes), hash)) << i;
    }
}

TEST(SeatToken, HashIsSha256OfTheBytes) {
    // SHA-256 of 32 zero bytes.
    const std::array<std::uint8_t, SEAT_TOKEN_LEN> zeros{};
    const SeatTokenHash hash = seat_token_hash(*SeatToken::from_bytes(zeros));
    // A fixed digest ties the hash to plain SHA-256 over the bare token bytes. Adding a prefix or
    // changing the algorithm would stop stored hashes from matching.
    const std::array<std::uint8_t, 32> expected = {0x66, 0x68, 0x7a, 0xad, 0xf8, 0x62, 0xbd, 0x77,
                                                   0x6c, 0x8f, 0xc1, 0x8b, 0x8e, 0x9f, 0x8e, 0x20,
                                                   0x08, 0x97, 0x14, 0x85, 0x6e, 0xe2, 0x33, 0xb3,
                                                   0x90, 0x2a, 0x59, 0x1d, 0x0d, 0x5f, 0x29, 0x25};
    EXPECT_EQ(hash.bytes, expected);
}

TEST(SeatToken, FromBytesNeedsExactLength) {
    // One byte more than a token, so the same array gives a short, a long and an exact input.
    // Wrong lengths are refused, not cut or padded.
    const std::array<std::uint8_t, SEAT_TOKEN_LEN + 1> bytes{};
    EXPECT_FALSE(SeatToken::from_bytes(std::span(bytes).first(SEAT_TOKEN_LEN - 1)));
    EXPECT_FALSE(SeatToken::from_bytes(bytes));
    EXPECT_TRUE(SeatToken::from_bytes(std::span(bytes).first(SEAT_TOKEN_LEN)));
}

}  // namespace
}  // namespace kelbo::sim
