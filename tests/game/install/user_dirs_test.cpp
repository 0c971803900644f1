/*
 * Checks how the settings, data, saves and reports paths are derived from environment variables.
 * Each test wraps a plain map in a lookup function and passes it to the path functions, so the
 * real environment is never read.
 */
#include "game/install/user_dirs.hpp"

#include <gtest/gtest.h>

#include <map>

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using Vars = std::map<std::string, std::string>;

// The lookup owns the moved map, so it stays valid after the argument is gone. An unset name gives
// no value, while a name set to "" gives an empty string; the cases below need that difference.
EnvLookup env_of(Vars vars) {
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

#ifndef _WIN32
TEST(UserDirs, FollowTheXdgFoldersAndTheHomeFolder) {
    using P = std::optional<fs::path>;
    struct Case {
        Vars vars;
        P settings, data;
    };
    // An XDG value that is relative or empty counts as unset and the home folder is used. A
    // relative HOME gives no folder at all.
    const std::vector<Case> cases = {
        {{{"HOME", "/home/u"}},
         fs::path("/home/u/.config/kelbo"),
         fs::path("/home/u/.local/share/kelbo")},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/dat"}},
         fs::path("/cfg/kelbo"),
         fs::path("/dat/kelbo")},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "rel/cfg"}, {"XDG_DATA_HOME", ""}},
         fs::path("/home/u/.config/kelbo"),
         fs::path("/home/u/.local/share/kelbo")},
        {{{"XDG_CONFIG_HOME", "/cfg"}}, fs::path("/cfg/kelbo"), std::nullopt},
        {{}, std::nullopt, std::nullopt},
        {{{"HOME", "relative/home"}}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const EnvLookup env = env_of(c.vars);
        EXPECT_EQ(user_settings_dir(env), c.settings);
        EXPECT_EQ(user_data_dir(env), c.data);
    }
}

TEST(UserDirs, FilesOfTheGameAndTheirOverrides) {
    const EnvLookup home = env_of({{"HOME", "/home/u"}});
    EXPECT_EQ(config_path(home), fs::path("/home/u/.config/kelbo/config.toml"));
    EXPECT_EQ(saves_dir(home), fs::path("/home/u/.local/share/kelbo/saves"));
    EXPECT_EQ(reports_dir(home), fs::path("/home/u/.local/share/kelbo/reports"));

    // Overrides are taken as they stand: relative values are kept and no kelbo folder is appended.
    const EnvLookup set =
        env_of({{"KELBO_CONFIG", "c.toml"}, {"KELBO_SAVES", "s"}, {"KELBO_REPORTS", "/r"}});
    EXPECT_EQ(config_path(set), fs::path("c.toml"));
    EXPECT_EQ(saves_dir(set), fs::path("s"));
    EXPECT_EQ(reports_dir(set), fs::path("/r"));
    EXPECT_EQ(saves_dir(env_of({})), std::nullopt);
}
#endif

}  // namespace
}  // namespace kelbo::game
