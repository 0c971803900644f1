#include "game/saves/read_file.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace kelbo::game {

std::expected<formats::Bytes, AppError> read_file(const std::filesystem::path& path,
                                                  std::uint64_t max_bytes) {
    namespace fs = std::filesystem;
    auto refused = [&](std::string cause) {
        return std::unexpected(AppError::of(path.string(), {std::move(cause)}));
    };
    // Kind and size come from the file's status before it is opened: opening
    // a pipe would already wait for a writer.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) return refused(ec.message());
    if (fs::is_directory(status)) return refused("is a directory");
    if (!fs::is_regular_file(status)) return refused("is not a regular file");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return refused(ec.message());
    if (size > max_bytes)
        return refused(
            fmt::format("file is {} bytes, larger than the {} bytes allowed", size, max_bytes));

    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return refused(errno != 0 ? std::strerror(errno) : "cannot be opened");
    // No more than the size just taken is read, so a file that grows
    // meanwhile cannot take the read past the bound.
    formats::Bytes bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return refused("read error");
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

}  // namespace kelbo::game
