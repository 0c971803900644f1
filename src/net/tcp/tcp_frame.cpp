#include "net/tcp/tcp_frame.hpp"

#include <algorithm>
#include <limits>

namespace kelbo::net {

std::optional<formats::Bytes> tcp_frame_encode(formats::ByteView payload) {
    if (payload.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    formats::Bytes out(kTcpFrameHeader + payload.size());
    formats::store_le(formats::MutableByteView(out), 0, static_cast<std::uint32_t>(payload.size()));
    if (!payload.empty()) std::copy(payload.begin(), payload.end(), out.begin() + kTcpFrameHeader);
    return out;
}

std::uint32_t tcp_frame_length(const std::uint8_t (&header)[kTcpFrameHeader]) {
    return *formats::load_u32(formats::ByteView(header, kTcpFrameHeader), 0);
}

}  // namespace kelbo::net
