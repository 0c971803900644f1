#include "game/saves/read_file.hpp"

#include <fmt/format.h>

#include "formats/file_read.hpp"

namespace kelbo::game {

std::expected<formats::Bytes, ReadFileError> read_file(const std::filesystem::path& path,
                                                       std::uint64_t max_bytes) {
    auto refused = [&](std::string cause) {
        return std::unexpected(ReadFileError{path.string(), std::move(cause)});
    };
    // Kind and size come from the file's status before it is opened: opening
    // a pipe would already wait for a writer.
    const auto size = formats::regular_file_size(path);
    if (!size && size.error() == std::errc::is_a_directory) return refused("is a directory");
    if (!size) return refused(size.error().message());
    if (*size > max_bytes)
        return refused(
            fmt::format("file is {} bytes, larger than the {} bytes allowed", *size, max_bytes));
    auto bytes = formats::read_regular_file(path, max_bytes);
    if (!bytes) return refused(bytes.error().message());
    return std::move(*bytes);
}

}  // namespace kelbo::game
