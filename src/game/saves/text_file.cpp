/*
 * Reads files of bounded size into memory and turns paths into UTF-8 text. read_text_file does its
 * own reading and reports why it failed, while read_file_bytes and read_utf8_file build on
 * read_file and reduce every failure to an empty optional. No state is kept between calls.
 */
#include "game/saves/text_file.hpp"

#include "formats/file_read.hpp"
#include "game/saves/read_file.hpp"
#include "game/saves/unicode_text.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>

namespace kelbo::game {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Must run right after the failing call, before another one changes errno; EIO stands in when
// errno is still 0.
std::error_code last_error() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

}  // namespace

std::expected<std::string, std::error_code> read_text_file(const std::filesystem::path& path,
                                                           std::size_t max_bytes) {
    // Kind first: opening a pipe would wait for a writer before any window.
    if (const auto kind = formats::regular_file_size(path); !kind)
        return std::unexpected(kind.error());
    // Cleared so that last_error cannot report a value left by an earlier call.
    errno = 0;
#ifdef _WIN32
    std::unique_ptr<std::FILE, FileCloser> file(_wfopen(path.c_str(), L"rb"));
#else
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
#endif
    if (!file) return std::unexpected(last_error());
    std::string bytes;
    char chunk[16384];
    while (bytes.size() <= max_bytes) {
        // Reads up to one byte past the limit, so a caller can tell a longer file from one that
        // just fits: with max_bytes 10, a result of 11 bytes means more than 10.
        const std::size_t want = std::min(sizeof chunk, max_bytes + 1 - bytes.size());
        const std::size_t got = std::fread(chunk, 1, want, file.get());
        bytes.append(chunk, got);
        // A short read is either the end of the file or an error; only ferror tells them apart.
        if (got < want) {
            if (std::ferror(file.get())) return std::unexpected(last_error());
            break;
        }
    }
    return bytes;
}

std::uint64_t text_file_length(const std::filesystem::path& path, std::size_t read) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return read;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // With 11 bytes read of a 5000-byte file this gives 5000; the count read is the floor if the
    // file has shrunk since.
    return ec ? read : std::max<std::uint64_t>(size, read);
}

std::optional<std::string> path_utf8_exact(const std::filesystem::path& path) {
    try {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::exception&) {
        // A name that cannot be converted gives none, not an altered name.
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path,
                                                         std::size_t max_bytes) {
    auto bytes = read_file(path, max_bytes);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

std::optional<std::string> read_utf8_file(const std::filesystem::path& path,
                                          std::size_t max_bytes) {
    auto bytes = read_file_bytes(path, max_bytes);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // One malformed sequence rejects the whole text; nothing is replaced or cut.
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

}  // namespace kelbo::game
