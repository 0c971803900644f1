#pragma once
// The language state of the running program and every text lookup: the
// program's own interface texts by their English wording, the classic texts
// by number or by section, and the numbered placeholders %1 to %9.
// Diagnostics are single lines beginning "i18n: ".

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/text/lng.hpp"
#include "game/settings/translation_catalog.hpp"

namespace kelbo::game {

struct Lang {
    TranslationCatalog catalog;                // fixed after construction
    std::string locale = "en";                 // the active entry's locale, or "en"
    std::optional<formats::LngTable> base;     // default2.lng as read
    std::optional<formats::LngTable> merged;   // base with the active translation applied
    std::map<std::uint32_t, std::string> app;  // the active translation's [app]

    // English first, then the requested locale made active. Without a
    // stream for the diagnostics they go to standard error.
    static Lang create(std::optional<formats::LngTable> base, TranslationCatalog catalog,
                       std::string_view locale, std::ostream& diagnostics);
    static Lang create(std::optional<formats::LngTable> base, TranslationCatalog catalog,
                       std::string_view locale);

    // Makes the translation that `pick_translation` chooses active; reports
    // what it lacks on `diagnostics` (standard error without one).
    void set_language(std::string_view locale, std::ostream& diagnostics);
    void set_language(std::string_view locale);
};

// Reads default2.lng of the game folder (no table and no message when it
// cannot be read or parsed), then as Lang::create.
Lang load_default_lng(const std::filesystem::path& game_dir, TranslationCatalog catalog,
                      std::string_view locale, std::ostream& diagnostics);
Lang load_default_lng(const std::filesystem::path& game_dir, TranslationCatalog catalog,
                      std::string_view locale);

// The active translation of an interface text, or the text itself.
std::string tr(const Lang& lang, std::string_view english);

// %1 to %9 replaced by the arguments (nothing for a missing one); any other
// "%" is copied. One digit only: "%10" is argument 1 then "0".
std::string fill_placeholders(std::string_view pattern, std::span<const std::string> args);
std::string fill_placeholders(std::string_view pattern,
                              std::initializer_list<std::string_view> args);

std::string tr_fmt(const Lang& lang, std::string_view english, std::span<const std::string> args);
std::string tr_fmt(const Lang& lang, std::string_view english,
                   std::initializer_list<std::string_view> args);

// %1 and %2 of the translated text filled with the numbers in decimal.
std::string tr_fmt_numbers(const Lang& lang, std::string_view english, std::uint64_t first,
                           std::uint64_t second);

// A count in words: the translated `one` (say "%1 event") filled with the
// count when it is exactly 1, else the translated `many` ("%1 events").
std::string tr_count(const Lang& lang, std::int64_t count, std::string_view one,
                     std::string_view many);

// A classic text by number from the merged table, else the default.
std::string lng_text(const Lang& lang, std::uint32_t number, std::string_view fallback);

// The merged table of classic texts the persona names come from; an empty
// table when the classic texts are not loaded, so every name is missing alike.
const formats::LngTable& persona_texts(const Lang& lang);

// A classic text by section and index from the merged table, else the default.
std::string lng_section_text(const Lang& lang, std::string_view section, std::uint32_t index,
                             std::string_view fallback);

// ("en", "English"), then every catalogue entry but one of locale "en".
std::vector<std::pair<std::string, std::string>> language_list(const Lang& lang);

}  // namespace kelbo::game
