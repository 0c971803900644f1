#include "net/tcp/tcp_writer.hpp"

namespace kelbo::net {

bool tcp_outbox_push(TcpOutbox& outbox, formats::Bytes frame) {
    std::lock_guard lock(outbox.mutex);
    // The frame next in line is left out: one snapshot longer than the
    // bound may wait for the writer without counting against the rest.
    const std::size_t next =
        outbox.frames.empty() ? 0 : outbox.frames.front().size() + kTcpQueuedFrameCost;
    if (outbox.waiting - next >= kTcpOutboxLimit) return false;
    if (outbox.finish || outbox.abort) return true;  // the connection is ending anyway
    outbox.waiting += frame.size() + kTcpQueuedFrameCost;
    outbox.frames.push_back(std::move(frame));
    return true;
}

void tcp_outbox_finish(TcpOutbox& outbox) {
    std::lock_guard lock(outbox.mutex);
    outbox.finish = true;
}

void tcp_outbox_abort(TcpOutbox& outbox) {
    std::lock_guard lock(outbox.mutex);
    outbox.abort = true;
    outbox.frames.clear();
    outbox.waiting = 0;
}

}  // namespace kelbo::net
