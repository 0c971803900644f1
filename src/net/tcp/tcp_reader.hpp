#pragma once
// One reader thread per connection: it reads frames on its own handle of the
// socket until the stream ends, a read fails, a frame is too long or nobody
// receives any more, then says Closed. While the connection's frames fill
// its share of the channel it waits, reading nothing.

#include <asio/ip/tcp.hpp>

#include "net/tcp/socket_ops.hpp"
#include "net/tcp/tcp_incoming.hpp"
#include "net/tcp/thread_start.hpp"

namespace kelbo::net {

struct TcpReaderStart {
    ConnId id = 0;
    OwnedHandle handle;  // the reader's own handle of the socket
    asio::ip::tcp protocol = asio::ip::tcp::v4();
    FrameCap cap;
    TcpInflowPtr inflow;
    TcpSender events;
};

void tcp_reader_loop(TcpReaderStart start);

// Starts the reader, never waited for. False when no thread could start; its
// handle is then closed.
bool start_tcp_reader(const ThreadStarter& starter, TcpReaderStart start);

}  // namespace kelbo::net
