/*
 * Puts the length header and payload into one buffer, and reads the length back from a header.
 */
#include "net/tcp/tcp_frame.hpp"

#include <algorithm>
#include <limits>

namespace kelbo::net {

std::optional<formats::Bytes> TcpFrame::encode(formats::ByteView payload) {
    // Checked before the cast below, which would keep only the low 32 bits of the size.
    if (payload.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    formats::Bytes out(kHeader + payload.size());
    formats::store_le(formats::MutableByteView(out), 0, static_cast<std::uint32_t>(payload.size()));
    std::copy(payload.begin(), payload.end(), out.begin() + kHeader);
    return out;
}

std::uint32_t TcpFrame::length(const std::uint8_t (&header)[kHeader]) {
    return *formats::load_u32(formats::ByteView(header, kHeader), 0);
}

}  // namespace kelbo::net
