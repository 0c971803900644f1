// The pieces a hello is judged by: the compat hash, the roster's cut of a
// name, a joiner's address and the proof of a member link.

#include "net/session_hello.hpp"

#include <gtest/gtest.h>

#include <sodium.h>

#include "sim/core/fnv.hpp"

namespace kelbo::net {
namespace {

// Checks the helpers behind a hello against results obtained without them: a hand-written hash
// loop, tables of literal strings and a direct libsodium call. Each test builds its own inputs and
// shares no state with the others, so they can run in any order.
TEST(SessionHello, TheCompatHashFeedsTheWordThenTheFixBitsFromTheSeed) {
    // Byte by byte, as a second build would compute it.
    auto by_hand = [](std::uint64_t word, std::uint64_t bits) {
        std::uint64_t h = COMPAT_SEED;
        // Shifting takes the low byte first whatever the machine's byte order: 0x0102030405060708
        // feeds 08 first and 01 last.
        for (int i = 0; i < 8; ++i)
            h = sim::fnv1a64_byte(h, static_cast<std::uint8_t>(word >> (8 * i)));
        for (int i = 0; i < 8; ++i)
            h = sim::fnv1a64_byte(h, static_cast<std::uint8_t>(bits >> (8 * i)));
        return h;
    };
    struct Case {
        std::uint64_t word;
        std::uint64_t bits;
    };
    for (const auto& c :
         {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{0x0102030405060708ull, 42}, Case{~0ull, ~0ull}})
        EXPECT_EQ(compat_hash(c.word, c.bits), by_hand(c.word, c.bits)) << c.word << " " << c.bits;
    // The two inputs do not commute, and the seed is not the standard basis.
    EXPECT_NE(compat_hash(1, 2), compat_hash(2, 1));
    EXPECT_NE(COMPAT_SEED, sim::FNV_OFFSET);
}

TEST(SessionHello, ANameIsCutToItsFirstCharactersNotBytes) {
    const std::string e_acute = "\xc3\xa9";
    // Thirty two-byte characters: a cut at 30 bytes would keep only 15 of them.
    std::string sixty_bytes;
    for (int i = 0; i < 30; ++i)
        sixty_bytes += e_acute;
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases{
        {std::string(40, 'a'), std::string(30, 'a')},
        {std::string(30, 'b'), std::string(30, 'b')},
        {"short", "short"},
        {"", ""},
        {sixty_bytes + "x", sixty_bytes},
        {std::string(29, 'c') + e_acute + "d", std::string(29, 'c') + e_acute},
        // A broken sequence counts byte by byte.
        {std::string(29, 'c') + "\xc3" + "zz", std::string(29, 'c') + "\xc3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cut_to_chars(c.in, NAME_CHARS), c.out) << c.in;
}

TEST(SessionHello, AJoinerIsReachedAtTheHostItCameFromOnThePortItListensOn) {
    struct Case {
        std::string hello;
        std::optional<std::string> remote;
        std::string out;
    };
    // The host comes from the remote address and the port from the hello; with no remote, or no
    // port in the hello, the hello's text comes back unchanged.
    const std::vector<Case> cases{
        {"0.0.0.0:4100", "192.168.1.9:53211", "192.168.1.9:4100"},
        {"10.0.0.2:4100", "127.0.0.1:60000", "127.0.0.1:4100"},
        {"[::]:4100", "[fe80::1]:60000", "[fe80::1]:4100"},
        {"mem:two", std::nullopt, "mem:two"},
        {"noport", "127.0.0.1:60000", "noport"},
    };
    for (const auto& c : cases) {
        // The view borrows the string held in cases, which outlives the call.
        std::optional<std::string_view> remote;
        if (c.remote) remote = *c.remote;
        EXPECT_EQ(joiner_addr(c.hello, remote), c.out) << c.hello;
    }
}

TEST(SessionHello, AMemberProofIsTheKeysHmacOfBothSeatsInOrder) {
    LinkSecret key{};
    // The bytes run from 1 to 218 without wrapping, so all differ and a misplaced key byte would
    // change the result.
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i * 7 + 1);
    // Seat 3 then seat 2, each as four bytes, lowest first.
    const std::array<std::uint8_t, 8> ids{3, 0, 0, 0, 2, 0, 0, 0};
    LinkSecret expected{};
    // libsodium takes no length for the output or the key: both must be 32 bytes long.
    crypto_auth_hmacsha256(expected.data(), ids.data(), ids.size(), key.data());
    EXPECT_EQ(member_proof(key, 3, 2), expected);
    EXPECT_TRUE(proof_matches(expected, member_proof(key, 3, 2)));
    EXPECT_FALSE(proof_matches(expected, member_proof(key, 2, 3)));
    LinkSecret other_key = key;
    // One flipped bit in the last byte, 218 to 219, shows that the key counts to its end.
    other_key[31] ^= 1;
    EXPECT_FALSE(proof_matches(expected, member_proof(other_key, 3, 2)));
}

}  // namespace
}  // namespace kelbo::net
