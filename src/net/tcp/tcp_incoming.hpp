#pragma once
// What the I/O thread hands to the transport's owner over their one channel,
// and the per-connection bound on what waits in the channel unread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "formats/bytes.hpp"
#include "net/tcp/channel.hpp"
#include "net/tcp/transport_event.hpp"

namespace kelbo::net {

// The bytes of one connection's frames that wait in the channel for the
// owner's drain. Past kTcpInflowLimit the I/O thread holds the connection's
// next frame until there is room and reads no further meanwhile, so a peer
// that floods holds that much of the owner's memory and its socket's
// buffers, never more. A frame is handed on whatever its length while less
// waits, so every frame the cap allows still arrives; each frame counts
// kTcpInflowFrameCost more, for the event that carries it.
inline constexpr std::size_t kTcpInflowLimit = 4u << 20;
inline constexpr std::size_t kTcpInflowFrameCost = 128;

struct TcpConn;

struct TcpIncoming {
    enum class Kind : std::uint8_t {
        Accepted,  // the listening socket took a connection, `conn`
        Frame,     // a whole frame arrived
        Closed,    // the connection ended: it reads no more
        Fault,     // the listening port refused or failed an accept, `reason`
    };
    Kind kind = Kind::Closed;
    ConnId id = 0;
    std::shared_ptr<TcpConn> conn;  // Accepted
    formats::Bytes bytes;           // Frame
    std::string reason;             // Fault
};

using TcpSender = ChannelSender<TcpIncoming>;
using TcpReceiver = ChannelReceiver<TcpIncoming>;

}  // namespace kelbo::net
