/*
 * Asks Windows for the module's file name, or elsewhere reads the link /proc/self/exe.
 */
#include "game/install/executable_path.hpp"

#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kelbo::game {

std::optional<std::filesystem::path> executable_path() {
#ifdef _WIN32
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::nullopt;
        // A cut-off name returns the full buffer size, so only a smaller count means the whole
        // path fitted. Otherwise the buffer doubles from 260 up to 33280, where the search gives
        // up.
        if (n < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), n));
        if (buffer.size() >= 32768) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code ec;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || path.empty()) return std::nullopt;
    return path;
#endif
}

}  // namespace kelbo::game
