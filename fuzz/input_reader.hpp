#pragma once
// Takes a fuzz input apart front to back: small numbers and length-prefixed
// pieces. A read past the end gives what is left (zeros for numbers), so
// every input has a reading and a mutation shifts the pieces after it
// rather than being refused. The writers build the same layout for seeds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kelbo::fuzz {

class InputReader {
  public:
    InputReader(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

    bool empty() const { return at_ == bytes_.size(); }
    std::size_t left() const { return bytes_.size() - at_; }

    std::uint8_t u8() {
        if (empty()) return 0;
        return bytes_[at_++];
    }
    // Little-endian, like the classic files.
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
    std::uint32_t u32() { return u16() | (std::uint32_t{u16()} << 16); }

    // The next `n` bytes, or fewer at the end.
    std::span<const std::uint8_t> take(std::size_t n) {
        n = std::min(n, left());
        const auto piece = bytes_.subspan(at_, n);
        at_ += n;
        return piece;
    }
    std::span<const std::uint8_t> rest() { return take(left()); }
    // A piece after a one-byte, two-byte or four-byte length.
    std::span<const std::uint8_t> piece8() { return take(u8()); }
    std::span<const std::uint8_t> piece16() { return take(u16()); }
    std::span<const std::uint8_t> piece32() { return take(u32()); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

inline std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The writing side, for seeds.
inline void put_u8(std::vector<std::uint8_t>& out, std::uint8_t v) {
    out.push_back(v);
}
inline void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_u16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put_u16(out, static_cast<std::uint16_t>(v >> 16));
}
inline void put_bytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}
inline void put_text(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}
// Pieces longer than their length field are cut to fit it.
inline void put_piece8(std::vector<std::uint8_t>& out, std::string_view text) {
    text = text.substr(0, 0xFF);
    put_u8(out, static_cast<std::uint8_t>(text.size()));
    put_text(out, text);
}
inline void put_piece16(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    bytes = bytes.first(std::min<std::size_t>(bytes.size(), 0xFFFF));
    put_u16(out, static_cast<std::uint16_t>(bytes.size()));
    put_bytes(out, bytes);
}
inline void put_piece32(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    put_u32(out, static_cast<std::uint32_t>(bytes.size()));
    put_bytes(out, bytes);
}

}  // namespace kelbo::fuzz
