/*
 * Builds the quoted value byte by byte; the bytes of multi-byte characters are copied as they
 * stand, so valid UTF-8 stays valid.
 */
#include "game/saves/toml_text.hpp"

#include <fmt/format.h>

namespace kelbo::game {

std::string toml_basic_string(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        // Where char is signed, the bytes of é are negative and would pass the `< 0x20` test
        // below.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (u < 0x20 || u == 0x7F)
                    out += fmt::format("\\u{:04X}", u);
                else
                    out.push_back(c);
        }
    }
    return out + "\"";
}

}  // namespace kelbo::game
