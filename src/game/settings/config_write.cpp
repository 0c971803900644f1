// Writing Config as TOML in one fixed layout: the plain top-level values
// first (TOML puts them before any table), then one table per section under
// its header, arrays one element to a line. Every key is written, defaults
// too; only absent optional values are left out.

#include <fmt/format.h>

#include <limits>

#include "game/saves/text_file.hpp"
#include "game/saves/toml_text.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/config.hpp"

namespace kelbo::game {

namespace {

// Puts the key and the reason into one cause, so that message() gives, for example, "config
// serialises: ruleset: a TOML integer holds at most 9223372036854775807".
ConfigError unserialisable(std::string_view key, std::string_view why) {
    return ConfigError{"config serialises", {fmt::format("{}: {}", key, why)}};
}

// Gathers the output in text and the first failure in error. Calls after a failure still append,
// so error must be looked at before text is used; to_toml does so once at its end. Which table a
// key belongs to follows from call order alone: it goes under the last header written.
class Writer {
  public:
    std::string text;
    std::optional<ConfigError> error;

    void header(std::string_view table) {
        if (!text.empty()) text += '\n';
        text += fmt::format("[{}]\n", table);
    }
    void boolean(std::string_view key, bool value) {
        text += fmt::format("{} = {}\n", key, value ? "true" : "false");
    }
    void integer(std::string_view key, std::uint64_t value) {
        // TOML integers are signed 64-bit numbers, so 2^63 - 1 is written and 2^63 fails.
        // read_uint meets the same ceiling, because it takes its value from a std::int64_t.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            fail(key, "a TOML integer holds at most 9223372036854775807");
        text += fmt::format("{} = {}\n", key, value);
    }
    void string(std::string_view key, std::string_view value) {
        text += fmt::format("{} = {}\n", key, quote(key, value));
    }
    void strings(std::string_view key, const std::vector<std::string>& values) {
        // An action without bindings is written as [] and not left out: read_keys gives an absent
        // action its default bindings, so a missing key would bring back the ones that had been
        // cleared.
        if (values.empty()) {
            text += fmt::format("{} = []\n", key);
            return;
        }
        text += fmt::format("{} = [\n", key);
        for (const std::string& v : values)
            text += fmt::format("    {},\n", quote(key, v));
        text += "]\n";
    }

  private:
    void fail(std::string_view key, std::string_view why) {
        if (!error) error = unserialisable(key, why);
    }

    // A TOML basic string; text that is not UTF-8 cannot be written.
    std::string quote(std::string_view key, std::string_view value) {
        if (!is_valid_utf8(value)) fail(key, "the text is not valid UTF-8");
        return toml_basic_string(value);
    }
};

}  // namespace

std::expected<std::string, ConfigError> Config::to_toml() const {
    Writer w;
    if (game_dir) {
        // Returns at once instead of noting the failure in the writer, since without a UTF-8 form
        // there is no text to pass on.
        if (auto text = path_utf8_exact(*game_dir))
            w.string("game_dir", *text);
        else
            return std::unexpected(unserialisable("game_dir", "the path has no UTF-8 form"));
    }
    if (ui_scale) w.integer("ui_scale", *ui_scale);
    if (language) w.string("language", *language);
    w.integer("ruleset", ruleset);

    w.header("keys");
    for (KeyAction action : KEY_CONFIG_ORDER)
        w.strings(key_action_config_key(action), keys.of(action));

    w.header("audio");
    w.integer("master", audio.master);
    w.integer("music", audio.music);
    w.integer("sfx", audio.sfx);
    w.boolean("mute", audio.mute);

    w.header("display");
    // The name comes from the same array in which read_enum looks it up, so the two directions
    // agree as long as the enumerators run from 0 without gaps in the array's order.
    w.string("mode", WINDOW_MODE_NAMES[static_cast<std::size_t>(display.mode)]);
    w.integer("width", display.width);
    w.integer("height", display.height);
    // Left out when unset, because absence is how the reader gets an empty optional.
    if (display.monitor) w.integer("monitor", *display.monitor);
    w.boolean("vsync", display.vsync);

    w.header("gameplay");
    w.integer("default_speed", gameplay.default_speed);
    w.integer("autosave_months", gameplay.autosave_months);
    w.integer("autosave_keep", gameplay.autosave_keep);
    w.boolean("edge_scroll", gameplay.edge_scroll);
    w.integer("pan_speed", gameplay.pan_speed);
    w.boolean("invert_drag", gameplay.invert_drag);
    w.boolean("invert_zoom", gameplay.invert_zoom);
    w.integer("zoom_speed", gameplay.zoom_speed);
    w.boolean("intro_video", gameplay.intro_video);

    w.header("notices");
    w.boolean("scenario", notices.scenario);
    w.boolean("finance", notices.finance);
    w.boolean("towns", notices.towns);
    w.boolean("competitors", notices.competitors);
    w.boolean("trains", notices.trains);

    w.header("network");
    w.integer("default_port", network.default_port);
    w.string("player_name", network.player_name);
    w.string("player_description", network.player_description);
    w.integer("player_portrait", network.player_portrait);
    w.integer("identity", network.identity);

    w.header("accessibility");
    w.string("colorblind",
             COLORBLIND_MODE_NAMES[static_cast<std::size_t>(accessibility.colorblind)]);
    w.integer("font_scale", accessibility.font_scale);
    w.boolean("sound_subtitles", accessibility.sound_subtitles);

    if (w.error) return std::unexpected(std::move(*w.error));
    // The explicit move is needed: w.text is a member, which a plain return would copy.
    return std::move(w.text);
}

}  // namespace kelbo::game
