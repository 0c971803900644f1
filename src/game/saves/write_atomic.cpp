#include "game/saves/write_atomic.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kelbo::game {

namespace {

std::string errno_text(int err) {
    return std::error_code(err, std::generic_category()).message();
}

#ifndef _WIN32

// Writes everything, retrying short writes and interruptions.
bool write_all(int fd, std::span<const std::uint8_t> bytes, int& err) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::expected<void, FileError> write_temp(const std::filesystem::path& temp,
                                          std::span<const std::uint8_t> bytes) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(FileError{temp.string(), errno_text(errno)});
    int err = 0;
    bool ok = write_all(fd, bytes, err);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (!ok) return std::unexpected(FileError{temp.string(), errno_text(err)});
    return {};
}

// Makes the rename itself durable; a folder that cannot be synced (some file
// systems refuse) does not undo a write that has already replaced the file.
void sync_folder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

#else

std::expected<void, FileError> write_temp(const std::filesystem::path& temp,
                                          std::span<const std::uint8_t> bytes) {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return std::unexpected(FileError{temp.string(), "cannot create the file"});
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) return std::unexpected(FileError{temp.string(), "cannot write the file"});
    return {};
}

void sync_folder(const std::filesystem::path&) {}

#endif

}  // namespace

std::filesystem::path atomic_temp_path(const std::filesystem::path& target) {
    std::filesystem::path temp = target;
    temp += ".tmp";
    return temp;
}

std::expected<void, FileError> stage_atomic(const std::filesystem::path& target,
                                            std::span<const std::uint8_t> bytes) {
    const std::filesystem::path temp = atomic_temp_path(target);
    if (auto written = write_temp(temp, bytes); !written) {
        std::error_code ignored;
        if (!std::filesystem::is_directory(temp, ignored)) std::filesystem::remove(temp, ignored);
        return written;
    }
    return {};
}

std::expected<void, FileError> commit_atomic(const std::filesystem::path& target) {
    const std::filesystem::path temp = atomic_temp_path(target);
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        if (!std::filesystem::is_directory(temp, ignored)) std::filesystem::remove(temp, ignored);
        return std::unexpected(FileError{target.string(), ec.message()});
    }
    sync_folder(target.parent_path());
    return {};
}

std::expected<void, FileError> write_atomic(const std::filesystem::path& target,
                                            std::span<const std::uint8_t> bytes) {
    if (auto staged = stage_atomic(target, bytes); !staged) return staged;
    return commit_atomic(target);
}

std::expected<void, FileError> write_atomic(const std::filesystem::path& target,
                                            std::string_view text) {
    return write_atomic(target,
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace kelbo::game
