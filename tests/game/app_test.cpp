/*
 * Checks application start-up, the order of audio requests, the status timer and the reading of
 * tables from a synthetic executable. Tests that need an App first build a Fixture, which writes
 * an install into a temporary folder and supplies its own environment, then create the App from
 * it. Data tables stay unloaded until load_data_tables is called, so faults in the executable show
 * up in that call's result rather than in App::create.
 */
#include "game/app.hpp"

#include <gtest/gtest.h>

#include <map>

#include "game/data_tables.hpp"
#include "install_fixture.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using test::ExeImageBuilder;

constexpr std::uint32_t SPEEDS_VA = 0x536508;

ExeImageBuilder exe_with_speeds() {
    ExeImageBuilder b;
    // Entries are 32-bit floats four bytes apart, so factor 5 lands at 0x536508 + 20 = 0x53651C,
    // the slot from which a test below expects 2.1.
    for (std::uint32_t i = 0; i < 11; ++i)
        b.set_f32(SPEEDS_VA + 4 * i, BUILTIN_SPEED_FACTORS[i]);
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
        // The map is captured by copy, so the lookup outlives the Fixture and ignores later
        // changes to env_vars. Names not in the map read as unset, whatever the host's environment
        // holds.
        return [vars = env_vars](const char* name) -> std::optional<std::string> {
            auto it = vars.find(name);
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

TEST(AppCreate, StartsOnTheMainMenuWithTheSettingsOfTheLaunch) {
    Fixture f;
    Config c;
    c.gameplay.pan_speed = 150;
    App app = f.app(c);
    EXPECT_EQ(app.lang.locale, "en");  // no language set, no LC_ALL, LC_MESSAGES or LANG
    ASSERT_NE(app.front_end(), nullptr);
    EXPECT_EQ(app.front_end()->menu_screen, MENU_MAIN);
    EXPECT_EQ(app.config.gameplay.pan_speed, 150u);
    EXPECT_EQ(app.saves_dir, f.dir.path() / "saves");
    EXPECT_FALSE(app.reports_dir);
    EXPECT_FALSE(app.key_map.bindings[static_cast<std::size_t>(KeyAction::Pause)].empty());
    EXPECT_EQ(app.rebuilds, 1u);
    EXPECT_TRUE(app.record_codes->empty());
    EXPECT_FALSE(app.data_tables);
}

TEST(AppAudio, MusicFollowsTheScreenAndWaitsForTheIntroVideo) {
    Fixture f;
    App app = f.app();
    using R = AudioRequest;
    // Only the cue is queued by hand. Taking the requests puts the current screen's music ahead of
    // it; a second take is empty because the queue was drained and the track is unchanged.
    app.audio_requests.push_back({R::PlayCue{0}});
    EXPECT_EQ(app.take_audio_requests(), (std::vector<R>{{R::PlayMusic{0}}, {R::PlayCue{0}}}));
    EXPECT_TRUE(app.take_audio_requests().empty());
    ASSERT_TRUE(app.start_game(f.file("a.GAM", test::game_image())));
    app.audio_requests.push_back({R::NextTrack{}});
    EXPECT_EQ(app.take_audio_requests(), (std::vector<R>{{R::PlayMusic{1}}, {R::NextTrack{}}}));
    app.return_to_main_menu();
    // Back on the menu, track 0 is due again after the game's track 1. While intro_video is set
    // that change is held back, though the cue still passes; clearing it releases PlayMusic 0 on
    // the next take.
    app.intro_video = "intro";
    app.audio_requests.push_back({R::PlayCue{1}});
    EXPECT_EQ(app.take_audio_requests(), (std::vector<R>{{R::PlayCue{1}}}));
    app.intro_video.reset();
    EXPECT_EQ(app.take_audio_requests(), (std::vector<R>{{R::PlayMusic{0}}}));
}

TEST(AppStatus, ShownInAGameForFourSeconds) {
    GameSession g;
    g.set_status("Autosaved");
    EXPECT_EQ(g.status_text, "Autosaved");
    EXPECT_EQ(g.status_timer, 4.0f);
}

TEST(DataTables, ReadOnceWithTheRecordCodes) {
    ExeImageBuilder b = exe_with_speeds();
    const std::uint8_t abc[] = {'A', 'B', 'C', 'D', 'E'};
    // 0xFF never occurs in UTF-8, and 0xC3 needs a continuation byte, which '(' is not. Each
    // becomes one U+FFFD and '(' is kept.
    const std::uint8_t bad[] = {'x', 0xFF, 0xC3, '(', 'y'};
    b.set_bytes(RECORD_TABLE_VA, abc);
    b.set_bytes(RECORD_TABLE_VA + RECORD_LEN * 1, bad);
    Fixture f(b);
    App app = f.app();
    auto tables = app.load_data_tables();
    ASSERT_TRUE(tables) << tables.error().joined();
    EXPECT_EQ((*tables)->speed_factors[5], 2.1f);
    ASSERT_EQ(app.record_codes->size(), RECORD_COUNT);
    EXPECT_EQ((*app.record_codes)[0], "ABCDE");
    EXPECT_EQ((*app.record_codes)[1], "x\uFFFD\uFFFD(y");
    // An unwritten record yields five NUL characters, not an empty string.
    EXPECT_EQ((*app.record_codes)[2], std::string(5, '\0'));
    // A second call does not read the file again.
    fs::remove(f.dir.path() / "kb3" / "KB3_AUREX.EXE");
    auto again = app.load_data_tables();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *tables);
}

TEST(DataTables, ACodeCrossingItsSectionEndIsEmpty) {
    ExeImageBuilder b;
    // The cut falls three bytes into record 7, splitting its five-byte code, while the codes of
    // records 6 and 8 lie whole on either side.
    const std::uint32_t cut = RECORD_TABLE_VA + RECORD_LEN * 7 + 3;
    b.split_at(cut);
    const std::vector<std::string> codes = [&] {
        std::vector<std::string> out;
        read_exe_record_codes(b.exe(), 0, RECORD_COUNT, out);
        return out;
    }();
    ASSERT_EQ(codes.size(), RECORD_COUNT);
    EXPECT_EQ(codes[7], "");
    EXPECT_EQ(codes[6], std::string(5, '\0'));
    EXPECT_EQ(codes[8], std::string(5, '\0'));
}

TEST(DataTables, Errors) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        std::string message;  // the outermost message; empty = the file's path
    };
    // Cutting at 0x536000 loses the speed table at 0x536508, so that case fails at a later stage
    // than the file that is not PE.
    const Case cases[] = {
        {"missing", [](const fs::path& p) { fs::remove(p); }, ""},
        {"not PE", [](const fs::path& p) { test::write_bytes(p, formats::Bytes(64, 'Z')); },
         "reading KB3_AUREX.EXE"},
        {"tables cut off",
         [](const fs::path& p) { test::write_bytes(p, ExeImageBuilder().cut_at(0x536000).file()); },
         "loading the data tables"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ruins its executable, so each gets a fresh install.
        Fixture f;
        const auto exe = f.dir.path() / "kb3" / "KB3_AUREX.EXE";
        c.damage(exe);
        App app = f.app();
        auto r = app.load_data_tables();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, c.message.empty() ? exe.string() : c.message);
        EXPECT_FALSE(r.error().causes.empty());
        EXPECT_FALSE(app.data_tables);
    }
}

}  // namespace
}  // namespace kelbo::game
