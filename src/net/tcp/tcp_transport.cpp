#include "net/tcp/tcp_transport.hpp"

#include <algorithm>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <exception>
#include <future>
#include <map>
#include <thread>

#include "net/tcp/socket_ops.hpp"
#include "net/tcp/tcp_address.hpp"
#include "net/tcp/tcp_frame.hpp"
#include "net/tcp/tcp_incoming.hpp"
#include "net/tcp/tcp_io.hpp"
#include "net/tcp/tcp_timing.hpp"
#include "net/tcp/tcp_writer.hpp"

namespace kelbo::net {

// Why a connection whose outbox passed its bound was closed.
constexpr std::string_view kTcpPeerNotReading = "peer is not reading";

struct TcpConnection {
    TcpConnPtr conn;
    // Set when this side ended the connection for a fault of the peer; its
    // Closed carries it.
    std::string ended;
};

struct TcpState {
    TcpReceiver events;
    std::shared_ptr<TcpIo> io;
    std::string local_addr;
    std::map<ConnId, TcpConnection> connections;
    ThreadStarter starter;
};

namespace {

// The outcome of a connect limited in time, run on a private context.
struct TcpDialled {
    asio::error_code error;
    bool timed_out = false;
};

TcpDialled dial_with_timeout(asio::io_context& dialling, asio::ip::tcp::socket& socket,
                             const asio::ip::tcp::endpoint& endpoint) {
    TcpDialled out;
    bool done = false;
    asio::steady_timer timer(dialling, kTcpConnectTimeout);
    socket.async_connect(endpoint, [&](const asio::error_code& error) {
        done = true;
        out.error = error;
        timer.cancel();
    });
    timer.async_wait([&](const asio::error_code& error) {
        if (error || done) return;
        out.timed_out = true;
        asio::error_code ignored;
        socket.close(ignored);
    });
    dialling.run();
    return out;
}

std::string with_address(std::string_view address, std::string_view text) {
    return std::string(address) + ": " + std::string(text);
}

// The system found no room for what asio needed (a descriptor, most often):
// asio says so by throwing, and the program goes on without the connection.
template <typename Body>
auto without_throwing(Body body) -> decltype(body()) {
    try {
        return body();
    } catch (const std::exception& e) {
        return std::unexpected(NetError::transport(e.what()));
    }
}

}  // namespace

std::expected<TcpTransport, NetError> TcpTransport::open(std::string_view address,
                                                         ThreadStarter starter) {
    return without_throwing([&]() -> std::expected<TcpTransport, NetError> {
        auto endpoints = tcp_resolve(address);
        if (!endpoints) return std::unexpected(NetError::transport(endpoints.error()));
        if (endpoints->empty())
            return std::unexpected(NetError::transport("could not resolve to any addresses"));

        auto state = std::make_unique<TcpState>();
        state->starter = std::move(starter);
        state->io = std::make_shared<TcpIo>(state->events.sender());
        auto& acceptor = state->io->acceptor;
        asio::error_code error;
        bool bound = false;
        for (const auto& endpoint : *endpoints) {
            error.clear();
            acceptor.open(endpoint.protocol(), error);
            if (error) continue;
            // A port left in TIME_WAIT by an earlier session can be hosted on again.
            acceptor.set_option(asio::socket_base::reuse_address(true), error);
            if (!error) acceptor.bind(endpoint, error);
            if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
            if (!error) {
                bound = true;
                break;
            }
            asio::error_code ignored;
            acceptor.close(ignored);
        }
        if (!bound) return std::unexpected(NetError::transport(error.message()));
        const auto local = acceptor.local_endpoint(error);
        if (error) return std::unexpected(NetError::transport(error.message()));
        state->local_addr = tcp_endpoint_text(local);

        // The one thread of the transport: it runs until the transport is
        // dropped and the last of its connections has ended.
        auto work = std::make_shared<asio::executor_work_guard<asio::io_context::executor_type>>(
            state->io->context.get_executor());
        state->io->work = work;
        auto thread = state->starter([io = state->io] {
            for (;;) {
                try {
                    io->context.run();
                    return;
                } catch (const std::exception&) {
                    // A handler that found no memory: the others go on.
                }
            }
        });
        if (!thread) return std::unexpected(NetError::transport(kThreadStartFailure));
        thread->detach();
        tcp_io_listen(state->io);
        return TcpTransport(std::move(state));
    });
}

TcpTransport::TcpTransport(std::unique_ptr<TcpState> state) : state_(std::move(state)) {}
TcpTransport::TcpTransport(TcpTransport&&) noexcept = default;

TcpTransport& TcpTransport::operator=(TcpTransport&& other) noexcept {
    if (this != &other) {
        drop();
        state_ = std::move(other.state_);
    }
    return *this;
}

TcpTransport::~TcpTransport() {
    drop();
}

void TcpTransport::drop() {
    if (!state_) return;
    TcpIo& io = *state_->io;
    // The port closes before the drop returns: nobody connects to a
    // transport that is gone.
    std::promise<void> closed;
    auto closing = closed.get_future();
    asio::post(io.context, [&io, &closed] {
        tcp_io_stop_listening(io);
        closed.set_value();
    });
    closing.wait();
    // What was sent still goes out: the peers of a game take the same last
    // frames. Each connection then ends, and the I/O thread with the last.
    for (auto& [id, connection] : state_->connections)
        tcp_io_finish(connection.conn);
    state_->connections.clear();
    // Connections accepted but not yet drained end as well, so that their
    // peers see the end.
    for (auto& incoming : state_->events.close())
        if (incoming.conn) tcp_io_finish(incoming.conn);
    io.work.reset();
    state_.reset();
}

std::expected<ConnId, NetError> TcpTransport::connect(std::string_view address) {
    return without_throwing([&]() -> std::expected<ConnId, NetError> {
        auto endpoints = tcp_resolve(address);
        if (!endpoints)
            return std::unexpected(NetError::transport(with_address(address, endpoints.error())));
        if (endpoints->empty())
            return std::unexpected(NetError::transport(with_address(address, "no address")));
        const auto& endpoint = endpoints->front();

        asio::io_context dialling;
        asio::ip::tcp::socket trial(dialling);
        const TcpDialled dialled = dial_with_timeout(dialling, trial, endpoint);
        if (dialled.timed_out)
            return std::unexpected(
                NetError::transport(with_address(address, "connection timed out")));
        if (dialled.error)
            return std::unexpected(
                NetError::transport(with_address(address, dialled.error.message())));

        asio::error_code ignored;
        trial.set_option(asio::ip::tcp::no_delay(true), ignored);
        asio::error_code error;
        OwnedHandle handle(trial.release(error));
        if (error) return std::unexpected(NetError::transport(error.message()));
        asio::ip::tcp::socket socket(state_->io->context);
        socket.assign(endpoint.protocol(), handle.get(), error);
        if (error) return std::unexpected(NetError::transport(error.message()));
        handle.release();

        const ConnId id = state_->io->next_id.fetch_add(1);
        auto conn = std::make_shared<TcpConn>(state_->io, std::move(socket), id, kTcpFrameMax);
        state_->connections.insert_or_assign(id, TcpConnection{conn, {}});
        tcp_io_start(conn);
        return id;
    });
}

void TcpTransport::send(ConnId id, formats::ByteView payload) {
    auto it = state_->connections.find(id);
    if (it == state_->connections.end() || !it->second.ended.empty()) return;
    TcpConnection& connection = it->second;
    auto frame = TcpFrame::encode(payload);
    if (!frame) {
        tcp_io_abort(connection.conn);
        return;
    }
    if (!tcp_outbox_push(connection.conn->outbox, std::move(*frame))) {
        // The peer let a whole outbox wait: more would only grow this
        // side's memory. Its Closed reports the end with the reason.
        connection.ended = NetError::transport(std::string(kTcpPeerNotReading)).message();
        tcp_io_abort(connection.conn);
        return;
    }
    tcp_io_kick_writer(connection.conn);
}

void TcpTransport::close(ConnId id) {
    auto it = state_->connections.find(id);
    if (it == state_->connections.end()) return;
    // What was sent still goes out (a refusal's reason, a goodbye); the
    // connection ends after it.
    tcp_io_finish(it->second.conn);
    state_->connections.erase(it);
}

TransportEvents TcpTransport::drain() {
    TransportEvents out;
    auto& connections = state_->connections;
    for (auto& incoming : state_->events.try_receive_all()) {
        switch (incoming.kind) {
            case TcpIncoming::Kind::Accepted:
                connections.insert_or_assign(incoming.id,
                                             TcpConnection{std::move(incoming.conn), {}});
                out.push_back(TransportEvent::connected(incoming.id));
                break;
            case TcpIncoming::Kind::Frame:
                if (auto found = connections.find(incoming.id); found != connections.end()) {
                    tcp_io_release(found->second.conn, incoming.bytes.size());
                    out.push_back(TransportEvent::frame(incoming.id, std::move(incoming.bytes)));
                }
                break;
            case TcpIncoming::Kind::Closed:
                if (auto found = connections.find(incoming.id); found != connections.end()) {
                    // It reads no more: what waits to be written goes too.
                    tcp_io_abort(found->second.conn);
                    out.push_back(
                        TransportEvent::closed(incoming.id, std::move(found->second.ended)));
                    connections.erase(found);
                }
                break;
            case TcpIncoming::Kind::Fault:
                // No connection of the owner's: the id was never announced.
                out.push_back(TransportEvent::closed(incoming.id, std::move(incoming.reason)));
                break;
        }
    }
    return out;
}

std::string TcpTransport::local_addr() const {
    return state_->local_addr;
}

std::optional<std::string> TcpTransport::remote_addr(ConnId id) const {
    auto it = state_->connections.find(id);
    if (it == state_->connections.end()) return std::nullopt;
    return it->second.conn->remote;
}

void TcpTransport::set_frame_cap(ConnId id, std::uint32_t cap) {
    auto it = state_->connections.find(id);
    if (it == state_->connections.end()) return;
    it->second.conn->cap.store(std::min(cap, kTcpFrameMax));
}

}  // namespace kelbo::net
