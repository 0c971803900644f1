#pragma once
// The player's settings: one record kept as config.toml. Reading is lenient
// about what is missing (every key has a default) and strict about what is
// there (a wrong type, an out-of-range number or an unknown name refuses the
// whole file); writing regenerates the whole file in a fixed layout.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio.hpp"
#include "game/settings/keys.hpp"
#include "sim/saves/ruleset.hpp"

namespace kelbo::game {

enum class WindowMode : std::uint8_t { Windowed, Borderless };
enum class ColorblindMode : std::uint8_t { Off, Protanopia, Deuteranopia, Tritanopia };

// The names the settings file writes the enumerations as, by value.
inline constexpr std::array<std::string_view, 2> WINDOW_MODE_NAMES = {"windowed", "borderless"};
inline constexpr std::array<std::string_view, 4> COLORBLIND_MODE_NAMES = {
    "off", "protanopia", "deuteranopia", "tritanopia"};

// The [audio] section is the sound engine's own settings record.
using AudioSettings = audio::AudioSettings;

struct Display {
    WindowMode mode = WindowMode::Windowed;
    std::uint32_t width = 1280;
    std::uint32_t height = 800;
    std::optional<std::uint64_t> monitor;  // position in the shell's monitor list; none: current
    bool vsync = true;
    friend bool operator==(const Display&, const Display&) = default;
};

struct Gameplay {
    std::uint8_t default_speed = 0;     // 0 keeps the speed stored in the save
    std::uint32_t autosave_months = 3;  // 0: no autosave
    std::uint32_t autosave_keep = 5;
    bool edge_scroll = false;
    std::uint32_t pan_speed = 100;
    bool invert_drag = false;
    bool invert_zoom = false;
    std::uint32_t zoom_speed = 100;
    bool intro_video = true;
    friend bool operator==(const Gameplay&, const Gameplay&) = default;
};

// Which categories of in-game notices show a message line or pop-up.
struct Notices {
    bool scenario = true;
    bool finance = true;
    bool towns = true;
    bool competitors = true;
    bool trains = true;
    friend bool operator==(const Notices&, const Notices&) = default;
};

struct Network {
    std::uint16_t default_port = 7777;
    std::string player_name = "Player";
    std::string player_description = "Zembrook";
    std::uint16_t player_portrait = 0;
    std::uint32_t identity = 1;
    friend bool operator==(const Network&, const Network&) = default;
};

struct Accessibility {
    ColorblindMode colorblind = ColorblindMode::Off;
    std::uint32_t font_scale = 100;
    bool sound_subtitles = false;
    friend bool operator==(const Accessibility&, const Accessibility&) = default;
};

// One optional correction of the classic rules, bit `bit` of the ruleset.
using GameplayFix = sim::GameplayFix;

// The fixes in bit order, as the options window lists them: the
// simulation's own table.
struct GameplayFixes {
    static constexpr const std::array<GameplayFix, sim::FIX_COUNT>& rows = sim::GAMEPLAY_FIXES;
    static constexpr std::uint64_t ALL = 0x7fff;

    // The fix bits a new game gets from the settings: a value with any bit
    // beyond the known fixes selects none.
    static constexpr std::uint64_t for_new_game(std::uint64_t ruleset) {
        return ruleset <= ALL ? ruleset : 0;
    }
};

// A failed load or save: the file or folder concerned, then the causes
// beneath it, outermost first.
struct ConfigError {
    std::string context;
    std::vector<std::string> causes;

    // The context and the causes joined by ": ".
    std::string message() const;
    friend bool operator==(const ConfigError&, const ConfigError&) = default;
};

// The first cause of a refused settings text.
inline constexpr std::string_view INVALID_CONFIG = "invalid config.toml";

struct Config {
    // Defined in the source: a file that copies, moves or drops one calls
    // them instead of compiling them again.
    Config();
    Config(const Config&);
    Config(Config&&) noexcept;
    Config& operator=(const Config&);
    Config& operator=(Config&&) noexcept;
    ~Config();

    std::optional<std::filesystem::path> game_dir;
    std::optional<std::uint32_t> ui_scale;  // per cent; none: from the monitor
    Keys keys = default_key_bindings();
    std::optional<std::string> language;  // a locale; none: the system's
    AudioSettings audio;
    Display display;
    Gameplay gameplay;
    Notices notices;
    std::uint64_t ruleset = 0;  // GameplayFixes bits
    Network network;
    Accessibility accessibility;
    // What the read of a settings text left out to keep within the bounds
    // of what is kept, one line each ("keys.pause: 74788 bindings past the
    // first 16 were left out"), for the start to tell the player. Never
    // written.
    std::vector<std::string> read_notes;

    // Maps a settings text onto a Config; the error is the reader's message
    // (key path, line, column and what was expected there).
    static std::expected<Config, std::string> parse(std::string_view text);

    // Reads config.toml; a missing file gives the defaults. A text the reader
    // refuses is the error path / "invalid config.toml" / reader's message.
    static std::expected<Config, ConfigError> load(const std::filesystem::path& path);

    // The whole file in the fixed layout; fails only for values TOML cannot
    // hold (text that is not UTF-8, an integer beyond 2^63 - 1).
    std::expected<std::string, ConfigError> to_toml() const;

    // Writes the file through a temporary file and a rename, creating the
    // missing folders of a path that has any. A present file that does not
    // read as settings is first kept beside it as "<name>.damaged" (".1",
    // ".2" ... appended when that is taken).
    std::expected<void, ConfigError> save(const std::filesystem::path& path) const;

    friend bool operator==(const Config&, const Config&) = default;
};

// Where `Config::save` would keep the present file at `path` before replacing
// it: the first free "<name>.damaged" name when the file does not read as
// settings; none when it reads, is missing, cannot be read at all, or every
// name is taken.
std::optional<std::filesystem::path> damaged_settings_copy(const std::filesystem::path& path);

// Removes the temporary file that a save of the settings at `path` left when
// it was killed before its rename (a regular file only: a folder or a link
// of that name is not the save's). The program calls it at its start.
void remove_stale_settings_temp(const std::filesystem::path& path);

}  // namespace kelbo::game
