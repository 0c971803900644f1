#pragma once
// An App built on a synthetic game folder of the test's own, with a saves
// folder beside it and files written on request.

#include <filesystem>
#include <map>
#include <string>

#include "game/app/app.hpp"
#include "install_fixture.hpp"
#include "support/install/classic_tables.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {

namespace fs = std::filesystem;
using test::ExeImageBuilder;

inline ExeImageBuilder exe_with_speeds() {
    ExeImageBuilder b;
    // Costs, factors and permissions as an installation has them, so that a
    // screen showing $0 shows a fault rather than missing test data.
    support::write_classic_tables(b);
    for (std::uint32_t i = 0; i < 11; ++i)
        b.set_f32(formats::SPEED_FACTORS_VA + 4 * i, BUILTIN_SPEED_FACTORS[i]);
    return b;
}

struct Fixture {
    support::TempDir dir{"app"};
    std::map<std::string, std::string> env_vars;

    explicit Fixture(const ExeImageBuilder& exe = exe_with_speeds()) {
        test::write_install(dir.path() / "kb3", exe);
        env_vars["KELBO_SAVES"] = (dir.path() / "saves").string();
    }
    EnvLookup env() const {
        return [vars = env_vars](std::string_view name) -> std::optional<std::string> {
            auto it = vars.find(std::string(name));
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
    }
    App app(Config config = {}) const {
        LaunchSettings l;
        l.config = std::move(config);
        l.game_dir = dir.path() / "kb3";
        l.window_width = 800;
        l.window_height = 600;
        return App::create(std::move(l), env());
    }
    fs::path file(const std::string& name, const formats::Bytes& bytes) const {
        const auto p = dir.path() / name;
        test::write_bytes(p, bytes);
        return p;
    }
};

}  // namespace kelbo::game
