#include "support/latin1.hpp"

namespace kelbo::support {

formats::Bytes to_latin1(std::string_view utf8) {
    formats::Bytes out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        if (b < 0x80) {
            out.push_back(b);
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size()) {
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

}  // namespace kelbo::support
