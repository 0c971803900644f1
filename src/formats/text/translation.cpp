/*
 * Turns the text of a translation file into a Translation. translation_parse checks the bounds,
 * parses the TOML, reads the locale and language from [meta], and then reads the [strings] and
 * [app] tables through read_texts, which converts their keys to numbers. The first failure ends
 * the work and is returned as a TranslationError, so a caller gets either a complete result or
 * none.
 */
#include "formats/text/translation.hpp"

#include <fmt/format.h>

#include <toml++/toml.h>
#include <optional>

#include "formats/text/toml_guard.hpp"

namespace kelbo::formats {

namespace {

// A key as an unsigned 32-bit number: an optional "+", then one or more
// ASCII digits, at most 4294967295.
std::optional<std::uint32_t> numeric_id(std::string_view key) {
    if (!key.empty() && key.front() == '+') key.remove_prefix(1);
    // Tested after the sign is removed, so that a lone "+" is refused as well as an empty key.
    if (key.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit keeps value within 32 bits before the next multiplication, so
        // a key of any length cannot overflow the 64-bit total.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The key in double quotes with quotes, backslashes and control characters
// escaped, so that an odd key is visible in the message.
std::string quoted_key(std::string_view key) {
    std::string out = "\"";
    for (char c : key) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (u < 0x20 || u == 0x7F)
                    out += fmt::format("\\u{{{:x}}}", u);
                else
                    out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

TranslationError bad_key(std::string_view key, std::string_view table) {
    TranslationError e;
    e.kind = TranslationError::Kind::BadKey;
    // The key is kept as it was read; message() does the escaping.
    e.key = std::string(key);
    e.table = std::string(table);
    return e;
}

// Reads one id-keyed table; entries whose value is not a text are skipped.
std::expected<std::map<std::uint32_t, std::string>, TranslationError> read_texts(
    const toml::table& root, std::string_view name) {
    std::map<std::uint32_t, std::string> texts;
    const toml::table* table = root[name].as_table();
    // A table that is absent, or a name that holds something other than a table, gives an empty
    // map and no error.
    if (!table) return texts;
    // The reader keeps keys in byte order, so of "+7", "07" and "7" the last wins.
    for (const auto& [key, node] : *table) {
        const auto id = numeric_id(key.str());
        // The key is tested before the value, so a non-numeric key fails the file even when its
        // value would have been skipped.
        if (!id) return std::unexpected(bad_key(key.str(), name));
        if (const auto* text = node.as_string()) texts[*id] = text->get();
    }
    return texts;
}

}  // namespace

std::string TranslationError::message() const {
    switch (kind) {
        case Kind::Toml:
            return "invalid translation file: " + toml_message;
        case Kind::MissingLocale:
            return "[meta] has no `locale`";
        case Kind::BadKey:
            return fmt::format("key {} in [{}] is not a numeric id", quoted_key(key), table);
    }
    return "invalid translation file";
}

std::expected<Translation, TranslationError> translation_parse(std::string_view text) {
    // The guard must come before toml::parse, which descends recursively and could exhaust the
    // stack on deep input. Its refusal is reported as a Toml error carrying the guard's message.
    if (auto bounds = toml_check_bounds(text); !bounds) {
        TranslationError e;
        e.kind = TranslationError::Kind::Toml;
        e.toml_message = bounds.error().message();
        return std::unexpected(std::move(e));
    }
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& err) {
        TranslationError e;
        e.kind = TranslationError::Kind::Toml;
        e.toml_message = fmt::format("{} (line {}, column {})", err.description(),
                                     err.source().begin.line, err.source().begin.column);
        return std::unexpected(std::move(e));
    }

    const toml::table* meta = root["meta"].as_table();
    // A missing [meta], a missing locale and a locale that is not a string all end as a null
    // pointer here, and so share one error.
    const toml::value<std::string>* locale = meta ? (*meta)["locale"].as_string() : nullptr;
    if (!locale) {
        TranslationError e;
        e.kind = TranslationError::Kind::MissingLocale;
        return std::unexpected(std::move(e));
    }

    Translation t;
    t.locale = locale->get();
    // meta cannot be null at this point, since a locale was found in it. The language is optional
    // and falls back to the locale.
    const auto* language = (*meta)["language"].as_string();
    t.language = language ? language->get() : t.locale;

    // With bad keys in both tables, the one in [strings] is reported, as it is read first.
    auto strings = read_texts(root, "strings");
    if (!strings) return std::unexpected(std::move(strings.error()));
    auto app = read_texts(root, "app");
    if (!app) return std::unexpected(std::move(app.error()));
    t.strings = std::move(*strings);
    t.app = std::move(*app);
    return t;
}

}  // namespace kelbo::formats
