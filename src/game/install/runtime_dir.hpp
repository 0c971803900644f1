#pragma once
// The per-user runtime folder that the window, GPU and sound libraries look
// up in XDG_RUNTIME_DIR. Without a usable one they print their own complaint
// to the standard error before anything the program says; a run started
// outside a login session (a terminal under su, a service, a container) then
// has a stray line in front of every message of the program's own. The
// program points the variable, for its own process only, at a private folder
// it makes itself: one that the running user owns, that no link leads to and
// that nobody else may enter. Windows has no such variable, and nothing is
// done there.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "game/install/environment.hpp"

namespace kelbo::game {

// Whether a value of XDG_RUNTIME_DIR is one the libraries take: the absolute
// path of an existing folder.
bool runtime_dir_usable(const std::optional<std::string>& value);

// The folder `kelbo-runtime-<user id>` in `parent`, made with mode 0700 when
// missing. An existing entry is taken only when it is a folder itself (not a
// link), owned by the running user, with no access for the group or others.
// The folder, or why it is not used.
std::expected<std::filesystem::path, std::string> private_runtime_dir(
    const std::filesystem::path& parent);

// Sets the process's XDG_RUNTIME_DIR to the private folder in the temporary
// folder when the variable is unset or unusable. The folder set; none when
// the variable was kept, or when no private folder could be had (the
// libraries then speak for themselves, as they would have).
std::optional<std::filesystem::path> prepare_runtime_dir(const EnvLookup& env);

}  // namespace kelbo::game
