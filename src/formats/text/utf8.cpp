/*
 * Reads UTF-8 one step at a time and builds checking, decoding and repair on that step. Each
 * reading loop asks step_at for the sequence at its index, acts on whether it is valid and moves
 * on by at least one byte, so it ends on any input. Encoding goes the other way without a step,
 * but puts in the same replacement character. No state is kept between calls.
 */
#include "formats/text/utf8.hpp"

#include <cstdint>

namespace kelbo::formats {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr std::string_view REPLACEMENT_UTF8 = "\xEF\xBF\xBD";

// One step of reading: a code point and the bytes it took, or, for an
// ill-formed part, valid false and the length of its maximal part.
struct Step {
    char32_t value = 0;
    std::size_t length = 1;
    bool valid = false;
};

// The length of a sequence from its lead byte and the range its second byte
// must lie in; the later bytes are always 0x80..0xBF. The ranges rule out
// overlong forms, surrogates and values above U+10FFFF.
struct Lead {
    std::size_t length = 0;  // 0: not a lead byte
    std::uint8_t lo = 0x80, hi = 0xBF;
};

// Stray continuation bytes 80..BF, the overlong leads C0 and C1, and F5..FF fall through to length
// 0. ED is tested ahead of the wider E1..EF range, which would otherwise take it and let ED A0 80
// decode to the surrogate U+D800.
Lead lead_of(std::uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF) return {2};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {};
}

// Needs i < text.size(). The lead byte gives its low bits and each later byte six more: E2 82 AC
// starts at 2, becomes 0x82 and ends as U+20AC.
Step step_at(std::string_view text, std::size_t i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (b < 0x80) return {b, 1, true};
    const Lead lead = lead_of(b);
    if (lead.length == 0) return {};
    char32_t value = b & (0xFF >> (lead.length + 1));
    std::size_t k = 1;
    for (; k < lead.length && i + k < text.size(); ++k) {
        const auto c = static_cast<std::uint8_t>(text[i + k]);
        if (c < (k == 1 ? lead.lo : 0x80) || c > (k == 1 ? lead.hi : 0xBF)) break;
        value = (value << 6) | (c & 0x3F);
    }
    // The byte that broke the loop is not counted, so the caller reads it afresh: E2 82 41 gives
    // an ill-formed part of length 2, then a plain A. A sequence cut off by the end of the text
    // also ends here.
    if (k < lead.length) return {0, k, false};
    return {value, k, true};
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Step s = step_at(text, i);
        if (!s.valid) return false;
        i += s.length;
    }
    return true;
}

std::u32string utf8_decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Step s = step_at(text, i);
        out.push_back(s.valid ? s.value : REPLACEMENT);
        i += s.length;
    }
    return out;
}

std::string utf8_encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Replaced before the length is chosen, so the three-byte branch writes it as EF BF BD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT;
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

std::string utf8_lossy(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Step s = step_at(text, i);
        if (s.valid)
            out.append(text.substr(i, s.length));
        else
            out += REPLACEMENT_UTF8;
        i += s.length;
    }
    return out;
}

std::string utf8_lossy(ByteView bytes) {
    return utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string utf8_lossy_bytewise(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Step s = step_at(text, i);
        if (s.valid) {
            out.append(text.substr(i, s.length));
            i += s.length;
        } else {
            out += REPLACEMENT_UTF8;
            // Moves one byte even when the ill-formed part is longer: E2 82 41 gives two
            // replacements and an A, where utf8_lossy gives one and an A.
            ++i;
        }
    }
    return out;
}

}  // namespace kelbo::formats
