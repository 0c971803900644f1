#pragma once
// Where the running program's executable file lies; the one place that asks
// the operating system.

#include <filesystem>
#include <optional>

namespace kelbo::game {

// The executable's full path; none when the system does not tell.
std::optional<std::filesystem::path> executable_path();

}  // namespace kelbo::game
