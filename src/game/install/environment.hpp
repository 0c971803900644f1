#pragma once
// The environment as the program reads it: one lookup type that every reader
// takes, so that tests give their own variables and the program its own.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelbo::game {

// The value of an environment variable as UTF-8 text; none when it is unset.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The running program's environment (a value that is not valid text on
// Windows counts as unset).
std::optional<std::string> process_env(std::string_view name);

// An environment with no variable set, for runs that the machine's own
// settings must not reach (tests, benchmarks).
std::optional<std::string> no_env(std::string_view name);

// A variable's value as a path; none when it is unset or empty.
std::optional<std::filesystem::path> env_path(const EnvLookup& env, std::string_view name);

}  // namespace kelbo::game
