#pragma once
// The transport's per-connection threads are never waited for: each ends by
// itself once its connection does.

#include "net/tcp/thread_start.hpp"

namespace kelbo::net {

// Starts the body on a thread of its own and lets it go. False when no
// thread could start; the body is then dropped unrun.
bool start_detached(const ThreadStarter& starter, ThreadBody body);

}  // namespace kelbo::net
