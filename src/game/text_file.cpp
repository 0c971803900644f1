/*
 * Reads a file piece by piece up to a byte limit and, for text, accepts the bytes only if they are
 * valid UTF-8.
 */
#include "game/text_file.hpp"

#include <fstream>
#include <system_error>

#include "game/unicode_text.hpp"

namespace kelbo::game {

std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path,
                                                         std::size_t max_bytes) {
    // Only regular files: a folder reads as nothing and a pipe would block.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    char buf[65536];
    while (in) {
        in.read(buf, sizeof buf);
        const auto n = static_cast<std::size_t>(in.gcount());
        // Checked before the append, so the vector never grows past the limit; a file of exactly
        // max_bytes still passes.
        if (bytes.size() + n > max_bytes) return std::nullopt;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    // The last short read sets the end and fail flags, so only the bad flag tells a real read
    // error here.
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::optional<std::string> read_text_file(const std::filesystem::path& path,
                                          std::size_t max_bytes) {
    auto bytes = read_file_bytes(path, max_bytes);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    if (!utf8_is_valid(text)) return std::nullopt;
    return text;
}

}  // namespace kelbo::game
