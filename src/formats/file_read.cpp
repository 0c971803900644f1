/*
 * Reads outside files whole or by their first bytes and reports failures as std::error_code.
 * regular_file_size checks kind and size before read_regular_file or read_file_prefix opens the
 * file; both then hand a bounded length to read_first, which allocates that many bytes up front.
 * FileErrorCategory gives the module's own error values their text.
 */
#include "formats/file_read.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>

namespace kelbo::formats {

namespace {

class FileErrorCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "kelbo.file"; }
    std::string message(int e) const override {
        switch (static_cast<FileError>(e)) {
            case FileError::not_regular:
                return "is not a regular file";
            case FileError::too_large:
                return "is larger than allowed";
            case FileError::no_entries:
                return "the archive holds no entries";
        }
        return "file error";
    }
};

}  // namespace

const std::error_category& file_error_category() {
    // Categories are compared by address, so the codes must share this one object.
    static const FileErrorCategory category;
    return category;
}

std::error_code make_error_code(FileError e) {
    return {static_cast<int>(e), file_error_category()};
}

std::expected<std::uint64_t, std::error_code> regular_file_size(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) return std::unexpected(ec);
    if (fs::is_directory(status))
        return std::unexpected(make_error_code(std::errc::is_a_directory));
    if (!fs::is_regular_file(status))
        return std::unexpected(make_error_code(FileError::not_regular));
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return std::unexpected(ec);
    return size;
}

namespace {

// The first `len` bytes of a file known to be regular, or fewer when it is
// shorter by the time it is read.
std::expected<Bytes, std::error_code> read_first(const std::filesystem::path& path,
                                                 std::uint64_t len) {
    // A failed open sets only the stream's state, so the cause is looked up in errno. Clearing it
    // first keeps an older value from being reported; EIO stands in when nothing was set.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::unexpected(std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
    Bytes bytes(static_cast<std::size_t>(len));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read sets eof and fail but not bad, so it is no error: with 100 bytes asked and 60
    // left, the buffer is cut to 60.
    if (in.bad()) return std::unexpected(make_error_code(std::errc::io_error));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

}  // namespace

std::expected<Bytes, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                        std::uint64_t max_bytes) {
    const auto size = regular_file_size(path);
    if (!size) return std::unexpected(size.error());
    // Must precede read_first, which would allocate the full size. A file of exactly max_bytes
    // passes.
    if (*size > max_bytes) return std::unexpected(make_error_code(FileError::too_large));
    return read_first(path, *size);
}

std::expected<FilePrefix, std::error_code> read_file_prefix(const std::filesystem::path& path,
                                                            std::uint64_t max_len) {
    const auto size = regular_file_size(path);
    if (!size) return std::unexpected(size.error());
    auto bytes = read_first(path, std::min(*size, max_len));
    if (!bytes) return std::unexpected(bytes.error());
    // A 5000-byte file with max_len 64 gives 64 bytes and size 5000.
    return FilePrefix{std::move(*bytes), *size};
}

}  // namespace kelbo::formats
