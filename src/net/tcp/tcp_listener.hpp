#pragma once
// The listener thread of a TCP transport: it polls the non-blocking listening
// socket, hands each accepted connection to the owner and starts its reader.

#include <asio/ip/tcp.hpp>
#include <atomic>

#include "net/tcp/tcp_incoming.hpp"
#include "net/tcp/thread_start.hpp"

namespace kelbo::net {

// What the listener shares with the transport. It outlives the thread: the
// transport waits for the thread before letting it go.
struct TcpListenerShared {
    asio::ip::tcp::acceptor acceptor;
    TcpSender events;
    ThreadStarter starter;
    std::atomic<bool> stop{false};
    std::atomic<ConnId> next_id{1};
};

void tcp_listener_loop(TcpListenerShared& shared);

}  // namespace kelbo::net
