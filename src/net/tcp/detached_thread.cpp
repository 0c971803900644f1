/*
 * Takes a thread from the given starter and detaches it at once, so no caller can join it.
 */
#include "net/tcp/detached_thread.hpp"

#include <utility>

namespace kelbo::net {

bool start_detached(const ThreadStarter& starter, ThreadBody body) {
    auto thread = starter(std::move(body));
    if (!thread) return false;
    thread->detach();
    return true;
}

}  // namespace kelbo::net
