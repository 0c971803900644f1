/*
 * Numbers outgoing frames and sorts incoming ones into payloads to deliver and acknowledgements to
 * send. sequenced fills unacked, receive empties it as acknowledgements arrive, and due_resends
 * repeats what is left.
 */
#include "net/reliable/reliable_link.hpp"

#include "net/reliable/reliable_frame.hpp"

namespace kelbo::net {

formats::Bytes ReliableLink::sequenced(formats::ByteView payload, std::uint64_t now) {
    const std::uint32_t number = next_send++;
    formats::Bytes frame = ReliableFrame::sequenced(number, payload);
    if (frame.size() <= kResendLimit)
        unacked.insert_or_assign(number, UnackedFrame{frame, now});
    else
        unacked.erase(number);  // a number come round again keeps nothing stale
    return frame;
}

std::expected<ReliableReceived, NetError> ReliableLink::receive(formats::ByteView frame) {
    if (frame.empty()) return std::unexpected(NetError::malformed(kEmptyFrame));
    const auto tag = frame[0];
    if (tag > static_cast<std::uint8_t>(ReliableFrame::Tag::Ack))
        return std::unexpected(NetError::malformed(kUnknownFrameTag));
    if (tag == static_cast<std::uint8_t>(ReliableFrame::Tag::Plain))
        return ReliableReceived{formats::Bytes(frame.begin() + 1, frame.end()), std::nullopt};
    // Must come before the number is loaded, since the load's result is used without a check.
    if (frame.size() < ReliableFrame::kNumbered)
        return std::unexpected(NetError::malformed(kShortFrame));
    const std::uint32_t number = *formats::load_u32(frame, 1);
    if (tag == static_cast<std::uint8_t>(ReliableFrame::Tag::Ack)) {
        unacked.erase(number);
        return ReliableReceived{};
    }

    ReliableReceived out;
    out.ack = ReliableFrame::ack(number);
    // Still acknowledged, as the sender repeats the frame until an acknowledgement arrives.
    // Testing this first also keeps the subtraction below from wrapping.
    if (number < next_expected || ahead.contains(number)) return out;  // a duplicate
    // With next_expected at 10, number 1033 is taken and 1034 is dropped.
    if (number - next_expected >= kReceiveWindow) return ReliableReceived{};
    ahead.insert(number);
    // Closes gaps: with 11 and 12 in ahead, the arrival of 10 moves next_expected to 13. The
    // payload is delivered at once even when a lower number is still missing.
    while (ahead.erase(next_expected) > 0)
        ++next_expected;
    out.payload = formats::Bytes(frame.begin() + ReliableFrame::kNumbered, frame.end());
    return out;
}

std::vector<formats::Bytes> ReliableLink::due_resends(std::uint64_t now, std::uint64_t interval) {
    std::vector<formats::Bytes> out;
    for (auto& [number, kept] : unacked) {
        const std::uint64_t elapsed = now >= kept.last_sent ? now - kept.last_sent : 0;
        if (elapsed < interval) continue;
        kept.last_sent = now;
        out.push_back(kept.frame);
    }
    return out;
}

}  // namespace kelbo::net
