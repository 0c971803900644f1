/*
 * Builds outgoing frames by sizing the buffer for header and payload first, then appending tag,
 * number and payload.
 */
#include "net/reliable/reliable_frame.hpp"

namespace kelbo::net {

namespace {

// A sequenced frame with number 258 starts with the bytes 1, 2, 1, 0, 0. An acknowledgement is the
// same header with an empty payload.
formats::Bytes numbered_frame(ReliableFrame::Tag tag, std::uint32_t number,
                              formats::ByteView payload) {
    formats::ByteWriter out(ReliableFrame::kNumbered + payload.size());
    out.u8(static_cast<std::uint8_t>(tag));
    out.u32(number);
    out.bytes(payload);
    return out.take();
}

}  // namespace

formats::Bytes ReliableFrame::plain(formats::ByteView payload) {
    formats::ByteWriter out(1 + payload.size());
    out.u8(static_cast<std::uint8_t>(Tag::Plain));
    out.bytes(payload);
    return out.take();
}

formats::Bytes ReliableFrame::sequenced(std::uint32_t number, formats::ByteView payload) {
    return numbered_frame(Tag::Sequenced, number, payload);
}

formats::Bytes ReliableFrame::ack(std::uint32_t number) {
    return numbered_frame(Tag::Ack, number, {});
}

}  // namespace kelbo::net
