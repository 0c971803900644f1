#pragma once
// The reliability state of one connection: sequenced frames are numbered,
// kept until acknowledged and sent again meanwhile; received ones are
// acknowledged every time and delivered once. Nothing here touches a
// transport: the owner sends what these return.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "formats/bytes.hpp"
#include "net/codec/net_error.hpp"

namespace kelbo::net {

// What a frame that cannot be read is, shown after "malformed message: ".
inline constexpr std::string_view kEmptyFrame = "empty frame";
inline constexpr std::string_view kUnknownFrameTag = "unknown frame tag";
inline constexpr std::string_view kShortFrame = "short frame";

// The longest frame kept for sending again. Both transports deliver a live
// connection's frames whole and in order, so a resend only repeats what is
// already on its way; for a long frame (a snapshot) that would put a new copy
// on the link every interval while the first is still being read. Whoever
// needs such a frame again after a lost connection gets a fresh one.
inline constexpr std::size_t kResendLimit = 64 * 1024;

// How far past `next_expected` a received number is kept track of. Both
// transports deliver a live connection's frames in order, so a sender's
// numbers never run ahead of what was delivered; a frame numbered beyond the
// window is dropped unread and unacknowledged, so that a peer cannot make the
// link keep numbers without end.
inline constexpr std::uint32_t kReceiveWindow = 1024;

struct UnackedFrame {
    formats::Bytes frame;     // as sent, tag and number included
    std::uint64_t last_sent;  // the owner's milliseconds
};

struct ReliableReceived {
    std::optional<formats::Bytes> payload;  // to deliver
    std::optional<formats::Bytes> ack;      // to send back at once, unchanged
};

struct ReliableLink {
    std::map<std::uint32_t, UnackedFrame> unacked;
    std::set<std::uint32_t> ahead;  // received above next_expected, within the window
    std::uint32_t next_send = 1;    // goes on from 4294967295 to 0
    std::uint32_t next_expected = 1;

    // The next sequenced frame for the payload, kept for resending from `now`
    // on unless it is longer than kResendLimit.
    formats::Bytes sequenced(formats::ByteView payload, std::uint64_t now);
    // Reads a received frame; a frame it cannot read leaves the link as it was.
    std::expected<ReliableReceived, NetError> receive(formats::ByteView frame);
    // The kept frames whose last sending is at least `interval` ago, in
    // ascending number, marked as sent now. A time earlier than the last
    // sending counts as no time.
    std::vector<formats::Bytes> due_resends(std::uint64_t now, std::uint64_t interval);
};

}  // namespace kelbo::net
