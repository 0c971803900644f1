/*
 * Keeps XDG_RUNTIME_DIR pointing at a folder that exists. On systems other than Windows,
 * prepare_runtime_dir tests the present value with runtime_dir_usable; when that fails it gets a
 * folder from private_runtime_dir and puts its path in the process environment. The Windows
 * versions touch nothing and report that no folder was set.
 */
#include "game/install/runtime_dir.hpp"

#include <system_error>

#include <fmt/format.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

namespace kelbo::game {

namespace fs = std::filesystem;

bool runtime_dir_usable(const std::optional<std::string>& value) {
    if (!value || value->empty()) return false;
    // The bytes are taken as UTF-8 on every platform.
    const fs::path path(std::u8string(value->begin(), value->end()));
    if (!path.is_absolute()) return false;
    std::error_code ec;
    return fs::is_directory(path, ec);
}

#ifdef _WIN32

std::expected<fs::path, std::string> private_runtime_dir(const fs::path&) {
    return std::unexpected(std::string("no runtime folder on Windows"));
}

std::optional<fs::path> prepare_runtime_dir(const EnvLookup&) {
    return std::nullopt;
}

#else

std::expected<fs::path, std::string> private_runtime_dir(const fs::path& parent) {
    const uid_t user = geteuid();
    const fs::path dir = parent / fmt::format("kelbo-runtime-{}", user);
    const std::string shown = dir.string();
    // EEXIST is let through because a folder from an earlier run is normal; the checks below
    // decide whether it may be used.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(fmt::format("cannot make {}: {}", shown, std::strerror(errno)));
    // Checked whether made now or found: another user may have made the
    // entry first, as a folder or as a link to one of theirs.
    struct stat st {};
    // lstat describes a link itself, so a link to a folder fails S_ISDIR; stat would follow it.
    if (::lstat(dir.c_str(), &st) != 0)
        return std::unexpected(fmt::format("cannot read {}: {}", shown, std::strerror(errno)));
    if (!S_ISDIR(st.st_mode)) return std::unexpected(fmt::format("{} is not a folder", shown));
    if (st.st_uid != user) return std::unexpected(fmt::format("{} belongs to another user", shown));
    // Mode 0750 leaves 050 here and is refused; 0700 leaves 0.
    if ((st.st_mode & 077) != 0)
        return std::unexpected(fmt::format("{} is open to other users", shown));
    return dir;
}

std::optional<fs::path> prepare_runtime_dir(const EnvLookup& env) {
    if (runtime_dir_usable(env("XDG_RUNTIME_DIR"))) return std::nullopt;
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return std::nullopt;
    auto dir = private_runtime_dir(temp);
    if (!dir) return std::nullopt;
    // The last argument overwrites a relative or stale value.
    if (::setenv("XDG_RUNTIME_DIR", dir->c_str(), 1) != 0) return std::nullopt;
    return *dir;
}

#endif

}  // namespace kelbo::game
