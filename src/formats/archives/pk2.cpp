#include "formats/archives/pk2.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>

#include "formats/file_read.hpp"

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

namespace {

// Fills `out` from the file's bytes at `at`; false when the file gives
// fewer.
bool read_at(std::ifstream& in, std::uint64_t at, MutableByteView out) {
    in.seekg(static_cast<std::streamoff>(at));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<std::uint64_t>(in.gcount()) == out.size();
}

}  // namespace

std::expected<Bytes, std::error_code> read_pk2_file(const std::filesystem::path& path,
                                                    std::uint64_t max_bytes) {
    const auto size = regular_file_size(path);
    if (!size) return std::unexpected(size.error());
    if (*size == 0) return std::unexpected(make_error_code(FileError::no_entries));
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::unexpected(std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
    const auto io_error = [] { return std::unexpected(make_error_code(std::errc::io_error)); };
    // The first `len` bytes of the file, within the bound.
    const auto first = [&](std::uint64_t len) -> std::expected<Bytes, std::error_code> {
        if (len > max_bytes) return std::unexpected(make_error_code(FileError::too_large));
        Bytes bytes(static_cast<std::size_t>(len));
        if (!read_at(in, 0, bytes)) return io_error();
        return bytes;
    };
    if (*size < 4) return first(*size);
    std::array<std::uint8_t, 4> head{};
    if (!read_at(in, 0, head)) return io_error();
    const std::uint32_t count = *load_u32(head, 0);
    if (count == 0) return std::unexpected(make_error_code(FileError::no_entries));
    const std::uint64_t data_start = 4 + DIRECTORY_ENTRY_SIZE * count;
    if (data_start > *size) return first(*size);
    auto bytes = first(data_start);
    if (!bytes) return bytes;
    // The data the entries span ends at the furthest entry's end.
    std::uint64_t end = data_start;
    ByteReader r(*bytes, 4);
    for (std::uint64_t i = 0; i < count; ++i) {
        r.u32();
        const std::uint64_t offset = *r.u32();
        const std::uint64_t length = *r.u32();
        end = std::max(end, data_start + offset + length);
    }
    if (end > *size) return first(*size);
    if (end > max_bytes) return std::unexpected(make_error_code(FileError::too_large));
    bytes->resize(static_cast<std::size_t>(end));
    if (!read_at(in, data_start, MutableByteView(*bytes).subspan(data_start))) return io_error();
    return bytes;
}

}  // namespace kelbo::formats
