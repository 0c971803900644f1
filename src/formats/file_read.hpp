#pragma once
// Reading files from outside the program (the game folder, the player's
// folders and settings): only a regular file (links followed) is opened, its
// kind and size taken from its status first, and never more than a bound is
// read. A folder reads as nothing, a pipe blocks its reader until a writer
// comes (for ever, when none does) and a device can be endless, so every
// reader of outside files asks here before it opens one.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <system_error>
#include <type_traits>

#include "formats/bytes.hpp"

namespace kelbo::formats {

// What the readers refuse besides the system's own errors.
enum class FileError {
    not_regular = 1,  // a pipe, a device, a socket
    too_large,        // larger than the reader's bound
    no_entries,       // an archive of no bytes, or one whose directory is empty
};

const std::error_category& file_error_category();
std::error_code make_error_code(FileError e);

// The size of a regular file, from its status before anything opens it; a
// folder gives `errc::is_a_directory`, any other kind `FileError::not_regular`.
std::expected<std::uint64_t, std::error_code> regular_file_size(const std::filesystem::path& path);

// The bytes of a regular file of at most `max_bytes` (`FileError::too_large`
// past that). No more than the size first taken is read, so a file that
// grows meanwhile cannot take the read past the bound.
std::expected<Bytes, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                        std::uint64_t max_bytes);

// The first bytes of a regular file, at most `max_len` of them, and the
// file's whole size: for a reader that needs only a file's header.
struct FilePrefix {
    Bytes bytes;
    std::uint64_t size = 0;
};
std::expected<FilePrefix, std::error_code> read_file_prefix(const std::filesystem::path& path,
                                                            std::uint64_t max_len);

}  // namespace kelbo::formats

template <>
struct std::is_error_code_enum<kelbo::formats::FileError> : std::true_type {};
