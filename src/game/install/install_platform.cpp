/*
 * Runs the system's registry tool and probes the drive letters on Windows; elsewhere both
 * functions return nothing. The query builds a quoted command line, starts the child with its
 * output on a pipe, drains the pipe, then waits for the exit code. Handles are closed on each path
 * once the pipe exists.
 */
#include "game/install/install_platform.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

#include <system_error>

namespace kelbo::game {

#ifdef _WIN32

namespace {

std::wstring widen(std::string_view text) {
    if (text.empty()) return {};
    // The first call only measures, the second fills. An explicit length means no terminator is
    // counted, and empty text returned earlier because the API rejects length 0.
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// One argument quoted for the C runtime's command-line splitting.
std::wstring quote_argument(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

}  // namespace

std::optional<std::string> reg_query(std::string_view key, std::string_view value) {
    wchar_t system_dir[MAX_PATH];
    const UINT len = GetSystemDirectoryW(system_dir, MAX_PATH);
    if (len == 0 || len >= MAX_PATH) return std::nullopt;
    const std::wstring exe = std::wstring(system_dir, len) + L"\\reg.exe";
    std::wstring command = quote_argument(exe);
    for (const std::wstring& arg : {std::wstring(L"query"), widen(key), std::wstring(L"/s"),
                                    std::wstring(L"/v"), widen(value)})
        command += L" " + quote_argument(arg);

    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &sa, 0)) return std::nullopt;
    // The child should inherit only the write end of the pipe.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    // reg reports a missing key on its error output; detection prints nothing.
    HANDLE null_device =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                    OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = write_end;
    si.hStdError = null_device;
    si.hStdInput = null_device;
    PROCESS_INFORMATION pi{};
    // The command line must be a writable buffer, since CreateProcessW may change it.
    const BOOL started = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
    // While this process held a write end, the read loop below would never see the end of the
    // output.
    CloseHandle(write_end);
    if (null_device != INVALID_HANDLE_VALUE) CloseHandle(null_device);
    if (!started) {
        CloseHandle(read_end);
        return std::nullopt;
    }
    std::string output;
    char buf[4096];
    DWORD got = 0;
    // Read before waiting: a child blocked on a full pipe would never exit.
    while (ReadFile(read_end, buf, sizeof buf, &got, nullptr) && got > 0)
        output.append(buf, got);
    CloseHandle(read_end);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (code != 0) return std::nullopt;
    return output;
}

std::vector<std::filesystem::path> drive_roots() {
    std::vector<std::filesystem::path> roots;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        // The trailing backslash matters: "C:" alone means the current folder on that drive.
        const std::filesystem::path root = std::wstring{letter, L':', L'\\'};
        std::error_code ec;
        if (std::filesystem::is_directory(root, ec)) roots.push_back(root);
    }
    return roots;
}

#else

std::optional<std::string> reg_query(std::string_view, std::string_view) {
    return std::nullopt;
}

std::vector<std::filesystem::path> drive_roots() {
    return {};
}

#endif

}  // namespace kelbo::game
