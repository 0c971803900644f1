#pragma once
// The TCP transport's waits.

#include <chrono>

namespace kelbo::net {

// How long the listening port rests after an accept that failed (out of
// descriptors, most likely) before it tries again.
inline constexpr std::chrono::milliseconds kTcpAcceptRetry{20};
// The longest a connect waits for the other side.
inline constexpr std::chrono::seconds kTcpConnectTimeout{5};
// The longest a write waits for room before the connection is shut down.
inline constexpr std::chrono::seconds kTcpSendTimeout{5};

}  // namespace kelbo::net
