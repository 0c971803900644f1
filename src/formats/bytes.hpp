#pragma once
// Bounds-checked little-endian access to byte buffers. Every reader of
// classic files and every accessor of record bytes goes through these: a
// read outside the buffer yields no value instead of touching memory.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kelbo::formats {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using MutableByteView = std::span<std::uint8_t>;

// True when [offset, offset + len) lies inside a buffer of `size` bytes,
// without overflow for any inputs.
constexpr bool in_bounds(std::size_t size, std::size_t offset, std::size_t len) {
    return offset <= size && len <= size - offset;
}

template <typename T>
std::optional<T> load_le(ByteView bytes, std::size_t offset) {
    static_assert(std::is_integral_v<T>);
    if (!in_bounds(bytes.size(), offset, sizeof(T))) return std::nullopt;
    std::make_unsigned_t<T> v = 0;
    // On a little-endian machine the stored bytes are the value's own: one
    // copy, which the compiler makes a single load.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, bytes.data() + offset, sizeof(T));
    } else {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<std::make_unsigned_t<T>>(bytes[offset + i]) << (8 * i);
    }
    return static_cast<T>(v);
}

inline std::optional<std::uint8_t> load_u8(ByteView b, std::size_t off) {
    return load_le<std::uint8_t>(b, off);
}
inline std::optional<std::uint16_t> load_u16(ByteView b, std::size_t off) {
    return load_le<std::uint16_t>(b, off);
}
inline std::optional<std::uint32_t> load_u32(ByteView b, std::size_t off) {
    return load_le<std::uint32_t>(b, off);
}
inline std::optional<std::int16_t> load_i16(ByteView b, std::size_t off) {
    return load_le<std::int16_t>(b, off);
}
inline std::optional<std::int32_t> load_i32(ByteView b, std::size_t off) {
    return load_le<std::int32_t>(b, off);
}
inline std::optional<std::uint64_t> load_u64(ByteView b, std::size_t off) {
    return load_le<std::uint64_t>(b, off);
}
std::optional<float> load_f32(ByteView b, std::size_t off);
std::optional<double> load_f64(ByteView b, std::size_t off);

// Writes `value` little endian at `offset`; false (and nothing written) when
// it does not fit.
template <typename T>
bool store_le(MutableByteView bytes, std::size_t offset, T value) {
    static_assert(std::is_integral_v<T>);
    if (!in_bounds(bytes.size(), offset, sizeof(T))) return false;
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes.data() + offset, &v, sizeof(T));
    } else {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    return true;
}
bool store_f32(MutableByteView bytes, std::size_t offset, float value);
bool store_f64(MutableByteView bytes, std::size_t offset, double value);

// A forward reader over a byte buffer. Each read either succeeds whole and
// advances, or fails and leaves the cursor where it was.
class ByteReader {
  public:
    explicit ByteReader(ByteView bytes, std::size_t pos = 0) : bytes_(bytes), pos_(pos) {}

    std::size_t pos() const { return pos_; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t remaining() const { return pos_ <= bytes_.size() ? bytes_.size() - pos_ : 0; }
    bool at_end() const { return pos_ >= bytes_.size(); }

    template <typename T>
    std::optional<T> read() {
        auto v = load_le<T>(bytes_, pos_);
        if (v) pos_ += sizeof(T);
        return v;
    }
    std::optional<std::uint8_t> u8() { return read<std::uint8_t>(); }
    std::optional<std::uint16_t> u16() { return read<std::uint16_t>(); }
    std::optional<std::uint32_t> u32() { return read<std::uint32_t>(); }
    std::optional<std::int16_t> i16() { return read<std::int16_t>(); }
    std::optional<std::int32_t> i32() { return read<std::int32_t>(); }

    // The next `len` bytes as a view into the buffer, or none when fewer remain.
    std::optional<ByteView> take(std::size_t len) {
        if (!in_bounds(bytes_.size(), pos_, len)) return std::nullopt;
        ByteView v = bytes_.subspan(pos_, len);
        pos_ += len;
        return v;
    }
    bool skip(std::size_t len) { return take(len).has_value(); }

  private:
    ByteView bytes_;
    std::size_t pos_;
};

// An appending little-endian writer.
class ByteWriter {
  public:
    ByteWriter() = default;
    explicit ByteWriter(std::size_t reserve) { out_.reserve(reserve); }

    template <typename T>
    void put(T value) {
        static_assert(std::is_integral_v<T>);
        auto v = static_cast<std::make_unsigned_t<T>>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u8(std::uint8_t v) { put(v); }
    void u16(std::uint16_t v) { put(v); }
    void u32(std::uint32_t v) { put(v); }
    void i16(std::int16_t v) { put(v); }
    void i32(std::int32_t v) { put(v); }
    void bytes(ByteView v) { out_.insert(out_.end(), v.begin(), v.end()); }
    void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }

    std::size_t size() const { return out_.size(); }
    Bytes& buffer() { return out_; }
    Bytes take() { return std::move(out_); }

  private:
    Bytes out_;
};

}  // namespace kelbo::formats
