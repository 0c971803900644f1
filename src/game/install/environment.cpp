#include "game/install/environment.hpp"

#include <cstdlib>

#include "game/saves/text_file.hpp"

namespace kelbo::game {

namespace fs = std::filesystem;

std::optional<std::string> process_env(std::string_view name) {
#ifdef _WIN32
    const std::wstring wide(name.begin(), name.end());  // names are ASCII
    const wchar_t* value = _wgetenv(wide.c_str());
    if (!value) return std::nullopt;
    return path_utf8_exact(fs::path(value));  // none for a value that is not valid UTF-16
#else
    const std::string key(name);
    const char* value = std::getenv(key.c_str());
    if (!value) return std::nullopt;
    // Copied at once, since a later change to the environment may invalidate the pointer.
    return std::string(value);
#endif
}

std::optional<std::string> no_env(std::string_view) {
    return std::nullopt;
}

std::optional<fs::path> env_path(const EnvLookup& env, std::string_view name) {
    auto value = env(name);
    if (!value || value->empty()) return std::nullopt;
    // Going through char8_t makes the path read the bytes as UTF-8 on every system, not in the
    // narrow code page of Windows.
    return fs::path(std::u8string(value->begin(), value->end()));
}

}  // namespace kelbo::game
