#pragma once
// Translation files: TOML with a [meta] table naming the locale, a [strings]
// table of classic texts by their number and an [app] table of the
// program's own interface texts by their id.

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace kelbo::formats {

struct Translation {
    std::string locale;
    std::string language;  // the language's own name; the locale when not given
    std::map<std::uint32_t, std::string> strings;
    std::map<std::uint32_t, std::string> app;
    friend bool operator==(const Translation&, const Translation&) = default;
};

struct TranslationError {
    enum class Kind : std::uint8_t { Toml, MissingLocale, BadKey };
    Kind kind = Kind::Toml;
    std::string toml_message;  // Toml: the TOML reader's own message
    std::string key;           // BadKey: the key as written
    std::string table;         // BadKey: "strings" or "app"

    std::string message() const;
    friend bool operator==(const TranslationError&, const TranslationError&) = default;
};

// Parses the whole text of one translation file (UTF-8).
std::expected<Translation, TranslationError> translation_parse(std::string_view text);

}  // namespace kelbo::formats
