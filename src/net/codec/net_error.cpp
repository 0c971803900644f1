/*
 * Builds the display text of an error by putting a prefix chosen by its kind before the stored
 * text.
 */
#include "net/codec/net_error.hpp"

namespace kelbo::net {

std::string NetError::message() const {
    switch (kind) {
        case Kind::Malformed:
            return "malformed message: " + text;
        case Kind::Transport:
            return "transport: " + text;
        case Kind::Refused:
            return "refused: " + text;
        case Kind::Other:
            // Leaves the switch for the bare return, which adds no prefix.
            break;
    }
    return text;
}

}  // namespace kelbo::net
