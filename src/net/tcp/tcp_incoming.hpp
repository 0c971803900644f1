#pragma once
// What the listener and reader threads hand to the transport's owner over
// their one channel, the per-connection frame cap they share with it, and
// the per-connection bound on what waits in the channel unread.

#include <asio/ip/tcp.hpp>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "formats/bytes.hpp"
#include "net/tcp/channel.hpp"
#include "net/tcp/transport_event.hpp"

namespace kelbo::net {

// The longest frame a connection's reader accepts now; the owner may raise it.
using FrameCap = std::shared_ptr<std::atomic<std::uint32_t>>;

// The bytes of one connection's frames that wait in the channel for the
// owner's drain. Past kTcpInflowLimit the reader waits for room before it
// hands on its next frame and reads no further meanwhile, so a peer that
// floods holds that much of the owner's memory and its socket's buffers,
// never more. A frame is handed on whatever its length while less waits, so
// every frame the cap allows still arrives; each frame counts
// kTcpInflowFrameCost more, for the event that carries it.
inline constexpr std::size_t kTcpInflowLimit = 4u << 20;
inline constexpr std::size_t kTcpInflowFrameCost = 128;

struct TcpInflow {
    std::mutex mutex;
    std::condition_variable room;
    std::size_t waiting = 0;
    bool stop = false;  // nobody drains this connection any more
};

using TcpInflowPtr = std::shared_ptr<TcpInflow>;

// The reader's wait for room for a frame of n bytes, counted in on success;
// false once the owner stopped the connection.
bool tcp_inflow_admit(TcpInflow& inflow, std::size_t n);
// The owner's release of a drained frame of n bytes.
void tcp_inflow_release(TcpInflow& inflow, std::size_t n);
// Wakes the reader for good: it hands on nothing more.
void tcp_inflow_stop(TcpInflow& inflow);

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
    TcpInflowPtr inflow;                          // Accepted and Frame
    formats::Bytes bytes;                         // Frame
};

using TcpSender = ChannelSender<TcpIncoming>;
using TcpReceiver = ChannelReceiver<TcpIncoming>;

}  // namespace kelbo::net
