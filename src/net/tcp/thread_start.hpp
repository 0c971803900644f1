#pragma once
// How the transport starts its threads. A thread the system cannot start is
// a failure the caller reports, never a reason for the program to stop.

#include <functional>
#include <optional>
#include <thread>

namespace kelbo::net {

using ThreadBody = std::move_only_function<void()>;
// Starts the body on a new thread, or gives none when no thread could start.
using ThreadStarter = std::function<std::optional<std::thread>(ThreadBody)>;

std::optional<std::thread> start_system_thread(ThreadBody body);

inline constexpr const char* kThreadStartFailure = "cannot start a network thread";

}  // namespace kelbo::net
