#include "net/tcp/tcp_io.hpp"

#include <algorithm>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <utility>

#include "net/codec/net_error.hpp"
#include "net/tcp/socket_ops.hpp"
#include "net/tcp/tcp_address.hpp"
#include "net/tcp/tcp_frame.hpp"
#include "net/tcp/tcp_timing.hpp"

namespace kelbo::net {

namespace {

std::optional<std::string> remote_text(const asio::ip::tcp::socket& socket) {
    asio::error_code error;
    const auto remote = socket.remote_endpoint(error);
    if (error) return std::nullopt;
    return tcp_endpoint_text(remote);
}

std::string remote_host_of(const asio::ip::tcp::socket& socket) {
    asio::error_code error;
    const auto remote = socket.remote_endpoint(error);
    return error ? std::string() : remote.address().to_string();
}

// A fault of the listening port, told once: the owner hears it as the end
// of a connection it never saw begin.
void tell_once(TcpIo& io, bool& told, std::string text) {
    if (told) return;
    told = true;
    TcpIncoming fault;
    fault.kind = TcpIncoming::Kind::Fault;
    fault.id = io.next_id.fetch_add(1);
    fault.reason = NetError::transport(std::move(text)).message();
    io.events.send(std::move(fault));
}

void leave_silence(TcpConn& conn) {
    if (!conn.silent) return;
    conn.silent = false;
    TcpIo& io = *conn.io;
    --io.silent;
    auto it = io.silent_by_host.find(conn.remote_host);
    if (it != io.silent_by_host.end() && --it->second == 0) io.silent_by_host.erase(it);
}

// Reads no more and tells the owner that the connection ended; the peer
// sees the end too.
void stop(const TcpConnPtr& conn) {
    if (conn->stopped) return;
    conn->stopped = true;
    conn->held.reset();
    leave_silence(*conn);
    shutdown_both(conn->socket);
    TcpIncoming closed;
    closed.kind = TcpIncoming::Kind::Closed;
    closed.id = conn->id;
    conn->io->events.send(std::move(closed));
}

void read_header(const TcpConnPtr& conn);

// Hands a whole frame on while its share of the channel has room, then
// reads on; otherwise holds it and reads nothing until the owner drains.
void hand_on(const TcpConnPtr& conn, formats::Bytes bytes) {
    const std::size_t cost = bytes.size() + kTcpInflowFrameCost;
    if (conn->in_channel != 0 && conn->in_channel + cost > kTcpInflowLimit) {
        conn->held = std::move(bytes);
        return;
    }
    conn->in_channel += cost;
    TcpIncoming frame;
    frame.kind = TcpIncoming::Kind::Frame;
    frame.id = conn->id;
    frame.bytes = std::move(bytes);
    if (!conn->io->events.send(std::move(frame))) {
        stop(conn);
        return;
    }
    read_header(conn);
}

// Reads the payload in chunks of at most kTcpReadChunk: the buffer grows with
// what arrived (doubling, never past the frame), so a peer announcing a long
// frame and sending little costs little.
void read_payload(const TcpConnPtr& conn) {
    formats::Bytes& payload = conn->payload;
    if (payload.size() == conn->want) {
        leave_silence(*conn);
        hand_on(conn, std::exchange(payload, {}));
        return;
    }
    const std::size_t old = payload.size();
    const std::size_t chunk = std::min<std::size_t>(kTcpReadChunk, conn->want - old);
    if (payload.capacity() < old + chunk)
        payload.reserve(
            std::min<std::size_t>(conn->want, std::max(2 * payload.capacity(), old + chunk)));
    payload.resize(old + chunk);
    asio::async_read(conn->socket, asio::buffer(payload.data() + old, chunk),
                     [conn](const asio::error_code& error, std::size_t) {
                         if (conn->stopped) return;
                         if (error) return stop(conn);
                         read_payload(conn);
                     });
}

void read_header(const TcpConnPtr& conn) {
    asio::async_read(conn->socket, asio::buffer(conn->header),
                     [conn](const asio::error_code& error, std::size_t) {
                         if (conn->stopped) return;
                         if (error) return stop(conn);
                         const std::uint32_t n = TcpFrame::length(conn->header);
                         if (n > std::min(conn->cap.load(), kTcpFrameMax)) return stop(conn);
                         conn->want = n;
                         conn->payload.clear();
                         read_payload(conn);
                     });
}

// Writes the frames that wait, one piece at a time; a piece that finds no
// room for kTcpSendTimeout shuts the connection down, and so does a failed
// write: its read then ends, and the owner hears of it.
void write_next(const TcpConnPtr& conn) {
    if (conn->write_busy) return;
    if (conn->written == conn->writing.size()) {
        conn->writing.clear();
        conn->written = 0;
        bool end = false;
        {
            std::lock_guard lock(conn->outbox.mutex);
            if (conn->outbox.abort) return;
            if (conn->outbox.frames.empty()) {
                end = conn->outbox.finish;
            } else {
                conn->writing = std::move(conn->outbox.frames.front());
                conn->outbox.frames.pop_front();
                conn->outbox.waiting -= conn->writing.size() + kTcpQueuedFrameCost;
            }
        }
        if (end) shutdown_both(conn->socket);
        if (conn->writing.empty()) return;
    }
    conn->write_busy = true;
    conn->write_timer.expires_after(kTcpSendTimeout);
    conn->write_timer.async_wait([conn](const asio::error_code& error) {
        if (!error && conn->write_busy) shutdown_both(conn->socket);
    });
    conn->socket.async_write_some(
        asio::buffer(conn->writing.data() + conn->written, conn->writing.size() - conn->written),
        [conn](const asio::error_code& error, std::size_t n) {
            conn->write_busy = false;
            conn->write_timer.cancel();
            if (error) {
                shutdown_both(conn->socket);
                return;
            }
            conn->written += n;
            write_next(conn);
        });
}

void accept_next(const std::shared_ptr<TcpIo>& io);

void accept_later(const std::shared_ptr<TcpIo>& io) {
    io->accept_retry.expires_after(kTcpAcceptRetry);
    io->accept_retry.async_wait([io](const asio::error_code& error) {
        if (!error) accept_next(io);
    });
}

void take(const std::shared_ptr<TcpIo>& io, asio::ip::tcp::socket socket) {
    const std::string host = remote_host_of(socket);
    auto& from_host = io->silent_by_host[host];
    if (io->silent >= kTcpSilentTotal || from_host >= kTcpSilentPerAddress) {
        if (from_host == 0) io->silent_by_host.erase(host);
        asio::error_code ignored;
        socket.close(ignored);
        tell_once(*io, io->told_too_many, std::string(kTcpTooManySilent));
        return;
    }
    asio::error_code ignored;
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    auto conn = std::make_shared<TcpConn>(io, std::move(socket), io->next_id.fetch_add(1),
                                          kTcpFrameFreshCap);
    conn->silent = true;
    ++from_host;
    ++io->silent;
    TcpIncoming accepted;
    accepted.kind = TcpIncoming::Kind::Accepted;
    accepted.id = conn->id;
    accepted.conn = conn;
    // Accepted goes first, so every Frame and the Closed of this connection
    // come after it on the channel.
    if (!io->events.send(std::move(accepted))) {
        stop(conn);
        return;
    }
    read_header(conn);
}

void accept_next(const std::shared_ptr<TcpIo>& io) {
    io->acceptor.async_accept([io](const asio::error_code& error, asio::ip::tcp::socket socket) {
        if (!io->acceptor.is_open()) return;
        if (error == asio::error::operation_aborted) return;
        if (error) {
            // Out of descriptors or memory, most likely: the connection
            // waits in the backlog, and the port is tried again shortly.
            tell_once(*io, io->told_accept_failed, std::string(kTcpAcceptFailed) + error.message());
            accept_later(io);
            return;
        }
        take(io, std::move(socket));
        accept_next(io);
    });
}

}  // namespace

TcpConn::TcpConn(std::shared_ptr<TcpIo> io_, asio::ip::tcp::socket socket_, ConnId id_,
                 std::uint32_t cap_)
    : io(std::move(io_)),
      socket(std::move(socket_)),
      id(id_),
      cap(cap_),
      remote(remote_text(socket)),
      remote_host(remote_host_of(socket)),
      write_timer(io->context) {}

void tcp_io_listen(const std::shared_ptr<TcpIo>& io) {
    asio::post(io->context, [io] { accept_next(io); });
}

void tcp_io_stop_listening(TcpIo& io) {
    asio::error_code ignored;
    io.acceptor.close(ignored);
    io.accept_retry.cancel();
}

void tcp_io_start(const TcpConnPtr& conn) {
    asio::post(conn->io->context, [conn] { read_header(conn); });
}

void tcp_io_kick_writer(const TcpConnPtr& conn) {
    asio::post(conn->io->context, [conn] { write_next(conn); });
}

void tcp_io_release(const TcpConnPtr& conn, std::size_t n) {
    asio::post(conn->io->context, [conn, n] {
        const std::size_t cost = n + kTcpInflowFrameCost;
        conn->in_channel = conn->in_channel >= cost ? conn->in_channel - cost : 0;
        if (conn->held && !conn->stopped) hand_on(conn, *std::exchange(conn->held, std::nullopt));
    });
}

void tcp_io_finish(const TcpConnPtr& conn) {
    tcp_outbox_finish(conn->outbox);
    asio::post(conn->io->context, [conn] {
        // Nothing more is handed on; a held frame goes with the reading.
        conn->stopped = true;
        conn->held.reset();
        leave_silence(*conn);
        write_next(conn);
    });
}

void tcp_io_abort(const TcpConnPtr& conn) {
    tcp_outbox_abort(conn->outbox);
    asio::post(conn->io->context, [conn] { stop(conn); });
}

}  // namespace kelbo::net
