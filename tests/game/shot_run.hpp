#pragma once
// The windowless mode run in this process, as the program would be: its
// exit status and what it wrote to standard error.

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/startup/startup.hpp"

namespace kelbo::test {

struct ShotOutcome {
    int status;
    std::string err;
};

// `words` without the program's name; the settings file lives in `dir`.
inline ShotOutcome run_shot(const std::filesystem::path& dir, std::vector<std::string> words) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    words.insert(words.begin(), "kelbo");
    std::ostringstream out, err;
    const std::string config = (dir / "config.toml").string();
    const int status = game::run_main(
        words,
        [config](std::string_view name) -> std::optional<std::string> {
            if (name == "KELBO_CONFIG") return config;
            return std::nullopt;
        },
        out, err);
    return {status, err.str()};
}

}  // namespace kelbo::test
