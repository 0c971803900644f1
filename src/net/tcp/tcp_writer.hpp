#pragma once
// The writing side of a connection, so that sending never waits on the
// owner's thread: the owner queues whole frames in the connection's outbox
// and the I/O thread puts them on the socket in order. A peer that does not
// read fills the outbox, not the owner's time; past its bound the owner
// closes the connection.

#include <cstddef>
#include <deque>
#include <mutex>

#include "formats/bytes.hpp"

namespace kelbo::net {

// The bytes of frames waiting in one outbox past which the peer counts as not
// reading. The frame next in line does not count and a frame is taken
// whatever its length while less than this waits behind that one, so the
// largest snapshot still goes out; each frame counts kTcpQueuedFrameCost
// more, so that a flood of tiny frames is bounded too. An outbox holds at
// most the bound, the frame next in line and the one taken last.
inline constexpr std::size_t kTcpOutboxLimit = 16u << 20;
inline constexpr std::size_t kTcpQueuedFrameCost = 64;

// What the owner and the I/O thread share of one connection.
struct TcpOutbox {
    std::mutex mutex;
    std::deque<formats::Bytes> frames;  // not yet taken for writing
    std::size_t waiting = 0;            // their bytes, each with its frame cost
    bool finish = false;                // owner: write what waits, then end the connection
    bool abort = false;                 // owner: end the connection now, dropping what waits
};

// Queues the frame; false, with nothing queued, when kTcpOutboxLimit or more
// already waits behind the frame next in line: its peer is not reading.
bool tcp_outbox_push(TcpOutbox& outbox, formats::Bytes frame);
// Marks the connection to end once what waits is written.
void tcp_outbox_finish(TcpOutbox& outbox);
// Marks the connection to end at once, dropping what waits.
void tcp_outbox_abort(TcpOutbox& outbox);

}  // namespace kelbo::net
