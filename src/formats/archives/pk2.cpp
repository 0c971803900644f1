#include "formats/archives/pk2.hpp"

#include <fmt/format.h>

namespace kelbo::formats {

namespace {

constexpr std::uint64_t DIRECTORY_ENTRY_SIZE = 12;

ByteView as_bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::optional<ByteView> find_hash(std::span<const Pk2> archives, std::uint32_t hash) {
    for (const Pk2& archive : archives)
        for (const Pk2Entry& entry : archive.entries)
            if (entry.hash == hash) return archive.entry_bytes(entry);
    return std::nullopt;
}

}  // namespace

std::uint32_t pk2_name_hash(ByteView name) {
    std::uint32_t h = 7;
    for (std::uint8_t b : name) {
        // Only ASCII letters and 0xF0..0xFF fold; 0xE0..0xEF stay as they are,
        // which the classic archives' keys depend on.
        const bool fold = (b >= 'a' && b <= 'z') || b >= 0xF0;
        const std::uint32_t u = fold ? b - 0x20u : b;
        h = h * 1103515246u + u + 12345u;
    }
    return h;
}

std::uint32_t pk2_name_hash(std::string_view name) {
    return pk2_name_hash(as_bytes(name));
}

Pk2Error Pk2Error::truncated(std::uint64_t needed, std::uint64_t len) {
    Pk2Error e;
    e.kind = Kind::Truncated;
    e.needed = needed;
    e.len = len;
    return e;
}

Pk2Error Pk2Error::entry_out_of_bounds(std::uint64_t index, std::uint32_t hash, std::uint64_t start,
                                       std::uint64_t end, std::uint64_t len) {
    Pk2Error e;
    e.kind = Kind::EntryOutOfBounds;
    e.index = index;
    e.hash = hash;
    e.start = start;
    e.end = end;
    e.len = len;
    return e;
}

std::string Pk2Error::message() const {
    switch (kind) {
        case Kind::Truncated:
            return fmt::format("archive is truncated: need {} bytes, have {}", needed, len);
        case Kind::EntryOutOfBounds:
            return fmt::format(
                "entry {} (hash {:#010x}) spans {}..{}, past end of archive ({} bytes)", index,
                hash, start, end, len);
    }
    return "archive error";
}

std::expected<Pk2, Pk2Error> Pk2::parse(ByteView bytes) {
    const std::uint64_t len = bytes.size();
    const auto count = load_u32(bytes, 0);
    if (!count) return std::unexpected(Pk2Error::truncated(4, len));
    const std::uint64_t data_start = 4 + DIRECTORY_ENTRY_SIZE * *count;
    if (len < data_start) return std::unexpected(Pk2Error::truncated(data_start, len));

    Pk2 archive;
    archive.bytes = bytes;
    archive.data_start = data_start;
    // The directory fits in the file, so the count is bounded by its length.
    archive.entries.reserve(*count);
    ByteReader r(bytes, 4);
    for (std::uint64_t i = 0; i < *count; ++i) {
        Pk2Entry entry;
        entry.hash = *r.u32();
        entry.offset = *r.u32();
        entry.length = *r.u32();
        const std::uint64_t start = data_start + entry.offset;
        const std::uint64_t end = start + entry.length;
        if (end > len)
            return std::unexpected(Pk2Error::entry_out_of_bounds(i, entry.hash, start, end, len));
        archive.entries.push_back(entry);
    }
    return archive;
}

ByteView Pk2::entry_bytes(const Pk2Entry& entry) const {
    const std::uint64_t start = data_start + entry.offset;
    if (!in_bounds(bytes.size(), start, entry.length)) return {};
    return bytes.subspan(start, entry.length);
}

std::optional<ByteView> Pk2::find(std::span<const Pk2> archives, ByteView name) {
    return find_hash(archives, pk2_name_hash(name));
}

std::optional<ByteView> Pk2::find(std::span<const Pk2> archives, std::string_view name) {
    return find(archives, as_bytes(name));
}

}  // namespace kelbo::formats
