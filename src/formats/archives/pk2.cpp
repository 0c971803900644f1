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
    auto archive = parse_directory(bytes, bytes.size());
    if (archive) archive->bytes = bytes;
    return archive;
}

std::expected<Pk2, Pk2Error> Pk2::parse_directory(ByteView head, std::uint64_t file_len) {
    const std::uint64_t len = file_len;
    const auto count = load_u32(head, 0);
    if (!count) return std::unexpected(Pk2Error::truncated(4, len));
    const std::uint64_t data_start = 4 + DIRECTORY_ENTRY_SIZE * *count;
    if (len < data_start || head.size() < data_start)
        return std::unexpected(Pk2Error::truncated(data_start, len));

    Pk2 archive;
    archive.data_start = data_start;
    // The directory fits in the file, so the count is bounded by its length.
    archive.entries.reserve(*count);
    ByteReader r(head, 4);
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

// The file opened for reading, or the system's reason.
std::expected<std::ifstream, std::error_code> open_binary(const std::filesystem::path& path) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::unexpected(std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
    return in;
}

}  // namespace

std::expected<FilePrefix, std::error_code> read_pk2_index(const std::filesystem::path& path,
                                                          std::uint64_t max_bytes) {
    const auto size = regular_file_size(path);
    if (!size) return std::unexpected(size.error());
    if (*size == 0) return std::unexpected(make_error_code(FileError::no_entries));
    auto opened = open_binary(path);
    if (!opened) return std::unexpected(opened.error());
    std::ifstream& in = *opened;
    const auto io_error = [] { return std::unexpected(make_error_code(std::errc::io_error)); };
    // The first `len` bytes of the file, within the bound.
    const auto first = [&](std::uint64_t len) -> std::expected<FilePrefix, std::error_code> {
        if (len > max_bytes) return std::unexpected(make_error_code(FileError::too_large));
        FilePrefix prefix{Bytes(static_cast<std::size_t>(len)), *size};
        if (!read_at(in, 0, prefix.bytes)) return io_error();
        return prefix;
    };
    if (*size < 4) return first(*size);
    std::array<std::uint8_t, 4> head{};
    if (!read_at(in, 0, head)) return io_error();
    const std::uint32_t count = *load_u32(head, 0);
    if (count == 0) return std::unexpected(make_error_code(FileError::no_entries));
    const std::uint64_t data_start = 4 + DIRECTORY_ENTRY_SIZE * count;
    if (data_start > *size) return first(*size);
    auto prefix = first(data_start);
    if (!prefix) return prefix;
    // The data the entries span ends at the furthest entry's end.
    std::uint64_t end = data_start;
    ByteReader r(prefix->bytes, 4);
    for (std::uint64_t i = 0; i < count; ++i) {
        r.u32();
        const std::uint64_t offset = *r.u32();
        const std::uint64_t length = *r.u32();
        end = std::max(end, data_start + offset + length);
    }
    // A directory whose entries run past the file is reported by the
    // directory's parse, which names the entry; the bound still holds.
    if (end > *size && *size > max_bytes)
        return std::unexpected(make_error_code(FileError::too_large));
    if (end <= *size && end > max_bytes)
        return std::unexpected(make_error_code(FileError::too_large));
    return prefix;
}

std::expected<Bytes, std::error_code> read_pk2_file(const std::filesystem::path& path,
                                                    std::uint64_t max_bytes) {
    auto index = read_pk2_index(path, max_bytes);
    if (!index) return std::unexpected(index.error());
    Bytes& bytes = index->bytes;
    const auto directory = Pk2::parse_directory(bytes, index->size);
    // A file too short for its own directory or entries is read whole
    // (within the bound checked above), so that the parse names what is cut.
    std::uint64_t end = index->size;
    if (directory) {
        end = directory->data_start;
        for (const Pk2Entry& e : directory->entries)
            end = std::max<std::uint64_t>(end, directory->data_start + e.offset + e.length);
    }
    if (end == bytes.size()) return std::move(bytes);
    const std::uint64_t from = bytes.size();
    auto opened = open_binary(path);
    if (!opened) return std::unexpected(opened.error());
    std::ifstream& in = *opened;
    bytes.resize(static_cast<std::size_t>(end));
    if (!read_at(in, from, MutableByteView(bytes).subspan(from)))
        return std::unexpected(make_error_code(std::errc::io_error));
    return std::move(bytes);
}

std::expected<Bytes, std::error_code> read_pk2_entry(const std::filesystem::path& path,
                                                     std::uint64_t start, std::uint64_t length) {
    // The file is checked again: it may have been replaced since its
    // directory was read, and a pipe put in its place would block the read.
    const auto size = regular_file_size(path);
    if (!size) return std::unexpected(size.error());
    if (start > *size || length > *size - start)
        return std::unexpected(make_error_code(std::errc::io_error));
    auto opened = open_binary(path);
    if (!opened) return std::unexpected(opened.error());
    std::ifstream& in = *opened;
    Bytes bytes(static_cast<std::size_t>(length));
    // A file cut short since its directory was read gives fewer bytes.
    if (!read_at(in, start, bytes)) return std::unexpected(make_error_code(std::errc::io_error));
    return bytes;
}

}  // namespace kelbo::formats
