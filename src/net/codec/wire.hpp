#pragma once
// The primitives every network message is made of: little-endian integers
// without padding, bools written 0 or 1 and read as true for any non-zero
// byte, texts and byte strings as a u32 length and their bytes, lists as a
// u32 count and their entries. The writer appends and cannot fail; the
// cursor checks that every field lies within the input before it takes it.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "formats/bytes.hpp"
#include "net/codec/net_error.hpp"

namespace kelbo::net {

// The texts of the malformed inputs that the primitives themselves find.
inline constexpr std::string_view TRUNCATED_MESSAGE = "truncated message";
inline constexpr std::string_view TEXT_NOT_UTF8 = "text is not UTF-8";

// A record or a const one. The field tables of the codec tie the fields of
// either: the writer reads them, the reader fills them.
template <typename T, typename Record>
concept RecordOf = std::same_as<std::remove_const_t<T>, Record>;

class NetWriter {
  public:
    NetWriter() = default;
    explicit NetWriter(std::size_t reserve) : out_(reserve) {}

    void put(std::uint8_t v) { out_.u8(v); }
    void put(std::int8_t v) { out_.u8(static_cast<std::uint8_t>(v)); }
    void put(bool v) { out_.u8(v ? 1 : 0); }
    void put(std::uint16_t v) { append_le(v); }
    void put(std::uint32_t v) { append_le(v); }
    void put(std::int32_t v) { append_le(v); }
    void put(std::uint64_t v) { append_le(v); }
    // A field of fixed width: its bytes as they are, without a length.
    template <std::size_t N>
    void put(const std::array<std::uint8_t, N>& v) {
        out_.bytes(v);
    }
    // Texts and byte strings with their u32 length. A literal must go
    // through net_string: as a pointer it would be taken for a bool.
    void put(const std::string& v) { net_string(v); }
    void put(const formats::Bytes& v) { net_bytes(v); }
    void put(const char*) = delete;
    template <typename... T>
    void put_all(const T&... fields) {
        (put(fields), ...);
    }
    void raw(formats::ByteView v) { out_.bytes(v); }

    // Lengths and counts are written as they are; the reader judges them.
    void net_string(std::string_view text);
    void net_bytes(formats::ByteView bytes);
    void count(std::size_t n) { out_.u32(static_cast<std::uint32_t>(n)); }

    std::size_t size() const { return out_.size(); }
    formats::Bytes take() { return out_.take(); }

  private:
    // One store of the whole value rather than a byte at a time.
    template <typename T>
    void append_le(T v) {
        formats::Bytes& bytes = out_.buffer();
        const std::size_t at = bytes.size();
        bytes.resize(at + sizeof(T));
        formats::store_le(formats::MutableByteView(bytes), at, v);
    }

    formats::ByteWriter out_;
};

// A read position in one input. A failed read is a Malformed NetError; the
// first one ends the decoding of the whole message, so the position after a
// failure does not matter.
class NetCursor {
  public:
    explicit NetCursor(formats::ByteView bytes, std::size_t pos = 0) : in_(bytes, pos) {}

    std::size_t pos() const { return in_.pos(); }
    std::size_t size() const { return in_.size(); }
    std::size_t remaining() const { return in_.remaining(); }
    bool at_end() const { return in_.at_end(); }

    std::expected<std::uint8_t, NetError> u8() { return read<std::uint8_t>(); }
    std::expected<bool, NetError> boolean();
    std::expected<std::uint16_t, NetError> u16() { return read<std::uint16_t>(); }
    std::expected<std::uint32_t, NetError> u32() { return read<std::uint32_t>(); }
    std::expected<std::uint64_t, NetError> u64() { return read<std::uint64_t>(); }
    std::expected<std::int32_t, NetError> i32() { return read<std::int32_t>(); }
    // The next `len` bytes, viewed in the input.
    std::expected<formats::ByteView, NetError> raw(std::size_t len);

    // An owned copy of a UTF-8 text ("text is not UTF-8" otherwise).
    std::expected<std::string, NetError> net_string();
    // An owned copy of a byte string. A length above `max_len` is refused as
    // an over-long one, before anything is copied.
    std::expected<formats::Bytes, NetError> net_bytes(
        std::size_t max_len = std::numeric_limits<std::size_t>::max());
    // A list's count, refused with `too_many` when above `limit` before any
    // entry is read.
    std::expected<std::uint32_t, NetError> count(std::uint32_t limit, std::string_view too_many);

    // The field readers of record tables, one per field type.
    std::expected<void, NetError> get(std::uint8_t& v) { return into(v, u8()); }
    std::expected<void, NetError> get(std::int8_t& v);
    std::expected<void, NetError> get(bool& v) { return into(v, boolean()); }
    std::expected<void, NetError> get(std::uint16_t& v) { return into(v, u16()); }
    std::expected<void, NetError> get(std::uint32_t& v) { return into(v, u32()); }
    std::expected<void, NetError> get(std::int32_t& v) { return into(v, i32()); }
    std::expected<void, NetError> get(std::uint64_t& v) { return into(v, u64()); }
    std::expected<void, NetError> get(std::string& v) { return into(v, net_string()); }
    std::expected<void, NetError> get(formats::Bytes& v) { return into(v, net_bytes()); }
    // Reads the fields in order and stops at the first that fails.
    template <typename... T>
    std::expected<void, NetError> get_all(T&... fields) {
        std::expected<void, NetError> status;
        (void)((status = get(fields)).has_value() && ...);
        return status;
    }
    template <std::size_t N>
    std::expected<void, NetError> get(std::array<std::uint8_t, N>& v) {
        auto bytes = raw(N);
        if (!bytes) return std::unexpected(std::move(bytes.error()));
        std::copy(bytes->begin(), bytes->end(), v.begin());
        return {};
    }

  private:
    template <typename T>
    std::expected<T, NetError> read() {
        if (auto v = in_.read<T>()) return *v;
        return std::unexpected(NetError::malformed(TRUNCATED_MESSAGE));
    }
    template <typename T>
    static std::expected<void, NetError> into(T& out, std::expected<T, NetError> v) {
        if (!v) return std::unexpected(std::move(v.error()));
        out = std::move(*v);
        return {};
    }

    formats::ByteReader in_;
};

}  // namespace kelbo::net
