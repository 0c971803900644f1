#pragma once
// Reading a whole small file of the game's own or of a launcher, refusing one
// that is too large to be what it claims rather than filling the memory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelbo::game {

inline constexpr std::size_t TEXT_FILE_MAX_BYTES = std::size_t{64} << 20;

// The file's bytes; none when it is not a regular file (links followed),
// cannot be read or is larger than the limit.
std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path,
                                                         std::size_t max_bytes);

// The file as UTF-8 text; none as above or when it is not valid UTF-8.
std::optional<std::string> read_text_file(const std::filesystem::path& path,
                                          std::size_t max_bytes = TEXT_FILE_MAX_BYTES);

}  // namespace kelbo::game
