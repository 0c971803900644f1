/*
 * Replaces files by writing a temporary file beside the target and renaming it over the target.
 * write_atomic does both steps at once through write_temp and commit_atomic; stage_atomic stops
 * after the first, so that a caller can stage several files before committing them. The data has
 * to be written out before the rename, and the folder is synced after it. Failures travel back as
 * FileError values, and the step that failed removes its temporary file.
 */
#include "game/saves/write_atomic.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <random>

#ifdef _WIN32
#include <process.h>

#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kelbo::game {

namespace {

long process_id() {
#ifdef _WIN32
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

std::string errno_text(int err) {
    return std::error_code(err, std::generic_category()).message();
}

#ifndef _WIN32

// Writes everything, retrying short writes and interruptions.
bool write_all(int fd, std::span<const std::uint8_t> bytes, int& err) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A short write moves the offset on: if 4 of 10 bytes are taken, the next call offers the
        // 6 from offset 4. An interrupted call took nothing, so it is repeated as it was.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved at once, because the close in write_temp may change errno before the message
            // is made.
            err = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Once the file is open, each step runs only if those before it succeeded, `err` keeps the first
// failure, and the descriptor is closed either way. Removing the file after a failure is left to
// the caller.
std::expected<void, FileError> write_temp(const std::filesystem::path& temp,
                                          std::span<const std::uint8_t> bytes, FileAccess access) {
    const bool owner_only = access == FileAccess::OwnerOnly;
    // O_TRUNC empties a leftover from an earlier run, whose tail could otherwise outlast shorter
    // new content. The mode given here counts only for a newly created file, and the umask can
    // narrow it further.
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, owner_only ? 0600 : 0644);
    if (fd < 0) return std::unexpected(FileError{temp.string(), errno_text(errno)});
    int err = 0;
    // A file that was there already keeps its mode through the open.
    bool ok = !owner_only || ::fchmod(fd, 0600) == 0;
    if (!ok) err = errno;
    ok = ok && write_all(fd, bytes, err);
    // The data must reach the disk before the rename does, or a crash could leave the target's
    // name on an empty or partial file.
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    // The close stands first in the condition so that it runs even after a failure; its own error
    // counts only when there was none before.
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
    // The parent of a bare file name is empty, which means the current folder.
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

#else

// Files of the user's own folder are the user's alone there already.
std::expected<void, FileError> write_temp(const std::filesystem::path& temp,
                                          std::span<const std::uint8_t> bytes, FileAccess) {
    // Binary mode keeps Windows from turning \n into \r\n.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return std::unexpected(FileError{temp.string(), "cannot create the file"});
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushed here so that a failure on buffered bytes shows in the test below; the destructor
    // would swallow it.
    out.flush();
    if (!out) return std::unexpected(FileError{temp.string(), "cannot write the file"});
    return {};
}

void sync_folder(const std::filesystem::path&) {}

#endif

// A temporary file that failed goes; a folder of that name is not ours.
void remove_temp_file(const std::filesystem::path& temp) {
    std::error_code ignored;
    // The folder test matters because remove would also delete an empty folder. Errors are
    // dropped, since the caller already has the failure worth reporting.
    if (!std::filesystem::is_directory(temp, ignored)) std::filesystem::remove(temp, ignored);
}

}  // namespace

std::filesystem::path atomic_temp_path(const std::filesystem::path& target) {
    std::filesystem::path temp = target;
    temp += ".tmp";
    return temp;
}

std::filesystem::path unique_temp_path(const std::filesystem::path& target) {
    std::random_device random;
    const std::uint32_t suffix = static_cast<std::uint32_t>(random());
    std::filesystem::path temp = target;
    // The zero padding keeps the suffix at exactly eight digits, which is_temp_name_of relies on;
    // the two must change together.
    temp += fmt::format(".{}-{:08x}.tmp", process_id(), suffix);
    return temp;
}

bool is_temp_name_of(const std::filesystem::path& name, const std::filesystem::path& target_name) {
    if (name == atomic_temp_path(target_name)) return true;
    // "<target>.<digits>-<8 hex digits>.tmp"
    const std::string text = name.string();
    const std::string head = target_name.string() + ".";
    if (!text.starts_with(head) || !text.ends_with(".tmp")) return false;
    // The length cannot wrap. The head and ".tmp" can share a dot only in the target's name +
    // ".tmp", which has returned true above. For "s.GAM.4711-9f3a0c12.tmp" the sizes are 23 - 6 -
    // 4 = 13, which leaves "4711-9f3a0c12".
    const std::string_view middle =
        std::string_view(text).substr(head.size(), text.size() - head.size() - 4);
    const std::size_t dash = middle.find('-');
    // In that example the dash is at 4 and 13 - 4 - 1 = 8 digits follow. A dash at 0 is refused
    // here because all_of accepts an empty run of digits.
    if (dash == 0 || dash == std::string_view::npos || middle.size() - dash - 1 != 8) return false;
    const auto all = [](std::string_view v, auto pred) {
        // The cast is needed because isdigit and isxdigit are undefined for negative char values.
        return std::ranges::all_of(v, [&](char c) { return pred(static_cast<unsigned char>(c)); });
    };
    return all(middle.substr(0, dash), [](unsigned char c) { return std::isdigit(c) != 0; }) &&
           all(middle.substr(dash + 1), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// The target is not touched. On success the caller owns the temporary file and has to commit or
// remove it.
std::expected<std::filesystem::path, FileError> stage_atomic(const std::filesystem::path& target,
                                                             std::span<const std::uint8_t> bytes,
                                                             FileAccess access) {
    const std::filesystem::path temp = unique_temp_path(target);
    if (auto written = write_temp(temp, bytes, access); !written) {
        remove_temp_file(temp);
        return std::unexpected(written.error());
    }
    return temp;
}

std::expected<void, FileError> rename_synced(const std::filesystem::path& from,
                                             const std::filesystem::path& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec) return std::unexpected(FileError{to.string(), ec.message()});
    // Reached only once the target has been replaced, so a failed sync is not reported as a failed
    // write.
    sync_folder(to.parent_path());
    return {};
}

std::expected<void, FileError> commit_atomic(const std::filesystem::path& temp,
                                             const std::filesystem::path& target) {
    auto renamed = rename_synced(temp, target);
    if (!renamed) remove_temp_file(temp);
    return renamed;
}

std::expected<void, FileError> write_atomic(const std::filesystem::path& target,
                                            std::span<const std::uint8_t> bytes) {
    // With a fixed name, a leftover from a killed run is overwritten by the next write instead of
    // piling up beside the target.
    const std::filesystem::path temp = atomic_temp_path(target);
    if (auto written = write_temp(temp, bytes, FileAccess::Default); !written) {
        remove_temp_file(temp);
        return written;
    }
    return commit_atomic(temp, target);
}

std::expected<void, FileError> write_atomic(const std::filesystem::path& target,
                                            std::string_view text) {
    return write_atomic(target,
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace kelbo::game
