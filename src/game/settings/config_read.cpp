// Mapping a settings text onto Config: every key matched by its exact name,
// unknown keys skipped, missing ones left at their defaults, and any value of
// the wrong kind refusing the whole text with a message that says where.

#include <fmt/format.h>

#include <toml++/toml.h>
#include <limits>
#include <span>

#include "formats/text/toml_guard.hpp"
#include "game/settings/config.hpp"

namespace kelbo::game {

namespace {

using Result = std::expected<void, std::string>;

std::string join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string where(const toml::node& node) {
    const toml::source_region& src = node.source();
    if (src.begin.line == 0) return "";
    return fmt::format(" (line {}, column {})", src.begin.line, src.begin.column);
}

// A text from the file as it may appear in a message: quoted, control
// characters escaped, long texts cut.
std::string shown_text(std::string_view text) {
    std::string out = "\"";
    // Counts bytes of the source text, not of the output: a text of 41 bytes shows its first 40
    // and then "...", while an escaped control byte counts as one though it prints as six
    // characters.
    std::size_t shown = 0;
    for (char c : text) {
        if (++shown > 40) {
            out += "...";
            break;
        }
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += fmt::format("\\{}", c);
        else if (u < 0x20 || u == 0x7F)
            out += fmt::format("\\u{:04X}", u);
        else
            out.push_back(c);
    }
    return out + "\"";
}

std::string found(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string:
            return "the string " + shown_text(node.as_string()->get());
        case toml::node_type::integer:
            return fmt::format("the integer {}", node.as_integer()->get());
        case toml::node_type::floating_point:
            return "a float";
        case toml::node_type::boolean:
            return "a boolean";
        case toml::node_type::array:
            return "an array";
        case toml::node_type::table:
            return "a table";
        default:
            return "a date or time";
    }
}

std::unexpected<std::string> expected_error(const toml::node& node, const std::string& path,
                                            std::string_view what) {
    return std::unexpected(
        fmt::format("{}: expected {}, found {}{}", path, what, found(node), where(node)));
}

Result read_bool(const toml::node& node, const std::string& path, bool& out) {
    const auto* v = node.as_boolean();
    if (!v) return expected_error(node, path, "a boolean");
    out = v->get();
    return {};
}

// The accepted range comes from the field's own type, so widening or narrowing a field also
// changes which files are accepted. Nothing is clamped: 65535 is taken for the 16-bit default_port
// and 65536 is refused.
template <class T>
Result read_uint(const toml::node& node, const std::string& path, T& out) {
    constexpr auto max = std::numeric_limits<T>::max();
    const std::string what =
        fmt::format("an unsigned {}-bit integer (0 to {})", std::numeric_limits<T>::digits, max);
    const auto* v = node.as_integer();
    if (!v) return expected_error(node, path, what);
    const std::int64_t value = v->get();
    // The sign is tested before the cast: -1 as an unsigned 64-bit number is 18446744073709551615,
    // which would pass the upper test for a 64-bit field such as ruleset.
    if (value < 0 || static_cast<std::uint64_t>(value) > max)
        return expected_error(node, path, what);
    out = static_cast<T>(value);
    return {};
}

template <class T>
Result read_optional_uint(const toml::node& node, const std::string& path, std::optional<T>& out) {
    // Reads into a plain value first, so a refused number leaves the optional as it was. The file
    // has no spelling for "none"; an absent key is what keeps the optional empty.
    T value{};
    if (auto r = read_uint(node, path, value); !r) return r;
    out = value;
    return {};
}

Result read_text(const toml::node& node, const std::string& path, std::string& out) {
    const auto* v = node.as_string();
    if (!v) return expected_error(node, path, "a string");
    out = v->get();
    return {};
}

Result read_string_list(const toml::node& node, const std::string& path,
                        std::vector<std::string>& out) {
    const auto* array = node.as_array();
    if (!array) return expected_error(node, path, "a sequence of strings");
    // The list is gathered aside and moved over at the end: a bad element leaves the caller's list
    // whole, and a good list replaces it instead of adding to it. The error counts elements from
    // 0, as in "keys.pause[1]".
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < array->size(); ++i) {
        const toml::node& element = *array->get(i);
        const auto* text = element.as_string();
        if (!text) return expected_error(element, fmt::format("{}[{}]", path, i), "a string");
        texts.push_back(text->get());
    }
    out = std::move(texts);
    return {};
}

// An enumeration: a string naming the variant exactly, or a table with one
// key naming it whose value is an empty table or an empty array.
template <class E, std::size_t N>
Result read_enum(const toml::node& node, const std::string& path,
                 const std::array<std::string_view, N>& names, E& out) {
    std::string choices;
    for (std::size_t i = 0; i < N; ++i)
        choices += fmt::format("{}\"{}\"", i == 0 ? "" : i + 1 == N ? " or " : ", ", names[i]);
    const std::string what = "one of " + choices;

    std::string name;
    if (const auto* text = node.as_string()) {
        name = text->get();
    } else if (const auto* table = node.as_table(); table && table->size() == 1) {
        // The iterator holds the pair it hands out: keep it alive.
        const auto first = table->begin();
        const auto& [key, value] = *first;
        // In the table form the value is checked before the name, so mode = { borderless = 1 } is
        // refused for its value at "display.mode.borderless", while mode = { borderless = {} }
        // means the same as the plain string.
        const auto* inner_table = value.as_table();
        const auto* inner_array = value.as_array();
        if (!(inner_table && inner_table->empty()) && !(inner_array && inner_array->empty()))
            return expected_error(value, join(path, key.str()), "an empty table or array");
        name = std::string(key.str());
    } else {
        return expected_error(node, path, what);
    }
    // The comparison is exact, case included. The position in names becomes the enumerator's
    // value, so the name arrays must follow the order of the enumerators: "tritanopia" stands at 3
    // and gives ColorblindMode::Tritanopia.
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) {
            out = static_cast<E>(i);
            return {};
        }
    }
    return std::unexpected(fmt::format("{}: unknown variant {}, expected {}{}", path,
                                       shown_text(name), what, where(node)));
}

// One key of a record and the function that reads its value into the record being built. A row may
// touch more than one member, as the keys row does with read_notes. The size of a table must equal
// its rows: a larger one would leave a row whose read is null.
template <class R>
struct Field {
    std::string_view key;
    Result (*read)(const toml::node&, const std::string&, R&);
};

// A record from a table (keys by name, unknown ones skipped) or from an array
// of its values in field order (missing trailing values keep their defaults).
template <class R, std::size_t N>
Result read_record(const toml::node& node, const std::string& path, std::string_view name,
                   const std::array<Field<R>, N>& fields, R& out) {
    // Starts from a record of defaults, not from out, and moves it over once all the given values
    // have been read. A refused value therefore leaves out untouched, and an absent key gives the
    // default whatever out held before.
    R record{};
    if (const auto* table = node.as_table()) {
        // The loop runs over the fields, not over the file's keys, which is how unknown keys pass
        // unseen. Of two bad values, the one earlier in the field table is reported, whatever
        // their order in the file.
        for (const Field<R>& field : fields)
            if (const toml::node* value = table->get(field.key))
                if (auto r = field.read(*value, join(path, field.key), record); !r) return r;
    } else if (const auto* array = node.as_array()) {
        if (array->size() > N)
            return expected_error(node, path,
                                  fmt::format("{} as a table or at most {} values", name, N));
        // The count test above keeps i inside fields. Errors use the field's name rather than its
        // position, so a bad second value of a display array is reported as "display.width".
        for (std::size_t i = 0; i < array->size(); ++i)
            if (auto r = fields[i].read(*array->get(i), join(path, fields[i].key), record); !r)
                return r;
    } else {
        return expected_error(node, path, name);
    }
    out = std::move(record);
    return {};
}

// The row order of the section tables is part of the file format, because the array form goes by
// position: audio = [80, 60] sets master and music and keeps the defaults of sfx and mute. A row
// inserted before the end would shift the values of existing arrays to other fields.
const std::array<Field<AudioSettings>, 4> AUDIO_FIELDS = {{
    {"master", [](auto& n, auto& p, AudioSettings& r) { return read_uint(n, p, r.master); }},
    {"music", [](auto& n, auto& p, AudioSettings& r) { return read_uint(n, p, r.music); }},
    {"sfx", [](auto& n, auto& p, AudioSettings& r) { return read_uint(n, p, r.sfx); }},
    {"mute", [](auto& n, auto& p, AudioSettings& r) { return read_bool(n, p, r.mute); }},
}};

// In the array form monitor takes the fourth place, and since TOML has no null, an array that
// gives vsync must give a monitor too; the table form can leave it out.
const std::array<Field<Display>, 5> DISPLAY_FIELDS = {{
    {"mode",
     [](auto& n, auto& p, Display& r) { return read_enum(n, p, WINDOW_MODE_NAMES, r.mode); }},
    {"width", [](auto& n, auto& p, Display& r) { return read_uint(n, p, r.width); }},
    {"height", [](auto& n, auto& p, Display& r) { return read_uint(n, p, r.height); }},
    {"monitor", [](auto& n, auto& p, Display& r) { return read_optional_uint(n, p, r.monitor); }},
    {"vsync", [](auto& n, auto& p, Display& r) { return read_bool(n, p, r.vsync); }},
}};

const std::array<Field<Gameplay>, 9> GAMEPLAY_FIELDS = {{
    {"default_speed",
     [](auto& n, auto& p, Gameplay& r) { return read_uint(n, p, r.default_speed); }},
    {"autosave_months",
     [](auto& n, auto& p, Gameplay& r) { return read_uint(n, p, r.autosave_months); }},
    {"autosave_keep",
     [](auto& n, auto& p, Gameplay& r) { return read_uint(n, p, r.autosave_keep); }},
    {"edge_scroll", [](auto& n, auto& p, Gameplay& r) { return read_bool(n, p, r.edge_scroll); }},
    {"pan_speed", [](auto& n, auto& p, Gameplay& r) { return read_uint(n, p, r.pan_speed); }},
    {"invert_drag", [](auto& n, auto& p, Gameplay& r) { return read_bool(n, p, r.invert_drag); }},
    {"invert_zoom", [](auto& n, auto& p, Gameplay& r) { return read_bool(n, p, r.invert_zoom); }},
    {"zoom_speed", [](auto& n, auto& p, Gameplay& r) { return read_uint(n, p, r.zoom_speed); }},
    {"intro_video", [](auto& n, auto& p, Gameplay& r) { return read_bool(n, p, r.intro_video); }},
}};

const std::array<Field<Notices>, 5> NOTICES_FIELDS = {{
    {"scenario", [](auto& n, auto& p, Notices& r) { return read_bool(n, p, r.scenario); }},
    {"finance", [](auto& n, auto& p, Notices& r) { return read_bool(n, p, r.finance); }},
    {"towns", [](auto& n, auto& p, Notices& r) { return read_bool(n, p, r.towns); }},
    {"competitors", [](auto& n, auto& p, Notices& r) { return read_bool(n, p, r.competitors); }},
    {"trains", [](auto& n, auto& p, Notices& r) { return read_bool(n, p, r.trains); }},
}};

const std::array<Field<Network>, 5> NETWORK_FIELDS = {{
    {"default_port", [](auto& n, auto& p, Network& r) { return read_uint(n, p, r.default_port); }},
    {"player_name", [](auto& n, auto& p, Network& r) { return read_text(n, p, r.player_name); }},
    {"player_description",
     [](auto& n, auto& p, Network& r) { return read_text(n, p, r.player_description); }},
    {"player_portrait",
     [](auto& n, auto& p, Network& r) { return read_uint(n, p, r.player_portrait); }},
    {"identity", [](auto& n, auto& p, Network& r) { return read_uint(n, p, r.identity); }},
}};

const std::array<Field<Accessibility>, 3> ACCESSIBILITY_FIELDS = {{
    {"colorblind",
     [](auto& n, auto& p, Accessibility& r) {
         return read_enum(n, p, COLORBLIND_MODE_NAMES, r.colorblind);
     }},
    {"font_scale",
     [](auto& n, auto& p, Accessibility& r) { return read_uint(n, p, r.font_scale); }},
    {"sound_subtitles",
     [](auto& n, auto& p, Accessibility& r) { return read_bool(n, p, r.sound_subtitles); }},
}};

// The keys section: a table of the action lists by their settings keys, or
// an array of the lists in settings-file order. Actions not given keep their
// defaults.
// An action keeps its first bindings up to the most it keeps, and no text
// longer than any binding can be; what is left out is noted.
void bound_bindings(const std::string& path, std::vector<std::string>& texts,
                    std::vector<std::string>& notes) {
    // Too-long texts go first, so they take none of the kept places. With a limit of 16, a list of
    // 20 with 3 too long shrinks to 17, then to 16, and the notes say 3 and 1.
    const std::size_t long_texts = std::erase_if(
        texts, [](const std::string& t) { return t.size() > KEY_BINDING_TEXT_MAX_BYTES; });
    if (long_texts != 0)
        notes.push_back(fmt::format("{}: {} bindings longer than {} bytes were left out", path,
                                    long_texts, KEY_BINDING_TEXT_MAX_BYTES));
    if (texts.size() > KEY_BINDINGS_PER_ACTION_MAX) {
        notes.push_back(fmt::format("{}: {} bindings past the first {} were left out", path,
                                    texts.size() - KEY_BINDINGS_PER_ACTION_MAX,
                                    KEY_BINDINGS_PER_ACTION_MAX));
        texts.resize(KEY_BINDINGS_PER_ACTION_MAX);
    }
}

Result read_keys(const toml::node& node, const std::string& path, Keys& out,
                 std::vector<std::string>& notes) {
    // Like read_record, this works on a copy that starts from the defaults. The notes wait in
    // bounded until the whole section has been read, so a refused section adds neither bindings
    // nor notes.
    Keys keys = default_key_bindings();
    std::vector<std::string> bounded;
    const auto read_action = [&](const toml::node& value, KeyAction action) -> Result {
        const std::string at = join(path, key_action_config_key(action));
        // The given list replaces the action's defaults: an empty array leaves the action without
        // bindings, whereas an absent key keeps the default ones.
        if (auto r = read_string_list(value, at, keys.of(action)); !r) return r;
        bound_bindings(at, keys.of(action), bounded);
        return {};
    };
    if (const auto* table = node.as_table()) {
        for (KeyAction action : KEY_CONFIG_ORDER) {
            if (const toml::node* value = table->get(key_action_config_key(action)))
                if (auto r = read_action(*value, action); !r) return r;
        }
    } else if (const auto* array = node.as_array()) {
        if (array->size() > KEY_ACTION_COUNT)
            return expected_error(
                node, path,
                fmt::format("struct Keys as a table or at most {} values", KEY_ACTION_COUNT));
        // KEY_CONFIG_ORDER turns a position into an action here, so reordering it changes the
        // meaning of files in the array form but not of those in the table form.
        for (std::size_t i = 0; i < array->size(); ++i)
            if (auto r = read_action(*array->get(i), KEY_CONFIG_ORDER[i]); !r) return r;
    } else {
        return expected_error(node, path, "struct Keys");
    }
    out = std::move(keys);
    notes.insert(notes.end(), bounded.begin(), bounded.end());
    return {};
}

// The root of a TOML text is a table, so the array form cannot occur at this level and the row
// order decides just which of several errors is reported. A new member of Config needs a row here
// to be read and a line in to_toml to be written.
const std::array<Field<Config>, 11> CONFIG_FIELDS = {{
    {"game_dir",
     [](auto& n, auto& p, Config& r) -> Result {
         const auto* v = n.as_string();
         if (!v) return expected_error(n, p, "a path string");
         const std::string& text = v->get();
         // The text goes through std::u8string because std::filesystem::path then takes it as
         // UTF-8 on every platform; a plain std::string would be converted by the active code page
         // on Windows.
         r.game_dir = std::filesystem::path(std::u8string(text.begin(), text.end()));
         return {};
     }},
    {"ui_scale", [](auto& n, auto& p, Config& r) { return read_optional_uint(n, p, r.ui_scale); }},
    {"keys", [](auto& n, auto& p, Config& r) { return read_keys(n, p, r.keys, r.read_notes); }},
    {"language",
     [](auto& n, auto& p, Config& r) -> Result {
         std::string text;
         if (auto res = read_text(n, p, text); !res) return res;
         r.language = std::move(text);
         return {};
     }},
    {"audio",
     [](auto& n, auto& p, Config& r) {
         return read_record(n, p, "struct AudioSettings", AUDIO_FIELDS, r.audio);
     }},
    {"display",
     [](auto& n, auto& p, Config& r) {
         return read_record(n, p, "struct Display", DISPLAY_FIELDS, r.display);
     }},
    {"gameplay",
     [](auto& n, auto& p, Config& r) {
         return read_record(n, p, "struct Gameplay", GAMEPLAY_FIELDS, r.gameplay);
     }},
    {"notices",
     [](auto& n, auto& p, Config& r) {
         return read_record(n, p, "struct Notices", NOTICES_FIELDS, r.notices);
     }},
    {"ruleset", [](auto& n, auto& p, Config& r) { return read_uint(n, p, r.ruleset); }},
    {"network",
     [](auto& n, auto& p, Config& r) {
         return read_record(n, p, "struct Network", NETWORK_FIELDS, r.network);
     }},
    {"accessibility",
     [](auto& n, auto& p, Config& r) {
         return read_record(n, p, "struct Accessibility", ACCESSIBILITY_FIELDS, r.accessibility);
     }},
}};

}  // namespace

std::expected<Config, std::string> Config::parse(std::string_view text) {
    // The bounds come before the parser, so a text beyond them is refused without being parsed.
    // Syntax errors follow, then the mapping of the root table; the first of the three steps to
    // fail supplies the message.
    if (auto bounds = formats::toml_check_bounds(text, formats::SETTINGS_TOML_LIMITS); !bounds)
        return std::unexpected(bounds.error().message());
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& err) {
        return std::unexpected(fmt::format("{} (line {}, column {})", err.description(),
                                           err.source().begin.line, err.source().begin.column));
    }
    Config config;
    if (auto r = read_record(root, "", "struct Config", CONFIG_FIELDS, config); !r)
        return std::unexpected(std::move(r.error()));
    return config;
}

}  // namespace kelbo::game
