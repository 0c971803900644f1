#pragma once
// The available translations: the built-in ones and every *.toml file of the
// translation folder, one per locale, and the choice of one for a requested
// locale. Translation files are data only: their texts are shown, or filled
// in at %1 to %9; they are never used as paths, format strings or code.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text/translation.hpp"
#include "game/install/environment.hpp"

namespace kelbo::game {

// The translations sorted by locale (byte order), each locale once without
// regard to ASCII letter case.
struct TranslationCatalog {
    std::vector<formats::Translation> entries;
};

// KELBO_LANG_DIR when set (taken as is), else the folder "lang" beside the
// executable when it exists, else none.
std::optional<std::filesystem::path> translation_dir(const EnvLookup& env = process_env);

// The built-in translations, then the folder's *.toml files in path order; a
// text that does not parse is reported on one line of `diagnostics` (control
// characters of its name and of the reason escaped) and skipped, a file that
// cannot be read or is not UTF-8 is skipped silently.
// Without a stream for the diagnostics they go to standard error.
TranslationCatalog load_translation_catalog(const std::optional<std::filesystem::path>& folder,
                                            std::ostream& diagnostics);
TranslationCatalog load_translation_catalog(const std::optional<std::filesystem::path>& folder);

// Parses the text and adds it, replacing an entry of the same locale.
void add_translation(TranslationCatalog& catalog, std::string_view label, std::string_view text,
                     std::ostream& diagnostics);
void add_translation(TranslationCatalog& catalog, std::string_view label, std::string_view text);

// de_DE.UTF-8 gives de-DE; C, POSIX and empty give none.
std::optional<std::string> normalize_locale(std::string_view locale);

// The first usable locale of LC_ALL, LC_MESSAGES and LANG.
std::optional<std::string> system_locale(const EnvLookup& env = process_env);

// The catalogue locale for a request: an entry of the same locale, else of
// the same language part, else "en".
std::string pick_translation(std::string_view requested, const TranslationCatalog& catalog);

}  // namespace kelbo::game
