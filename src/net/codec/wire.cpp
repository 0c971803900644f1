/*
 * Encodes and decodes the basic fields of network messages. Lengths go out as a u32 through count;
 * on the way in, the reads here go through u8, u32 and raw, and an error from an inner read is
 * passed up unchanged, so the caller sees the first cause.
 */
#include "net/codec/wire.hpp"

#include "formats/text/utf8.hpp"

namespace kelbo::net {

void NetWriter::net_string(std::string_view text) {
    count(text.size());
    out_.bytes(formats::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void NetWriter::net_bytes(formats::ByteView bytes) {
    count(bytes.size());
    out_.bytes(bytes);
}

std::expected<bool, NetError> NetCursor::boolean() {
    auto v = u8();
    if (!v) return std::unexpected(std::move(v.error()));
    return *v != 0;
}

// The result borrows the input's memory, so the input must outlive it. net_string and net_bytes
// copy for that reason.
std::expected<formats::ByteView, NetError> NetCursor::raw(std::size_t len) {
    if (auto v = in_.take(len)) return *v;
    return std::unexpected(NetError::malformed(TRUNCATED_MESSAGE));
}

std::expected<std::string, NetError> NetCursor::net_string() {
    auto len = u32();
    if (!len) return std::unexpected(std::move(len.error()));
    // The length is checked against the input before the copy, so a claimed length of 4 billion in
    // a short message fails without allocating for it.
    auto bytes = raw(*len);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!formats::is_valid_utf8(text)) return std::unexpected(NetError::malformed(TEXT_NOT_UTF8));
    return std::string(text);
}

std::expected<formats::Bytes, NetError> NetCursor::net_bytes(std::size_t max_len) {
    auto len = u32();
    if (!len) return std::unexpected(std::move(len.error()));
    if (*len > max_len) return std::unexpected(NetError::malformed(TRUNCATED_MESSAGE));
    auto bytes = raw(*len);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return formats::Bytes(bytes->begin(), bytes->end());
}

std::expected<std::uint32_t, NetError> NetCursor::count(std::uint32_t limit,
                                                        std::string_view too_many) {
    auto n = u32();
    if (!n) return std::unexpected(std::move(n.error()));
    if (*n > limit) return std::unexpected(NetError::malformed(too_many));
    return *n;
}

// The byte is reinterpreted as two's complement: 255 reads as -1, 128 as -128.
std::expected<void, NetError> NetCursor::get(std::int8_t& v) {
    auto byte = u8();
    if (!byte) return std::unexpected(std::move(byte.error()));
    v = static_cast<std::int8_t>(*byte);
    return {};
}

}  // namespace kelbo::net
