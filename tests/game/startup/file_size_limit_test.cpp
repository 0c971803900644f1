// The program itself under a file-size limit: a write past it is refused as
// a full disk is, with a message, instead of ending the program. The test
// leaves the limit's signal at its default in the child, as a shell's
// `ulimit -f` leaves it, so only the program's own start can ignore it.
#include <gtest/gtest.h>

#if defined(KELBO_PROGRAM) && !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/install/synthetic_install.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exit_code = -1;  // -1 when the program did not exit
    int signal = 0;      // the signal that ended it, else 0
    std::string output;  // standard output and error
};

// The program with the words, the variables set (over this process's own)
// and every file it writes held to `limit` bytes; its output goes through a
// pipe, which the limit does not reach.
ProgramRun run_limited(const std::vector<std::string>& words,
                       const std::vector<std::pair<std::string, std::string>>& env, rlim_t limit) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        const rlimit files{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &files);
        for (const char* name : {"KB3_DIR", "KELBO_LANG", "DISPLAY", "WAYLAND_DISPLAY"})
            ::unsetenv(name);
        for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        std::string program = KELBO_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copy = words;
        for (std::string& w : copy)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    ProgramRun run;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        run.output.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

std::vector<fs::path> names_in(const fs::path& folder) {
    std::vector<fs::path> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename());
    return names;
}

TEST(FileSizeLimit, ASaveTooLargeForTheLimitIsRefusedWithAMessage) {
    const support::TempDir dir("fsize-save");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    const fs::path saves = dir.path() / "saves";
    const ProgramRun r = run_limited({"--game-dir", (dir.path() / "kb3").string(), "--screenshot",
                                      (dir.path() / "shot.png").string(), "--screen", "game",
                                      "--size", "64x48", "--save-as", "kept"},
                                     {{"KELBO_CONFIG", (dir.path() / "config.toml").string()},
                                      {"KELBO_SAVES", saves.string()},
                                      {"HOME", dir.path().string()},
                                      {"SDL_VIDEODRIVER", "dummy"},
                                      {"ASAN_OPTIONS", "detect_leaks=0"}},
                                     64 * 1024);
    EXPECT_EQ(r.signal, 0) << r.output;
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("File too large"), std::string::npos) << r.output;
    // Nothing of the set is left, whole or in part.
    EXPECT_EQ(names_in(saves), std::vector<fs::path>{}) << r.output;
}

TEST(FileSizeLimit, SetPathTooLargeForTheLimitIsRefusedAndLeavesNoTemporaryFile) {
    const support::TempDir dir("fsize-set-path");
    ASSERT_TRUE(support::write_synthetic_install(dir.path() / "kb3"));
    const fs::path cfg = dir.path() / "cfg";
    fs::create_directories(cfg);
    const ProgramRun r = run_limited({"set-path", (dir.path() / "kb3").string()},
                                     {{"KELBO_CONFIG", (cfg / "config.toml").string()},
                                      {"HOME", dir.path().string()},
                                      {"ASAN_OPTIONS", "detect_leaks=0"}},
                                     16);
    EXPECT_EQ(r.signal, 0) << r.output;
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("File too large"), std::string::npos) << r.output;
    EXPECT_EQ(names_in(cfg), std::vector<fs::path>{}) << r.output;
}

}  // namespace
}  // namespace kelbo::game
#endif
