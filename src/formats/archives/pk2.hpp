#pragma once
// PK2 archives: a flat directory of files known only by a 32-bit hash of
// their names, followed by the data region the entries point into.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/file_read.hpp"

namespace kelbo::formats {

// The directory key of a file name. ASCII letters and the bytes 0xF0..0xFF
// are folded to upper case first, so look-ups ignore ASCII case.
std::uint32_t pk2_name_hash(ByteView name);
std::uint32_t pk2_name_hash(std::string_view name);

struct Pk2Entry {
    std::uint32_t hash = 0;
    std::uint32_t offset = 0;  // from the start of the data region
    std::uint32_t length = 0;
    friend bool operator==(const Pk2Entry&, const Pk2Entry&) = default;
};

struct Pk2Error {
    enum class Kind : std::uint8_t { Truncated, EntryOutOfBounds };
    Kind kind = Kind::Truncated;
    std::uint64_t needed = 0;  // Truncated: bytes the header or directory needs
    std::uint64_t len = 0;     // the archive's length
    std::uint64_t index = 0;   // EntryOutOfBounds: the entry's position
    std::uint32_t hash = 0;    // EntryOutOfBounds: its name hash
    std::uint64_t start = 0;   // EntryOutOfBounds: the file bytes it would span
    std::uint64_t end = 0;

    static Pk2Error truncated(std::uint64_t needed, std::uint64_t len);
    static Pk2Error entry_out_of_bounds(std::uint64_t index, std::uint32_t hash,
                                        std::uint64_t start, std::uint64_t end, std::uint64_t len);

    std::string message() const;
    friend bool operator==(const Pk2Error&, const Pk2Error&) = default;
};

// One opened archive. It views the caller's bytes, which must outlive it.
struct Pk2 {
    ByteView bytes;
    std::vector<Pk2Entry> entries;  // in file order
    std::uint64_t data_start = 0;   // 4 + 12 * entry count

    // Reads and checks the whole directory: every entry lies inside `bytes`.
    static std::expected<Pk2, Pk2Error> parse(ByteView bytes);
    // The same for an archive file of `file_len` bytes of which only the
    // first are at hand (`head`: the directory, or the whole file when it
    // is shorter): every entry lies inside the file. The result views no
    // bytes; its entries are read from the file.
    static std::expected<Pk2, Pk2Error> parse_directory(ByteView head, std::uint64_t file_len);

    // The bytes of the first entry, searching `archives` in order and each
    // directory in file order, whose hash matches the name's; none when no
    // archive has it. Earlier archives take precedence over later ones.
    static std::optional<ByteView> find(std::span<const Pk2> archives, ByteView name);
    static std::optional<ByteView> find(std::span<const Pk2> archives, std::string_view name);

    // The bytes of one of this archive's entries (checked when parsed).
    ByteView entry_bytes(const Pk2Entry& entry) const;
};

// The most bytes of an archive file that are read: the directory and the
// data its entries span.
inline constexpr std::uint64_t PK2_FILE_MAX_BYTES = std::uint64_t{1} << 30;

// The bytes of a PK2 archive file (a regular file, formats/file_read.hpp)
// that `Pk2::parse` needs: the directory and the data its entries span, not
// what lies past them, and none of it when that is more than `max_bytes`
// (`FileError::too_large`). A file of no bytes or with an empty directory
// gives `FileError::no_entries`; a file too short for its own directory or
// entries is read whole (within the bound), so that the parse names what is
// cut.
std::expected<Bytes, std::error_code> read_pk2_file(const std::filesystem::path& path,
                                                    std::uint64_t max_bytes = PK2_FILE_MAX_BYTES);

// The directory of a PK2 archive file without the data, and the file's
// size, for `Pk2::parse_directory`: the same refusals as `read_pk2_file`
// (the bound applies to the data the entries span, though none of it is
// read), and a file too short for its own directory is read whole.
std::expected<FilePrefix, std::error_code> read_pk2_index(
    const std::filesystem::path& path, std::uint64_t max_bytes = PK2_FILE_MAX_BYTES);

// The `length` bytes of an archive file at `start`: one entry, read where
// its directory places it. A file that is no longer regular or no longer
// holds them gives an error.
std::expected<Bytes, std::error_code> read_pk2_entry(const std::filesystem::path& path,
                                                     std::uint64_t start, std::uint64_t length);

}  // namespace kelbo::formats
