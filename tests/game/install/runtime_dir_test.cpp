/*
 * Checks how the program gets a usable runtime folder when XDG_RUNTIME_DIR may be unset or wrong.
 * runtime_dir_usable judges a value, private_runtime_dir makes or reuses a closed folder below a
 * given parent, and prepare_runtime_dir starts from an environment lookup. The last test runs the
 * real program to see the effect from outside. The tests rely on POSIX owners, modes and exit
 * statuses, so they are left out on Windows.
 */
#include "game/install/runtime_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/temp_dir.hpp"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
TEST(RuntimeDir, AValueIsUsableWhenItIsTheAbsolutePathOfAFolder) {
    const support::TempDir tmp("runtime-usable");
    const fs::path folder = tmp.mkdir("run");
    const fs::path file = tmp.write("file", "x");
    const struct {
        std::optional<std::string> value;
        bool usable;
    } cases[] = {
        {std::nullopt, false},  {"", false},
        {"run", false},         {(tmp / "missing").string(), false},
        {file.string(), false}, {folder.string(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runtime_dir_usable(c.value), c.usable) << c.value.value_or("(unset)");
}

TEST(RuntimeDir, ThePrivateFolderIsMadeClosedAndTakenOnlyWhenClosedAndOwn) {
    const support::TempDir tmp("runtime-private");
    // The name carries the effective user id, so users who share one temp folder do not compete
    // for the same entry.
    const std::string name = "kelbo-runtime-" + std::to_string(geteuid());
    auto made = private_runtime_dir(tmp.path());
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, tmp.path() / name);
    const auto perms = fs::status(*made).permissions();
    // The mask drops the set-id and sticky bits and keeps the nine access bits, which must be
    // exactly 0700.
    EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_all);
    // Found again as it was left.
    auto again = private_runtime_dir(tmp.path());
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, *made);

    // Entries another program could have put there first are refused.
    const struct {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers. Each one puts
        // its entry at the exact path private_runtime_dir will try.
        void (*lay)(const support::TempDir&, const fs::path&);
        const char* says;
    } refused[] = {
        {"open folder",
         [](const support::TempDir&, const fs::path& at) {
             fs::create_directory(at);
             // Setting the modes explicitly gives 0755 whatever the umask is, so the folder is
             // surely open to others.
             fs::permissions(at, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
         },
         "is open to other users"},
        {"link to a closed folder",
         [](const support::TempDir& t, const fs::path& at) {
             // The target is closed and has the right owner, so the link itself is the sole ground
             // for refusal. A check that followed links would accept it.
             const fs::path target = t.mkdir("elsewhere");
             fs::permissions(target, fs::perms::owner_all);
             fs::create_directory_symlink(target, at);
         },
         "is not a folder"},
        {"file",
         [](const support::TempDir& t, const fs::path& at) {
             (void)t;
             std::FILE* f = std::fopen(at.c_str(), "w");
             ASSERT_NE(f, nullptr);
             std::fclose(f);
         },
         "is not a folder"},
    };
    for (const auto& c : refused) {
        // A new parent for each case is needed because every entry uses the same name.
        const support::TempDir parent("runtime-refused");
        c.lay(parent, parent.path() / name);
        auto got = private_runtime_dir(parent.path());
        ASSERT_FALSE(got) << c.what;
        EXPECT_NE(got.error().find(c.says), std::string::npos) << c.what << ": " << got.error();
    }
    // A parent that cannot be written to gives no folder.
    auto missing = private_runtime_dir(tmp.path() / "no" / "such");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("cannot make"), std::string::npos) << missing.error();
}

TEST(RuntimeDir, AUsableValueIsKept) {
    const support::TempDir tmp("runtime-kept");
    const std::string folder = tmp.mkdir("run").string();
    const EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
        if (name == "XDG_RUNTIME_DIR") return folder;
        return std::nullopt;
    };
    // An empty result means there is no replacement: the value already set stays in use.
    EXPECT_EQ(prepare_runtime_dir(env), std::nullopt);
}

#ifdef KELBO_PROGRAM
// Outside a login session nothing sets XDG_RUNTIME_DIR; the window library
// would say so on the standard error before the program's own message.
TEST(RuntimeDir, WithoutTheVariableTheProgramsOwnErrorIsTheFirstLine) {
    const support::TempDir tmp("runtime-process");
    const fs::path home = tmp.mkdir("home");
    const fs::path temp = tmp.mkdir("tmp");
    const fs::path err = tmp / "stderr.txt";
    std::ostringstream command;
    // No display, no configured game folder: the program stops at once.
    command << "env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY -u KB3_DIR -u KELBO_CONFIG"
            << " -u XDG_CONFIG_HOME -u XDG_DATA_HOME ASAN_OPTIONS=detect_leaks=0"
            << " HOME='" << home.string() << "' TMPDIR='" << temp.string() << "' '" << KELBO_PROGRAM
            << "' >/dev/null 2>'" << err.string() << "'";
    const int status = std::system(command.str().c_str());
    // std::system gives -1 when no child could be started; otherwise it gives a wait status, from
    // which WEXITSTATUS takes the exit code.
    ASSERT_NE(status, -1);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string text = support::read_file(err);
    // Without a line break, find gives npos and substr returns the whole text, so a single
    // unfinished line is still compared.
    const std::string first = text.substr(0, text.find('\n'));
    EXPECT_EQ(first, "Error: cannot open the game window: no display") << text;
    const fs::path made = temp / ("kelbo-runtime-" + std::to_string(geteuid()));
    // The program stopped with an error, yet the private folder stands below the TMPDIR it was
    // given, which shows that the fallback was really used in this run.
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
}
#endif
#endif

}  // namespace
}  // namespace kelbo::game
