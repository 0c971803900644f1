#include "net/tcp/tcp_transport.hpp"

#include <algorithm>
#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <map>
#include <thread>

#include "net/tcp/socket_ops.hpp"
#include "net/tcp/tcp_address.hpp"
#include "net/tcp/tcp_frame.hpp"
#include "net/tcp/tcp_incoming.hpp"
#include "net/tcp/tcp_listener.hpp"
#include "net/tcp/tcp_reader.hpp"
#include "net/tcp/tcp_timing.hpp"
#include "net/tcp/tcp_writer.hpp"

namespace kelbo::net {

// Why a connection whose outbox passed its bound was closed.
constexpr std::string_view kTcpPeerNotReading = "peer is not reading";

struct TcpConnection {
    asio::ip::tcp::socket socket;
    FrameCap cap;
    TcpInflowPtr inflow;
    TcpOutboxPtr outbox;
    // Set when this side ended the connection for a fault of the peer; its
    // Closed carries it.
    std::string ended;
};

// Declared so that the context outlives every socket made on it.
struct TcpState {
    asio::io_context context;
    TcpReceiver events;
    TcpListenerShared listener;
    std::string local_addr;
    std::map<ConnId, TcpConnection> connections;
    std::thread listener_thread;

    explicit TcpState(ThreadStarter starter)
        : listener{asio::ip::tcp::acceptor(context), events.sender(), std::move(starter)} {}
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

// Starts the connection's writer on a handle of its own; none when no handle
// or thread could be had.
TcpOutboxPtr start_writer(const ThreadStarter& starter, asio::ip::tcp::socket& socket) {
    auto handle = duplicate_socket(socket.native_handle());
    if (!handle) return nullptr;
    auto outbox = std::make_shared<TcpOutbox>();
    if (!start_tcp_writer(starter, TcpWriterStart{std::move(*handle), outbox})) return nullptr;
    return outbox;
}

// Ends a connection at once: its writer drops what waits, its reader hands
// on nothing more, and the peer sees the end.
void end_now(TcpConnection& connection) {
    if (connection.outbox) tcp_outbox_abort(*connection.outbox);
    if (connection.inflow) tcp_inflow_stop(*connection.inflow);
    shutdown_both(connection.socket);
}

// Ends a connection once what was sent on it is written: its reader hands on
// nothing more, and its writer shuts the socket down after the last frame.
void end_after_sent(TcpConnection& connection) {
    if (connection.inflow) tcp_inflow_stop(*connection.inflow);
    if (connection.outbox)
        tcp_outbox_finish(*connection.outbox);
    else
        shutdown_both(connection.socket);
}

}  // namespace

std::expected<TcpTransport, NetError> TcpTransport::open(std::string_view address,
                                                         ThreadStarter starter) {
    auto endpoints = tcp_resolve(address);
    if (!endpoints) return std::unexpected(NetError::transport(endpoints.error()));
    if (endpoints->empty())
        return std::unexpected(NetError::transport("could not resolve to any addresses"));

    auto state = std::make_unique<TcpState>(std::move(starter));
    auto& acceptor = state->listener.acceptor;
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
    acceptor.non_blocking(true, error);
    if (error) return std::unexpected(NetError::transport(error.message()));
    const auto local = acceptor.local_endpoint(error);
    if (error) return std::unexpected(NetError::transport(error.message()));
    state->local_addr = tcp_endpoint_text(local);

    auto thread =
        state->listener.starter([shared = &state->listener] { tcp_listener_loop(*shared); });
    if (!thread) return std::unexpected(NetError::transport(kThreadStartFailure));
    state->listener_thread = std::move(*thread);
    return TcpTransport(std::move(state));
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
    state_->listener.stop.store(true);
    // What was sent still goes out: the peers of a game take the same last
    // frames, whichever of them the writers reached first. Each writer then
    // shuts its socket down, which wakes its reader's blocking read: each
    // stops by itself.
    for (auto& [id, connection] : state_->connections)
        end_after_sent(connection);
    if (state_->listener_thread.joinable()) state_->listener_thread.join();
    state_->connections.clear();
    // Connections accepted but not yet drained have readers too: shut them
    // down as well, so that those readers end and their peers see the end.
    for (auto& incoming : state_->events.close()) {
        if (incoming.inflow) tcp_inflow_stop(*incoming.inflow);
        if (incoming.socket) shutdown_both(*incoming.socket);
    }
    state_.reset();
}

std::expected<ConnId, NetError> TcpTransport::connect(std::string_view address) {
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
        return std::unexpected(NetError::transport(with_address(address, "connection timed out")));
    if (dialled.error)
        return std::unexpected(NetError::transport(with_address(address, dialled.error.message())));

    asio::error_code ignored;
    trial.set_option(asio::ip::tcp::no_delay(true), ignored);
    asio::error_code error;
    OwnedHandle handle(trial.release(error));
    if (error) return std::unexpected(NetError::transport(error.message()));
    asio::ip::tcp::socket socket(state_->context);
    socket.assign(endpoint.protocol(), handle.get(), error);
    if (error) return std::unexpected(NetError::transport(error.message()));
    handle.release();
    // The connect left the socket non-blocking; writes here block.
    socket.native_non_blocking(false, ignored);
    set_send_timeout(socket.native_handle(), kTcpSendTimeout);

    const ConnId id = state_->listener.next_id.fetch_add(1);
    auto duplicate = duplicate_socket(socket.native_handle());
    if (!duplicate) return std::unexpected(NetError::transport(duplicate.error()));
    auto cap = std::make_shared<std::atomic<std::uint32_t>>(kTcpFrameMax);
    auto inflow = std::make_shared<TcpInflow>();
    auto outbox = start_writer(state_->listener.starter, socket);
    if (!outbox) return std::unexpected(NetError::transport(kThreadStartFailure));
    TcpReaderStart reader{id,     std::move(*duplicate),  endpoint.protocol(), cap,
                          inflow, state_->events.sender()};
    if (!start_tcp_reader(state_->listener.starter, std::move(reader))) {
        tcp_outbox_abort(*outbox);
        return std::unexpected(NetError::transport(kThreadStartFailure));
    }
    state_->connections.insert_or_assign(
        id,
        TcpConnection{std::move(socket), std::move(cap), std::move(inflow), std::move(outbox), {}});
    return id;
}

void TcpTransport::send(ConnId id, formats::ByteView payload) {
    auto it = state_->connections.find(id);
    if (it == state_->connections.end() || !it->second.ended.empty()) return;
    TcpConnection& connection = it->second;
    auto frame = TcpFrame::encode(payload);
    if (!frame || !connection.outbox) {
        end_now(connection);
        return;
    }
    if (!tcp_outbox_push(*connection.outbox, std::move(*frame))) {
        // The peer let a whole outbox wait: more would only grow this
        // side's memory. Its reader reports the end with the reason.
        connection.ended = NetError::transport(std::string(kTcpPeerNotReading)).message();
        end_now(connection);
    }
}

void TcpTransport::close(ConnId id) {
    auto it = state_->connections.find(id);
    if (it == state_->connections.end()) return;
    // What was sent still goes out (a refusal's reason, a goodbye); the
    // writer ends the connection after it.
    end_after_sent(it->second);
    state_->connections.erase(it);
}

TransportEvents TcpTransport::drain() {
    TransportEvents out;
    for (auto& incoming : state_->events.try_receive_all()) {
        auto& connections = state_->connections;
        switch (incoming.kind) {
            case TcpIncoming::Kind::Accepted: {
                TcpConnection connection{std::move(*incoming.socket),
                                         std::move(incoming.cap),
                                         std::move(incoming.inflow),
                                         nullptr,
                                         {}};
                connection.outbox = start_writer(state_->listener.starter, connection.socket);
                // Without a writer nothing could be sent: the reader reports
                // the end this causes.
                if (!connection.outbox) shutdown_both(connection.socket);
                connections.insert_or_assign(incoming.id, std::move(connection));
                out.push_back(TransportEvent::connected(incoming.id));
                break;
            }
            case TcpIncoming::Kind::Frame:
                if (incoming.inflow) tcp_inflow_release(*incoming.inflow, incoming.bytes.size());
                if (connections.contains(incoming.id))
                    out.push_back(TransportEvent::frame(incoming.id, std::move(incoming.bytes)));
                break;
            case TcpIncoming::Kind::Closed:
                if (auto found = connections.find(incoming.id); found != connections.end()) {
                    // Its reader has stopped: the writer lets go of the socket
                    // too, so that the peer sees the end.
                    end_now(found->second);
                    out.push_back(
                        TransportEvent::closed(incoming.id, std::move(found->second.ended)));
                    connections.erase(found);
                }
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
    asio::error_code error;
    const auto remote = it->second.socket.remote_endpoint(error);
    if (error) return std::nullopt;
    return tcp_endpoint_text(remote);
}

void TcpTransport::set_frame_cap(ConnId id, std::uint32_t cap) {
    auto it = state_->connections.find(id);
    if (it == state_->connections.end()) return;
    it->second.cap->store(std::min(cap, kTcpFrameMax));
}

}  // namespace kelbo::net
