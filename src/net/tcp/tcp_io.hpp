#pragma once
// The TCP transport's one I/O thread: it accepts, reads and writes every
// connection of the transport on one asio context, so that a connection
// costs its socket and nothing more. The owner's thread reaches a connection
// only through its outbox (under its lock), its frame cap (atomic) and work
// it posts to the context; everything else of a connection is the I/O
// thread's alone.
//
// Connections that have not yet sent a whole frame (a joiner says hello in
// its first) are bounded, per remote address and in all: one past either
// bound is closed as it is accepted. A refused or failed accept is reported
// once on the owner's channel and the transport goes on listening.

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "formats/bytes.hpp"
#include "net/tcp/tcp_incoming.hpp"
#include "net/tcp/tcp_writer.hpp"

namespace kelbo::net {

// At most this many connections from one address, and this many in all,
// that have sent no whole frame yet.
inline constexpr std::size_t kTcpSilentPerAddress = 8;
inline constexpr std::size_t kTcpSilentTotal = 128;

// The texts of the faults of the listening port, each reported once.
inline constexpr std::string_view kTcpTooManySilent =
    "refused connections: too many have not said hello";
inline constexpr std::string_view kTcpAcceptFailed = "cannot accept connections: ";

struct TcpIo;

struct TcpConn {
    TcpConn(std::shared_ptr<TcpIo> io, asio::ip::tcp::socket socket, ConnId id, std::uint32_t cap);

    // The context outlives the socket.
    std::shared_ptr<TcpIo> io;
    asio::ip::tcp::socket socket;
    const ConnId id;
    // The longest frame accepted from now on; the owner may raise it.
    std::atomic<std::uint32_t> cap;
    // The other end as the connection began ("host:port"), none when the
    // socket could not tell; and its host, for the bound on silent ones.
    const std::optional<std::string> remote;
    const std::string remote_host;
    // The owner's frames, written in order.
    TcpOutbox outbox;

    // The I/O thread's alone from here on.
    asio::steady_timer write_timer;
    std::uint8_t header[4] = {};
    formats::Bytes payload;
    std::uint32_t want = 0;
    // A whole frame waiting for room in the channel: nothing more is read
    // meanwhile.
    std::optional<formats::Bytes> held;
    // The bytes of its frames waiting in the channel, each with its cost.
    std::size_t in_channel = 0;
    formats::Bytes writing;  // the frame on the wire
    std::size_t written = 0;
    bool write_busy = false;
    bool silent = false;   // counted among those that sent no whole frame
    bool stopped = false;  // reads no more; its Closed went out (unless the owner closed it)
};

using TcpConnPtr = std::shared_ptr<TcpConn>;

// Starts the accept loop; its first accept is posted to the context.
void tcp_io_listen(const std::shared_ptr<TcpIo>& io);
// Stops accepting and closes the listening socket, on the I/O thread.
void tcp_io_stop_listening(TcpIo& io);
// Starts reading a connection the owner opened.
void tcp_io_start(const TcpConnPtr& conn);
// The owner queued a frame, released one of `n` bytes it drained, asked the
// connection to end once what waits is written, or to end now.
void tcp_io_kick_writer(const TcpConnPtr& conn);
void tcp_io_release(const TcpConnPtr& conn, std::size_t n);
void tcp_io_finish(const TcpConnPtr& conn);
void tcp_io_abort(const TcpConnPtr& conn);

struct TcpIo {
    explicit TcpIo(TcpSender events) : events(std::move(events)) {}

    asio::io_context context;
    asio::ip::tcp::acceptor acceptor{context};
    asio::steady_timer accept_retry{context};
    // Keeps the context running while the transport lives.
    std::shared_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work;
    TcpSender events;
    std::atomic<ConnId> next_id{1};

    // The I/O thread's alone.
    std::map<std::string, std::size_t> silent_by_host;
    std::size_t silent = 0;
    bool told_too_many = false;
    bool told_accept_failed = false;
};

}  // namespace kelbo::net
