#pragma once
// One writer thread per connection, so that sending never waits on the
// owner's thread: the owner queues whole frames in the connection's outbox
// and the writer puts them on the socket in order. A peer that does not read
// fills the outbox, not the owner's time; past its bound the owner closes the
// connection.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "formats/bytes.hpp"
#include "net/tcp/socket_ops.hpp"
#include "net/tcp/thread_start.hpp"

namespace kelbo::net {

// The bytes of frames waiting in one outbox past which the peer counts as not
// reading. The frame next in line does not count and a frame is taken
// whatever its length while less than this waits behind that one, so the
// largest snapshot still goes out; each frame counts kTcpQueuedFrameCost
// more, so that a flood of tiny frames is bounded too. An outbox holds at
// most the bound, the frame next in line and the one taken last.
inline constexpr std::size_t kTcpOutboxLimit = 16u << 20;
inline constexpr std::size_t kTcpQueuedFrameCost = 64;

// What the owner and a connection's writer share.
struct TcpOutbox {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<formats::Bytes> frames;  // not yet taken by the writer
    std::size_t waiting = 0;            // their bytes, each with its frame cost
    bool finish = false;                // owner: write what waits, then end the connection
    bool abort = false;                 // owner: end the connection now, dropping what waits
};

using TcpOutboxPtr = std::shared_ptr<TcpOutbox>;

// Queues the frame; false, with nothing queued, when kTcpOutboxLimit or more
// already waits behind the frame next in line: its peer is not reading.
bool tcp_outbox_push(TcpOutbox& outbox, formats::Bytes frame);
// Asks the writer to end the connection once what waits is written.
void tcp_outbox_finish(TcpOutbox& outbox);
// Asks the writer to end the connection at once.
void tcp_outbox_abort(TcpOutbox& outbox);

struct TcpWriterStart {
    OwnedHandle handle;  // the writer's own handle of the socket
    TcpOutboxPtr outbox;
};

// Writes until asked to end or a write fails (the send time-out included);
// then shuts the socket down both ways, so that its reader ends too.
void tcp_writer_loop(TcpWriterStart start);

// Starts the writer, never waited for. False when no thread could start; its
// handle is then closed.
bool start_tcp_writer(const ThreadStarter& starter, TcpWriterStart start);

}  // namespace kelbo::net
