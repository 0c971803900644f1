#include "net/tcp/tcp_listener.hpp"

#include <chrono>
#include <thread>

#include "net/tcp/socket_ops.hpp"
#include "net/tcp/tcp_frame.hpp"
#include "net/tcp/tcp_reader.hpp"
#include "net/tcp/tcp_timing.hpp"

namespace kelbo::net {

void tcp_listener_loop(TcpListenerShared& shared) {
    asio::error_code ignored;
    const auto protocol = shared.acceptor.local_endpoint(ignored).protocol();
    while (!shared.stop.load()) {
        asio::error_code error;
        asio::ip::tcp::socket socket = shared.acceptor.accept(error);
        if (error == asio::error::would_block || error == asio::error::try_again) {
            std::this_thread::sleep_for(kTcpAcceptPoll);
            continue;
        }
        if (error) {
            std::this_thread::sleep_for(kTcpAcceptRetry);
            continue;
        }
        socket.native_non_blocking(false, ignored);
        socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        set_send_timeout(socket.native_handle(), kTcpSendTimeout);
        const ConnId id = shared.next_id.fetch_add(1);
        auto duplicate = duplicate_socket(socket.native_handle());
        if (!duplicate) continue;  // the socket closes here; the id stays used

        auto cap = std::make_shared<std::atomic<std::uint32_t>>(kTcpFrameFreshCap);
        auto inflow = std::make_shared<TcpInflow>();
        TcpIncoming accepted;
        accepted.kind = TcpIncoming::Kind::Accepted;
        accepted.id = id;
        accepted.socket.emplace(std::move(socket));
        accepted.cap = cap;
        accepted.inflow = inflow;
        // Accepted goes first, so every Frame and the Closed of this
        // connection come after it on the channel.
        if (!shared.events.send(std::move(accepted))) break;
        TcpReaderStart reader{id, std::move(*duplicate), protocol, cap, inflow, shared.events};
        if (!start_tcp_reader(shared.starter, std::move(reader))) {
            // No reader: the owner learns that the connection ended, and
            // closing its handle ends it for the peer too.
            TcpIncoming closed;
            closed.kind = TcpIncoming::Kind::Closed;
            closed.id = id;
            shared.events.send(std::move(closed));
        }
    }
    shared.acceptor.close(ignored);
}

}  // namespace kelbo::net
