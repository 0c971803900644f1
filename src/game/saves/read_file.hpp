#pragma once
// Reading a whole file, with the path as the error's outermost message.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "formats/bytes.hpp"

namespace kelbo::game {

// Why a file was not read: its path, and what was wrong with it.
struct ReadFileError {
    std::string path;
    std::string cause;

    friend bool operator==(const ReadFileError&, const ReadFileError&) = default;
};

// The bytes of a regular file (links followed) of at most `max_bytes`. A
// folder, a device or a pipe is refused before anything is read (a device
// can be endless, a pipe can block for ever), as is a file larger than the
// bound, naming its size and the bound.
std::expected<formats::Bytes, ReadFileError> read_file(const std::filesystem::path& path,
                                                       std::uint64_t max_bytes);

}  // namespace kelbo::game
