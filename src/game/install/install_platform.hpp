#pragma once
// The system services installation detection asks: the registry's string
// values under a key, and the drive roots. On Linux neither exists: there is
// no registry and there are no drive letters.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelbo::game {

// The output of `reg query <key> /s /v <value>`, run by the system's own
// reg.exe (full path, argument vector, no shell) and waited for; none when it
// cannot be started or exits with a code other than 0, and always none where
// there is no registry.
std::optional<std::string> reg_query(std::string_view key, std::string_view value);

// The roots A:\ to Z:\ that exist, in letter order; none on Linux.
std::vector<std::filesystem::path> drive_roots();

}  // namespace kelbo::game
