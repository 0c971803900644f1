#include "game/saves/read_file.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kelbo::game {

std::expected<formats::Bytes, AppError> read_file(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return std::unexpected(AppError::of(path.string(), {"is a directory"}));
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(AppError::of(path.string(), {std::strerror(errno)}));
    formats::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected(AppError::of(path.string(), {"read error"}));
    return bytes;
}

}  // namespace kelbo::game
