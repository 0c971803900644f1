#pragma once
// The TCP transport: a listening endpoint and its outgoing and accepted
// connections, all served by one I/O thread (tcp_io.hpp), and one channel
// from that thread that the owner drains without waiting. Every operation
// but the reading and writing runs on the owner's thread, and none of them
// waits for a peer. Connections that have not sent their first frame are
// bounded per address and in all; a refused or failed accept is reported
// once and the port goes on listening.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/bytes.hpp"
#include "net/codec/net_error.hpp"
#include "net/tcp/thread_start.hpp"
#include "net/tcp/transport_event.hpp"

namespace kelbo::net {

struct TcpState;

class TcpTransport {
  public:
    // Listens on the address ("0.0.0.0:0" for any free port) and starts the
    // I/O thread.
    static std::expected<TcpTransport, NetError> open(std::string_view address,
                                                      ThreadStarter starter = start_system_thread);

    TcpTransport(TcpTransport&&) noexcept;
    TcpTransport& operator=(TcpTransport&&) noexcept;
    TcpTransport(const TcpTransport&) = delete;
    TcpTransport& operator=(const TcpTransport&) = delete;
    // Closes the listening port before it returns, ends every connection
    // once what was sent on it is written (their peers see them end) and
    // lets the I/O thread stop by itself after the last.
    ~TcpTransport();

    // Connects to "host:port", waiting at most 5 seconds. The id is this
    // side's; no Connected follows for it.
    std::expected<ConnId, NetError> connect(std::string_view address);
    // Queues one frame for the connection's writer and returns at once.
    // Nothing is reported here: a connection that cannot be written, or
    // that finds no room for 5 seconds, is shut down and later ends with
    // Closed; so is one whose queue passed its bound (16 MiB waiting), that
    // Closed with the reason "transport: peer is not reading". Unknown ids
    // are ignored.
    void send(ConnId id, formats::ByteView payload);
    // Closes the connection without a Closed on this side: what was sent
    // still goes out, then the peer sees the end. Unknown ids are ignored.
    void close(ConnId id);
    // Every event that has arrived, in order; never waits. A Closed of an id
    // that no Connected announced, with its reason, is a fault of the
    // listening port: connections refused or an accept that failed.
    TransportEvents drain();
    // The listening socket's address, with the port the system chose.
    std::string local_addr() const;
    // The address the connection's other end sends from; none for an unknown
    // id or a socket that can no longer tell.
    std::optional<std::string> remote_addr(ConnId id) const;
    // The longest frame the connection accepts from now on, at most 256 MiB.
    // Accepted connections start at 64 KiB, outgoing ones at 256 MiB.
    void set_frame_cap(ConnId id, std::uint32_t cap);

  private:
    explicit TcpTransport(std::unique_ptr<TcpState> state);
    void drop();

    std::unique_ptr<TcpState> state_;
};

}  // namespace kelbo::net
