/*
 * Converts between Latin-1 bytes and UTF-8 text. Codes from 0x80 up take two UTF-8 bytes, so 0xE9
 * becomes 0xC3 0xA9 and string_to_latin1 folds that pair back into 0xE9.
 */
#include "formats/text/latin1.hpp"

#include <algorithm>

namespace kelbo::formats {

std::string latin1_to_string(ByteView bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

Bytes string_to_latin1(std::string_view utf8) {
    Bytes out;
    // The result is at most as long as the input, since each output byte uses up at least one
    // input byte.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        if (b < 0x80) {
            out.push_back(b);
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<std::uint8_t>(utf8[i + 1]) & 0xC0) == 0x80) {
            // The lead byte gives the top two bits and the next byte the low six; ++i consumes
            // that second byte.
            out.push_back(static_cast<std::uint8_t>(((b & 0x03) << 6) |
                                                    (static_cast<std::uint8_t>(utf8[++i]) & 0x3F)));
        } else {
            // Skip the continuation bytes of a character Latin-1 cannot hold.
            while (i + 1 < utf8.size() && (static_cast<std::uint8_t>(utf8[i + 1]) & 0xC0) == 0x80)
                ++i;
            out.push_back('?');
        }
    }
    return out;
}

ByteView until_nul(ByteView field) {
    auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    return field.first(static_cast<std::size_t>(nul - field.begin()));
}

Bytes string_to_latin1(std::string_view text, std::size_t limit) {
    Bytes out = string_to_latin1(text);
    // Without the test, resize would pad a shorter text with zero bytes up to the limit.
    if (out.size() > limit) out.resize(limit);
    return out;
}

}  // namespace kelbo::formats
