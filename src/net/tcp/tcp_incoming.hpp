#pragma once
// What the listener and reader threads hand to the transport's owner over
// their one channel, and the per-connection frame cap they share with it.

#include <asio/ip/tcp.hpp>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "formats/bytes.hpp"
#include "net/tcp/channel.hpp"
#include "net/tcp/transport_event.hpp"

namespace kelbo::net {

// The longest frame a connection's reader accepts now; the owner may raise it.
using FrameCap = std::shared_ptr<std::atomic<std::uint32_t>>;

struct TcpIncoming {
    enum class Kind : std::uint8_t {
        Accepted,  // the listener took a connection; `socket` is the owner's handle
        Frame,     // a reader read one frame
        Closed,    // a reader stopped
    };
    Kind kind = Kind::Closed;
    ConnId id = 0;
    std::optional<asio::ip::tcp::socket> socket;  // Accepted
    FrameCap cap;                                 // Accepted
    formats::Bytes bytes;                         // Frame
};

using TcpSender = ChannelSender<TcpIncoming>;
using TcpReceiver = ChannelReceiver<TcpIncoming>;

}  // namespace kelbo::net
