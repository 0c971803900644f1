#pragma once
// The vocabulary every transport hands to the session: connection ids and the
// three events a drain returns. The session is written once against these and
// never learns which transport produced them.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::net {

// One connection as this side's transport knows it. The two ends of one
// connection know it under ids their own transports chose; nothing relates them.
using ConnId = std::uint32_t;

struct TransportEvent {
    enum class Kind : std::uint8_t {
        Connected,  // the other side opened a connection to us
        Frame,      // one whole frame arrived on the connection
        Closed,     // a connection this side had not closed itself has ended
    };
    Kind kind = Kind::Closed;
    ConnId id = 0;
    formats::Bytes bytes;  // Frame only: the payload
    // Closed only: why this side's transport ended the connection itself
    // (as NetError::message gives it); empty when the connection just ended.
    std::string reason;

    static TransportEvent connected(ConnId id) { return {Kind::Connected, id, {}, {}}; }
    static TransportEvent frame(ConnId id, formats::Bytes bytes) {
        return {Kind::Frame, id, std::move(bytes), {}};
    }
    static TransportEvent closed(ConnId id, std::string reason = {}) {
        return {Kind::Closed, id, {}, std::move(reason)};
    }

    bool operator==(const TransportEvent&) const = default;
};

using TransportEvents = std::vector<TransportEvent>;

}  // namespace kelbo::net
