/*
 * Converts Latin-1 bytes to UTF-8 and trims fixed-width fields at their first NUL, as a view into
 * the same bytes.
 */
#include "formats/latin1.hpp"

#include <algorithm>

namespace kelbo::formats {

std::string latin1_to_string(ByteView bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            // Two bytes hold the code: 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

ByteView until_nul(ByteView field) {
    auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
    return field.first(static_cast<std::size_t>(nul - field.begin()));
}

}  // namespace kelbo::formats
