#pragma once
// Reading the small text files kelbo keeps or accepts (settings, translation
// files): whole, but never more than a bound, so that a huge file costs no
// more than the bound before it is refused; a device or a FIFO is not read.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kelbo::game {

// The file's bytes, or at most `max_bytes` + 1 of them when it is longer (so
// the caller can tell "too long" from "exactly the bound"). Anything but a
// regular file (links followed) is refused before it is opened.
std::expected<std::string, std::error_code> read_text_file(const std::filesystem::path& path,
                                                           std::size_t max_bytes);

// The length of a file read_text_file read `read` bytes of: the
// filesystem's size of a regular file, else what was read (a pipe or a
// device has no size of its own).
std::uint64_t text_file_length(const std::filesystem::path& path, std::size_t read);

// A path as UTF-8 text; none when the system's form of it has no exact
// UTF-8 form (a broken UTF-16 name on Windows).
std::optional<std::string> path_utf8_exact(const std::filesystem::path& path);

inline constexpr std::size_t TEXT_FILE_MAX_BYTES = std::size_t{64} << 20;

// The bytes of a regular file (links followed); none when it is not one (a
// folder reads as nothing and a pipe would block), cannot be read or is
// larger than the limit.
std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path,
                                                         std::size_t max_bytes);

// A regular file as UTF-8 text; none as above or when it is not valid UTF-8.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path,
                                          std::size_t max_bytes = TEXT_FILE_MAX_BYTES);

}  // namespace kelbo::game
