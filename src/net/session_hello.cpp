/*
 * Computes the hash and the keyed proof that peers compare, and trims or filters the names and
 * addresses they send. The functions share no state; each works from its arguments alone. Hash and
 * proof both lay out their integers through one little-endian writer, so peers on machines of
 * different byte order feed in the same bytes.
 */
#include "net/session_hello.hpp"

#include <sodium.h>

#include "formats/text/utf8.hpp"
#include "sim/core/fnv.hpp"

namespace kelbo::net {

namespace {

void hello_put_le(std::span<std::uint8_t> out, std::uint64_t value) {
    // The span's length sets the width, 8 bytes at most, since a shift by 64 is undefined: 0x0102
    // into 4 bytes gives 02 01 00 00.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::size_t utf8_length(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xe0) == 0xc0) return 2;
    if ((lead & 0xf0) == 0xe0) return 3;
    if ((lead & 0xf8) == 0xf0) return 4;
    // A stray continuation byte or an invalid lead still counts 1, so the caller's walk moves on.
    return 1;
}

}  // namespace

std::uint64_t compat_hash(std::uint64_t compat_word, std::uint64_t fix_bits) {
    std::array<std::uint8_t, 16> bytes{};
    hello_put_le(std::span(bytes).first(8), compat_word);
    hello_put_le(std::span(bytes).last(8), fix_bits);
    return sim::fnv1a64(COMPAT_SEED, formats::ByteView(bytes.data(), bytes.size()));
}

std::string cut_to_chars(std::string_view text, std::size_t chars) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < chars && at < text.size(); ++n) {
        std::size_t len = utf8_length(static_cast<std::uint8_t>(text[at]));
        // A sequence cut off by the end of the text is taken bytewise, which also keeps the reads
        // below in bounds.
        if (at + len > text.size()) len = 1;
        // Setting len to 1 also ends this loop.
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<std::uint8_t>(text[at + k]) & 0xc0) != 0x80) len = 1;
        at += len;
    }
    return std::string(text.substr(0, at));
}

std::string printable_text(std::string_view text) {
    // Ill-formed bytes read as U+FFFD, so the line still shows that
    // something stood there; the messages' own decoder refuses them anyway.
    std::u32string kept;
    for (const char32_t code : formats::utf8_decode(text)) {
        const bool control = code < 0x20 || (code >= 0x7f && code <= 0x9f);
        const bool bidi = code == 0x061c || code == 0x200e || code == 0x200f ||
                          (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069);
        if (!control && !bidi) kept.push_back(code);
    }
    return formats::utf8_encode(kept);
}

std::string_view address_host(std::string_view addr) {
    const auto colon = addr.rfind(':');
    return colon == std::string_view::npos ? addr : addr.substr(0, colon);
}

std::string joiner_addr(std::string_view hello_addr, std::optional<std::string_view> remote) {
    const auto port_at = hello_addr.rfind(':');
    // The last colon splits off the port: hello "x:7777" with remote "y:51000" gives "y:7777".
    if (!remote || port_at == std::string_view::npos) return std::string(hello_addr);
    const auto remote_port_at = remote->rfind(':');
    if (remote_port_at == std::string_view::npos || remote_port_at == 0)
        return std::string(hello_addr);
    return std::string(remote->substr(0, remote_port_at)) + std::string(hello_addr.substr(port_at));
}

LinkSecret member_proof(const LinkSecret& key, std::uint32_t from, std::uint32_t to) {
    // The order matters: the proof from 1 to 2 differs from that from 2 to 1.
    std::array<std::uint8_t, 8> ids{};
    hello_put_le(std::span(ids).first(4), from);
    hello_put_le(std::span(ids).last(4), to);
    LinkSecret out{};
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, ids.data(), ids.size());
    crypto_auth_hmacsha256_final(&state, out.data());
    return out;
}

bool proof_matches(const LinkSecret& expected, const LinkSecret& given) {
    return sodium_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

}  // namespace kelbo::net
