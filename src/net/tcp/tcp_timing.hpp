#pragma once
// The TCP transport's waits.

#include <chrono>

namespace kelbo::net {

// How long the listener sleeps when no connection is waiting.
inline constexpr std::chrono::milliseconds kTcpAcceptPoll{5};
// How long it sleeps after an accept that failed.
inline constexpr std::chrono::milliseconds kTcpAcceptRetry{20};
// The longest a connect waits for the other side.
inline constexpr std::chrono::seconds kTcpConnectTimeout{5};
// The longest one send waits for room before the connection is shut down.
inline constexpr std::chrono::seconds kTcpSendTimeout{5};

}  // namespace kelbo::net
