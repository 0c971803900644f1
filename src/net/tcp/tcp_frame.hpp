#pragma once
// The framing on a TCP connection, the same both ways: a u32 little-endian
// payload length N, then N bytes. No magic, version or checksum; N may be 0.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/bytes.hpp"

namespace kelbo::net {

struct TcpFrame {
    static constexpr std::size_t kHeader = 4;

    // Length and payload in one buffer, ready for one write. None when the
    // payload is longer than a u32 can say.
    static std::optional<formats::Bytes> encode(formats::ByteView payload);
    // N from the four header bytes.
    static std::uint32_t length(const std::uint8_t (&header)[kHeader]);
};

// The largest N a reader accepts (256 MiB); a longer frame ends the connection.
inline constexpr std::uint32_t kTcpFrameMax = 268'435'456;
// What an accepted connection accepts until the session knows who is on it.
inline constexpr std::uint32_t kTcpFrameFreshCap = 64 * 1024;
// The largest chunk of a payload read at once: memory grows with the bytes
// that came, never with what a peer claims it will send.
inline constexpr std::size_t kTcpReadChunk = 64 * 1024;

}  // namespace kelbo::net
