/*
 * Converts between UTF-8 and code points without ever reporting an error: whatever is malformed
 * becomes U+FFFD. Decoding asks lead_of for a sequence's length and the range of its second byte,
 * then gathers six bits from each later byte.
 */
#include "ui/utf8.hpp"

#include <cstdint>

namespace kelbo::ui {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The range the second byte of a sequence must lie in, given its lead byte;
// the later bytes are always 0x80..0xBF. Excludes overlong forms, surrogates
// and values above U+10FFFF.
struct Lead {
    int length = 0;  // 0: not a lead byte
    std::uint8_t lo = 0x80, hi = 0xBF;
};

Lead lead_of(std::uint8_t b) {
    // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to length 0, as do
    // 0x80..0xBF and 0xF5 upwards.
    if (b >= 0xC2 && b <= 0xDF) return {2};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    // Must come before the wider range below, which contains 0xED; 0xED 0xA0 would begin a
    // surrogate.
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {};
}

}  // namespace

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    // Each byte yields at most one code point, so this is enough.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        const Lead lead = lead_of(b);
        if (lead.length == 0) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Keeps the lead's payload bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        char32_t value = b & (0xFF >> (lead.length + 1));
        std::size_t k = 1;
        for (; k < static_cast<std::size_t>(lead.length); ++k) {
            if (i + k >= text.size()) break;
            const auto c = static_cast<std::uint8_t>(text[i + k]);
            const std::uint8_t lo = k == 1 ? lead.lo : 0x80, hi = k == 1 ? lead.hi : 0xBF;
            if (c < lo || c > hi) break;
            value = (value << 6) | (c & 0x3F);
        }
        out.push_back(k == static_cast<std::size_t>(lead.length) ? value : kReplacement);
        // Only accepted bytes are skipped, so the offending one is read afresh: E2 82 41 gives
        // U+FFFD, then 'A'.
        i += k;
    }
    return out;
}

std::string encode_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // The replacement then takes the three-byte branch, as EF BF BD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace kelbo::ui
