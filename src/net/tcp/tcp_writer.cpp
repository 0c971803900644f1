#include "net/tcp/tcp_writer.hpp"

#include <optional>
#include <utility>

#include "net/tcp/detached_thread.hpp"

namespace kelbo::net {

bool tcp_outbox_push(TcpOutbox& outbox, formats::Bytes frame) {
    {
        std::lock_guard lock(outbox.mutex);
        // The frame next in line is left out: one snapshot longer than the
        // bound may wait for the writer without counting against the rest.
        const std::size_t next =
            outbox.frames.empty() ? 0 : outbox.frames.front().size() + kTcpQueuedFrameCost;
        if (outbox.waiting - next >= kTcpOutboxLimit) return false;
        if (outbox.finish || outbox.abort) return true;  // the connection is ending anyway
        outbox.waiting += frame.size() + kTcpQueuedFrameCost;
        outbox.frames.push_back(std::move(frame));
    }
    outbox.wake.notify_one();
    return true;
}

void tcp_outbox_finish(TcpOutbox& outbox) {
    {
        std::lock_guard lock(outbox.mutex);
        outbox.finish = true;
    }
    outbox.wake.notify_one();
}

void tcp_outbox_abort(TcpOutbox& outbox) {
    {
        std::lock_guard lock(outbox.mutex);
        outbox.abort = true;
        outbox.frames.clear();
        outbox.waiting = 0;
    }
    outbox.wake.notify_one();
}

void tcp_writer_loop(TcpWriterStart start) {
    TcpOutbox& outbox = *start.outbox;
    for (;;) {
        std::optional<formats::Bytes> frame;
        {
            std::unique_lock lock(outbox.mutex);
            outbox.wake.wait(
                lock, [&] { return outbox.abort || outbox.finish || !outbox.frames.empty(); });
            if (outbox.abort || outbox.frames.empty()) break;  // asked to end, nothing left
            frame = std::move(outbox.frames.front());
            outbox.frames.pop_front();
            outbox.waiting -= frame->size() + kTcpQueuedFrameCost;
        }
        if (!write_all(start.handle.get(), *frame)) break;
    }
    shutdown_handle(start.handle.get());
}

bool start_tcp_writer(const ThreadStarter& starter, TcpWriterStart start) {
    return start_detached(
        starter, [start = std::move(start)]() mutable { tcp_writer_loop(std::move(start)); });
}

}  // namespace kelbo::net
