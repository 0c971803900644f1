/*
 * Checks that player settings survive the way from TOML text to a Config and back, first in
 * memory, then on disk. The parse cases feed small texts to Config::parse and compare the result
 * with expected values, or look for parts of the refusal. The write tests go through to_toml,
 * whose output must itself parse again within the size bound. The file tests share a fixture with
 * a temporary folder and one path, and follow what load and save leave there: the settings file,
 * its temporary twin and kept copies of damaged files.
 */
#include "game/settings/config.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include "formats/text/toml_guard.hpp"
#include "game/saves/write_atomic.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// One settings text: how it reads (nullptr check = read as defaults), or the
// parts its refusal must name.
struct Case {
    std::string_view name;
    std::string_view text;
    std::function<void(const Config&)> check;  // empty when refused
    Strings refusal = {};                      // parts of the reader's message
};

// A default Config with one change made to it. Comparing a parsed Config with it shows that the
// named key was read and also that nothing else moved from its default.
Config with(std::function<void(Config&)> change) {
    Config c;
    change(c);
    return c;
}

TEST(ConfigParse, LenientAboutMissingStrictAboutPresent) {
    const Case cases[] = {
        {"empty file", "", [](const Config& c) { EXPECT_EQ(c, Config{}); }},
        {"only comments", "# nothing\n\n# here\n", [](const Config& c) { EXPECT_EQ(c, Config{}); }},
        {"one section", "[display]\nwidth = 1920\n",
         [](const Config& c) { EXPECT_EQ(c, with([](Config& d) { d.display.width = 1920; })); }},
        {"audio master only", "[audio]\nmaster = 40\n",
         [](const Config& c) {
             EXPECT_EQ(c.audio, (AudioSettings{40, 100, 100, false}));
             EXPECT_EQ(c.display, Display{});
         }},
        {"pause = []", "[keys]\npause = []\n",
         [](const Config& c) {
             // An empty list is a choice, not a gap: the action ends up with no binding instead of
             // its default ones.
             EXPECT_EQ(c, with([](Config& d) { d.keys.of(KeyAction::Pause).clear(); }));
         }},
        {"unknown keys anywhere",
         "zoom = 3\n[audio]\nvoice = 3\n[keys]\nzoom = 1\n[extra]\nx = []\n",
         [](const Config& c) { EXPECT_EQ(c, Config{}); }},
        {"binding texts unchecked", "[keys]\nmenu = [\"Foo\", \"Escape\"]\n",
         [](const Config& c) {
             // Parsing does not look at what a binding says, so "Foo" comes through and keeps its
             // place in the list.
             EXPECT_EQ(c.keys.of(KeyAction::Menu), (Strings{"Foo", "Escape"}));
         }},
        {"volume 200", "[audio]\nmaster = 200\n",
         [](const Config& c) { EXPECT_EQ(c.audio.master, 200); }},
        {"volume 256",
         "[audio]\nmaster = 256\n",
         {},
         {"audio.master", "unsigned 8-bit integer", "256", "line 2, column 10"}},
        {"volume -1", "[audio]\nmaster = -1\n", {}, {"audio.master", "-1"}},
        {"port 65536", "[network]\ndefault_port = 65536\n", {}, {"network.default_port"}},
        {"width as text",
         "[display]\nwidth = \"wide\"\n",
         {},
         {"display.width", "unsigned 32-bit integer", "string \"wide\""}},
        {"float for an integer", "ui_scale = 1.5\n", {}, {"ui_scale", "float"}},
        {"mode borderless", "[display]\nmode = \"borderless\"\n",
         [](const Config& c) { EXPECT_EQ(c.display.mode, WindowMode::Borderless); }},
        {"mode as one-key table", "[display]\nmode = { borderless = {} }\n",
         [](const Config& c) { EXPECT_EQ(c.display.mode, WindowMode::Borderless); }},
        {"colorblind as one-key table", "[accessibility.colorblind]\ntritanopia = []\n",
         [](const Config& c) {
             // A choice may be written as a table whose one key is the variant and whose value is
             // empty: here an array, in the case above a table.
             EXPECT_EQ(c.accessibility.colorblind, ColorblindMode::Tritanopia);
         }},
        {"mode Borderless",
         "[display]\nmode = \"Borderless\"\n",
         {},
         {"display.mode", "unknown variant \"Borderless\"", "\"windowed\" or \"borderless\""}},
        {"mode fullscreen", "[display]\nmode = \"fullscreen\"\n", {}, {"display.mode"}},
        {"mode table with a value",
         "[display]\nmode = { borderless = 1 }\n",
         {},
         {"display.mode.borderless", "empty table or array"}},
        {"mode as a number", "[display]\nmode = 1\n", {}, {"display.mode", "one of"}},
        {"duplicate key", "[audio]\nmaster = 1\nmaster = 2\n", {}, {"line 3"}},
        {"section as a number", "display = 3\n", {}, {"display", "struct Display"}},
        {"binding list as a string",
         "[keys]\npause = \"Space\"\n",
         {},
         {"keys.pause", "sequence of strings"}},
        {"binding list holding a number",
         "[keys]\npause = [\"Space\", 3]\n",
         {},
         {"keys.pause[1]", "a string"}},
        {"game_dir as a number", "game_dir = 1\n", {}, {"game_dir", "a path string"}},
        {"cut short in a value", "[network]\nplayer_name = \"Pla", {}, {"line 2"}},
        {"section as an array", "audio = [40, 50]\n[display]\n",
         [](const Config& c) {
             // The values fill the fields in order, and those the array does not reach keep their
             // defaults, 100 and false.
             EXPECT_EQ(c.audio, (AudioSettings{40, 50, 100, false}));
         }},
        {"section array too long",
         "notices = [true, true, true, true, true, true]\n",
         {},
         {"notices", "at most 5 values"}},
        {"monitor 0", "[display]\nmonitor = 0\n",
         [](const Config& c) { EXPECT_EQ(c.display.monitor, 0u); }},
        {"autosave_keep 0", "[gameplay]\nautosave_keep = 0\n",
         [](const Config& c) { EXPECT_EQ(c.gameplay.autosave_keep, 0u); }},
        {"ruleset 0x8000", "ruleset = 0x8000\n",
         [](const Config& c) {
             // The number is stored as read, unknown bits included. for_new_game then drops
             // 0x8000, bit 15, which lies above the fifteen bits of the 0x7fff it gives for ALL.
             EXPECT_EQ(c.ruleset, 0x8000u);
             EXPECT_EQ(GameplayFixes::for_new_game(c.ruleset), 0u);
         }},
        {"ruleset negative", "ruleset = -1\n", {}, {"ruleset"}},
        {"nested too deep",
         "x = [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]\n",
         {},
         {"nested"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto config = Config::parse(c.text);
        // Whether `check` is filled decides which outcome is expected. The asserts come first
        // because a parse yields either a value or an error, and only the one that exists may be
        // read.
        if (c.check) {
            ASSERT_TRUE(config.has_value()) << config.error();
            c.check(*config);
        } else {
            ASSERT_FALSE(config.has_value());
            for (const std::string& part : c.refusal)
                EXPECT_NE(config.error().find(part), std::string::npos)
                    << config.error() << "\n  lacks: " << part;
        }
    }
    EXPECT_EQ(GameplayFixes::for_new_game(GameplayFixes::ALL), 0x7fffu);
    EXPECT_EQ(GameplayFixes::rows[14].key, "overhead_average");
}

TEST(ConfigWrite, FixedLayoutWithAbsentOptionalsLeftOut) {
    Config c;
    c.game_dir = fs::path("/games/zb2 \"gold\"");
    const auto text = c.to_toml();
    ASSERT_TRUE(text.has_value());
    // The loose keys must stand before the first table header, since TOML would otherwise count
    // them to that table.
    EXPECT_TRUE(text->starts_with(
        "game_dir = \"/games/zb2 \\\"gold\\\"\"\nruleset = 0\n\n[keys]\npause = [\n    \"Pause\",\n"
        "    \"Space\",\n]\nspeed_up = [\n"))
        << *text;
    for (std::string_view absent : {"\nui_scale =", "\nlanguage =", "\nmonitor ="})
        EXPECT_EQ(text->find(absent), std::string::npos) << absent;
    // Tables in their order, each key of a section in its order.
    std::size_t at = 0;
    for (std::string_view part :
         {"[keys]", "quick_load = [", "undo = [", "[audio]", "master = 100", "mute = false",
          "[display]", "mode = \"windowed\"", "vsync = true", "[gameplay]", "intro_video = true",
          "[notices]", "trains = true", "[network]", "player_description = \"Zembrook\"",
          "identity = 1", "[accessibility]", "colorblind = \"off\"", "sound_subtitles"}) {
        // Searching from the last match proves the order: a part that stands only before `at` is
        // not found.
        const std::size_t found = text->find(part, at);
        ASSERT_NE(found, std::string::npos) << part;
        at = found;
    }
}

TEST(ConfigWrite, RoundTripsEveryField) {
    Config c;
    // The values lean on edges: 255 for a byte, 65535 for a port, 4294967295 for a 32-bit size,
    // empty texts and lists, and texts with backslashes, quotes, a tab and a newline that must be
    // escaped.
    c.game_dir = fs::path("C:\\Games\\Zembrook II");
    c.ui_scale = 175;
    c.language = "pt-BR";
    c.ruleset = 0x8000;
    c.keys.of(KeyAction::Pause).clear();
    c.keys.of(KeyAction::Menu) = {"Foo", "ctrl+Key\"", "Esc\t"};
    c.audio = {0, 255, 7, true};
    c.display = {WindowMode::Borderless, 0, 4294967295u, 0, false};
    c.gameplay = {10, 0, 0, true, 25, true, true, 300, false};
    c.notices = {false, true, false, true, false};
    c.network = {65535, "Zoë \\ \"x\"\n", "", 40, 0};
    c.accessibility = {ColorblindMode::Deuteranopia, 160, true};
    const auto text = c.to_toml();
    ASSERT_TRUE(text.has_value());
    const auto back = Config::parse(*text);
    ASSERT_TRUE(back.has_value()) << back.error() << '\n' << *text;
    EXPECT_EQ(*back, c);
}

// What the game writes it reads back. A text just under the read bound with
// tens of thousands of bindings for one action, each written back longer
// than it was read, keeps what an action keeps, says what it left out, and
// is written as a file the next start reads.
TEST(ConfigWrite, BindingsAreBoundedOnReadSoTheWrittenFileReadsBack) {
    struct Case {
        const char* what;
        std::string binding;  // a literal string, written back escaped
        bool kept;            // whether the first ones stay
    };
    for (const Case& k : {
             Case{"many short texts", "'" + std::string(8, '\\') + "'", true},
             Case{"texts no key has", "'" + std::string(70, '"') + "'", false},
         }) {
        const std::string head = "game_dir = \"/home/ada/Games/Zembrook II\"\n[keys]\npause = [";
        // Each binding costs its own size and a comma. With a head of 57 bytes and 10-byte
        // bindings that is 949943 / 11 = 86358 bindings, of which 16 are kept and 86342 reported.
        const std::size_t count = (950'000 - head.size()) / (k.binding.size() + 1);
        std::string text = head;
        for (std::size_t n = 0; n < count; ++n)
            text += (n == 0 ? "" : ",") + k.binding;
        text += "]\n";
        ASSERT_LE(text.size(), formats::TOML_SETTINGS_MAX_BYTES);

        const auto c = Config::parse(text);
        ASSERT_TRUE(c.has_value()) << k.what << ": " << c.error();
        // Eight backslashes are within the 64 bytes a binding may have, so the count is what cuts
        // them; 70 quotes are over it, so every one goes.
        const std::string note =
            k.kept
                ? fmt::format("keys.pause: {} bindings past the first 16 were left out",
                              count - KEY_BINDINGS_PER_ACTION_MAX)
                : fmt::format("keys.pause: {} bindings longer than 64 bytes were left out", count);
        EXPECT_EQ(c->read_notes, std::vector<std::string>{note}) << k.what;
        EXPECT_EQ(c->keys.of(KeyAction::Pause).size(), k.kept ? KEY_BINDINGS_PER_ACTION_MAX : 0)
            << k.what;
        const auto written = c->to_toml();
        ASSERT_TRUE(written.has_value()) << k.what;
        // Escaping doubles each backslash, so a text that fitted when read could outgrow the bound
        // when written if the bindings were not capped.
        EXPECT_LE(written->size(), formats::TOML_SETTINGS_MAX_BYTES) << k.what;
        const auto back = Config::parse(*written);
        ASSERT_TRUE(back.has_value()) << k.what << ": " << back.error();
        EXPECT_EQ(back->keys, c->keys) << k.what;
        EXPECT_EQ(back->game_dir, fs::path("/home/ada/Games/Zembrook II")) << k.what;
        EXPECT_TRUE(back->read_notes.empty()) << k.what;
    }
}

TEST(ConfigKeys, AddingPastTheMostAnActionKeepsDropsTheOldest) {
    Keys keys;
    // The default bindings must go first, or they would count towards the limit.
    keys.of(KeyAction::Pause).clear();
    const std::array<std::string_view, 17> letters = {
        "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI",
        "KeyJ", "KeyK", "KeyL", "KeyM", "KeyN", "KeyO", "KeyP", "KeyR"};
    for (const std::string_view key : letters)
        EXPECT_EQ(keys.assign(KeyAction::Pause, key, true, true).kind,
                  KeyAssignResult::Kind::Assigned);
    const auto& pause = keys.of(KeyAction::Pause);
    ASSERT_EQ(pause.size(), KEY_BINDINGS_PER_ACTION_MAX);
    // Seventeen keys went into sixteen places: KeyA, the first one in, is the one to go.
    EXPECT_EQ(pause.front(), "KeyB");
    EXPECT_EQ(pause.back(), "KeyR");
}

TEST(ConfigWrite, ValuesTomlCannotHoldAreRefused) {
    Config c;
    // The byte FF cannot occur in UTF-8, and a TOML document must be UTF-8.
    c.network.player_name = "bad \xFF byte";
    auto text = c.to_toml();
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().context, "config serialises");
    // Starts over from the defaults, so that the monitor alone can cause the second refusal. TOML
    // integers are signed 64-bit, and 2^63 is one past the largest.
    c = Config{};
    c.display.monitor = 1ull << 63;
    EXPECT_FALSE(c.to_toml().has_value());
}

// Gives each test a folder of its own, named after the test. The fields are initialised in the
// order they stand, and `dir_` and `path_` are each made from the one before, so they must not be
// reordered.
class ConfigFile : public ::testing::Test {
  protected:
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const fs::path& p, std::string_view text) {
        std::ofstream(p, std::ios::binary) << text;
    }

    support::TempDir temp_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    fs::path dir_ = temp_.path();
    fs::path path_ = dir_ / "config.toml";
};

TEST_F(ConfigFile, MissingFileGivesDefaultsAndWritesNothing) {
    const auto c = Config::load(path_);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(*c, Config{});
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(ConfigFile, RefusedTextNamesThePathThenInvalidConfigThenTheReader) {
    write(path_, "[display]\nwidth = \"x\"\n");
    const auto c = Config::load(path_);
    ASSERT_FALSE(c.has_value());
    EXPECT_EQ(c.error().context, path_.string());
    // The error goes from the outside in: the path as context, then the kind of failure, then the
    // reader's own message. message() joins them with colons.
    ASSERT_EQ(c.error().causes.size(), 2u);
    EXPECT_EQ(c.error().causes[0], "invalid config.toml");
    EXPECT_NE(c.error().causes[1].find("display.width"), std::string::npos);
    EXPECT_TRUE(c.error().message().starts_with(path_.string() + ": invalid config.toml: "));
}

// Settings are a few kilobytes: a file past the bound is refused by its own
// size, however far past it is.
TEST_F(ConfigFile, FilesPastTheBoundAreRefusedNamingTheirOwnSize) {
    constexpr std::size_t bound = formats::TOML_SETTINGS_MAX_BYTES;
    struct Case {
        std::size_t size;
        bool read;
    };
    // The largest size still read, the first one refused, and 10 MiB. The 2 taken off below make
    // room for the comment sign and the newline, so the file has exactly `size` bytes.
    for (const Case c : {Case{bound, true}, Case{bound + 1, false}, Case{10u << 20, false}}) {
        // A comment of the whole size but its newline.
        write(path_, "#" + std::string(c.size - 2, 'x') + "\n");
        const auto got = Config::load(path_);
        EXPECT_EQ(got.has_value(), c.read) << c.size;
        if (c.read) continue;
        EXPECT_EQ(got.error().message(),
                  fmt::format("{}: invalid config.toml: the file has {} bytes, more than the {} "
                              "a settings or text file may have",
                              path_.string(), c.size, bound));
    }
    // The bound holds for text passed straight to parse as well, with no file involved.
    EXPECT_FALSE(Config::parse(std::string(bound + 1, '#')).has_value());
}

TEST_F(ConfigFile, UnreadableFilesAreErrorsNamingThePath) {
    write(path_, "language = \"d\xE9\"\n");  // Latin-1, not UTF-8
    auto c = Config::load(path_);
    ASSERT_FALSE(c.has_value());
    EXPECT_EQ(c.error().context, path_.string());
    // Bytes that are not UTF-8 are told apart from settings that do not parse, by a different
    // first cause.
    EXPECT_NE(c.error().causes.at(0), "invalid config.toml");

    const fs::path folder = dir_ / "folder.toml";
    fs::create_directory(folder);
    c = Config::load(folder);
    ASSERT_FALSE(c.has_value());
    EXPECT_EQ(c.error().context, folder.string());

    // A pipe is refused before it is opened: the open would wait for a
    // writer, before any window.
    const fs::path pipe = dir_ / "pipe.toml";
    // Nobody opens the other end, so a load that opened the pipe would hang the test rather than
    // fail it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    c = Config::load(pipe);
    ASSERT_FALSE(c.has_value());
    EXPECT_EQ(c.error().context, pipe.string());
    EXPECT_EQ(c.error().causes, std::vector<std::string>{"is not a regular file"});
}

TEST_F(ConfigFile, SaveCreatesMissingFoldersAndLoadsBack) {
    Config c;
    c.language = "de";
    c.ruleset = GameplayFixes::ALL;
    const fs::path deep = dir_ / "a" / "b" / "config.toml";
    ASSERT_TRUE(c.save(deep).has_value());
    const auto back = Config::load(deep);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c);
    // The temporary file must be gone once a save has succeeded.
    EXPECT_FALSE(fs::exists(atomic_temp_path(deep)));
}

TEST_F(ConfigFile, UnknownKeysAreDroppedOnSave) {
    write(path_, "[display]\nfullscreen = true\nwidth = 1024\n");
    const auto c = Config::load(path_);
    ASSERT_TRUE(c.has_value());
    ASSERT_TRUE(c->save(path_).has_value());
    const std::string text = read(path_);
    EXPECT_EQ(text.find("fullscreen = true"), std::string::npos);
    EXPECT_NE(text.find("width = 1024"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "config.toml.damaged"));  // it read as settings
}

TEST_F(ConfigFile, ABareFileNameCreatesNoFolder) {
    const fs::path old_cwd = fs::current_path();
    // A bare name has no parent folder to create. The working directory belongs to the whole
    // process, so it is put back before the first assert can leave the test.
    fs::current_path(dir_);
    const auto saved = Config{}.save("config.toml");
    fs::current_path(old_cwd);
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    EXPECT_TRUE(fs::is_regular_file(path_));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ConfigFile, ADamagedFileIsKeptBeforeASaveAndNumberedWhenTaken) {
    write(path_, "[audio\nbroken");
    ASSERT_TRUE(Config{}.save(path_).has_value());
    EXPECT_EQ(read(dir_ / "config.toml.damaged"), "[audio\nbroken");
    EXPECT_EQ(Config::load(path_), Config{});

    // This one is sound TOML with a refused value, and it is kept just the same. The first copy's
    // name is taken, so the new one gets a number and the old copy stays as it was.
    write(path_, "ruleset = -5\n");
    ASSERT_TRUE(Config{}.save(path_).has_value());
    EXPECT_EQ(read(dir_ / "config.toml.damaged"), "[audio\nbroken");
    EXPECT_EQ(read(dir_ / "config.toml.damaged.1"), "ruleset = -5\n");

    ASSERT_TRUE(Config{}.save(path_).has_value());  // a good file: nothing more kept
    EXPECT_FALSE(fs::exists(dir_ / "config.toml.damaged.2"));
}

TEST_F(ConfigFile, AFolderAtTheTemporaryPathLeavesTheOldFile) {
    write(path_, "language = \"ru\"\n");
    // A folder cannot be opened as a file for writing, so the save fails on its temporary file,
    // before the old settings are touched.
    fs::create_directory(atomic_temp_path(path_));
    const auto saved = Config{}.save(path_);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().context, atomic_temp_path(path_).string());
    EXPECT_EQ(read(path_), "language = \"ru\"\n");
}

TEST_F(ConfigFile, AStaleTemporaryFileIsRemovedAndAFolderOfItsNameIsNot) {
    write(atomic_temp_path(path_), "language = \"half");
    remove_stale_settings_temp(path_);
    EXPECT_FALSE(fs::exists(atomic_temp_path(path_)));
    fs::create_directory(atomic_temp_path(path_));
    remove_stale_settings_temp(path_);
    EXPECT_TRUE(fs::is_directory(atomic_temp_path(path_)));
}

TEST_F(ConfigFile, AParentThatIsAFileIsAnErrorNamingIt) {
    write(dir_ / "plain", "x");
    // The folder cannot be made because a file has its name, and the error names that file, not
    // the settings path.
    const auto saved = Config{}.save(dir_ / "plain" / "config.toml");
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().context, (dir_ / "plain").string());
}

#ifndef _WIN32
// Runs in a child process that may write at most 4 KiB to any file; exits 0
// when the save was refused.
[[noreturn]] void save_config_with_file_size_limit(const fs::path& path) {
    // By default this signal ends the process. Ignored, it lets the write past the limit fail with
    // an error that save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    Config big;
    // 64 KiB against a limit of 4 KiB: the write starts well and fails on the way.
    big.network.player_description = std::string(65536, 'z');
    // _Exit, not exit: exit would run the forked parent's static
    // destructors here and remove the test installations it still uses.
    std::_Exit(big.save(path).has_value() ? 1 : 0);
}

TEST_F(ConfigFile, AWriteFailingPartWayLeavesTheOldFileWhole) {
    write(path_, "language = \"es\"\n");
    // The limit is set in a child process, since a lowered hard limit cannot be raised again
    // without privilege and would hit the later tests. The child works on the same file, so its
    // effect is checked afterwards from the parent.
    EXPECT_EXIT(save_config_with_file_size_limit(path_), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read(path_), "language = \"es\"\n");
    EXPECT_FALSE(fs::exists(atomic_temp_path(path_)));
}
#endif

}  // namespace
}  // namespace kelbo::game
