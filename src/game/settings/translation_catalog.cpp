/*
 * Gathers the translations a user can choose from and picks the one that fits a locale. Built-in
 * texts go in first, then the .toml files of the folder in sorted order, and add_translation lets
 * a later text replace an earlier one of the same locale, so files override built-ins. A text that
 * is refused is skipped and the rest still load. The finished list is sorted by locale, which also
 * decides which regional variant pick_translation finds first.
 */
#include "game/settings/translation_catalog.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "formats/text/ascii.hpp"
#include "formats/text/toml_guard.hpp"
#include "game/install/executable_path.hpp"
#include "game/saves/text_file.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/builtin_translations.hpp"
#include "game/settings/diagnostic_text.hpp"

namespace kelbo::game {

namespace fs = std::filesystem;

namespace {

// The language part of a locale ("pt" of "pt-BR"), lower-cased.
std::string language_part(std::string_view locale) {
    // Without a "-" find returns npos, and substr then keeps the whole locale.
    return formats::ascii_lower(locale.substr(0, locale.find('-')));
}

}  // namespace

// A folder named by the variable is returned without checking that it exists; if it cannot be
// opened, the loader finds no files there. The "lang" folder beside the executable is returned
// only when it is a directory.
std::optional<fs::path> translation_dir(const EnvLookup& env) {
    if (auto dir = env("KELBO_LANG_DIR")) {
        const std::string& text = *dir;
        // Going through u8string makes the path read the bytes as UTF-8 instead of the platform's
        // narrow encoding.
        return fs::path(std::u8string(text.begin(), text.end()));
    }
    const auto exe = executable_path();
    if (!exe || !exe->has_parent_path()) return std::nullopt;
    fs::path lang = exe->parent_path() / "lang";
    std::error_code ec;
    if (!fs::is_directory(lang, ec)) return std::nullopt;
    return lang;
}

void add_translation(TranslationCatalog& catalog, std::string_view label, std::string_view text) {
    add_translation(catalog, label, text, std::cerr);
}

TranslationCatalog load_translation_catalog(const std::optional<fs::path>& folder) {
    return load_translation_catalog(folder, std::cerr);
}

void add_translation(TranslationCatalog& catalog, std::string_view label, std::string_view text,
                     std::ostream& diagnostics) {
    // Parsed before anything is removed, so a broken file leaves the earlier entry of its locale
    // in place.
    auto parsed = formats::translation_parse(text);
    if (!parsed) {
        diagnostics << "i18n: skipping " << diagnostic_text(label) << ": "
                    << diagnostic_text(parsed.error().message()) << '\n';
        return;
    }
    // Keeps one entry per locale whatever its ASCII case: a new "pt-br" replaces "pt-BR".
    std::erase_if(catalog.entries, [&](const formats::Translation& t) {
        return formats::equal_ignoring_ascii_case(t.locale, parsed->locale);
    });
    catalog.entries.push_back(std::move(*parsed));
}

TranslationCatalog load_translation_catalog(const std::optional<fs::path>& folder,
                                            std::ostream& diagnostics) {
    TranslationCatalog catalog;
    for (const BuiltinTranslation& builtin : BUILTIN_TRANSLATIONS)
        add_translation(catalog, builtin.label, builtin.text, diagnostics);

    if (folder) {
        std::vector<fs::path> files;
        std::error_code ec;
        // The error code overloads stop the walk at the first error without throwing; files found
        // until then are still loaded.
        for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".toml") files.push_back(it->path());
        // Directory order is unspecified. Sorting makes the same file win on each run when two
        // carry the same locale: the one with the later path.
        std::ranges::sort(files);
        for (const fs::path& file : files) {
            constexpr std::size_t limit = formats::TOML_TEXT_MAX_BYTES;
            auto text = read_text_file(file, limit);
            const auto skip = [&](std::string_view why) {
                diagnostics << "i18n: skipping " << diagnostic_text(path_utf8(file)) << ": "
                            << diagnostic_text(why) << '\n';
            };
            if (!text) {
                // A folder of that name is no file the player meant; a pipe,
                // a device or a file that cannot be read is said like any
                // other file that is refused.
                std::error_code kind_ec;
                if (!fs::is_directory(file, kind_ec)) skip(text.error().message());
                continue;
            }
            if (text->size() > limit) {
                // Refused as the reader would, naming the file's own size.
                formats::TranslationError e;
                e.kind = formats::TranslationError::Kind::Toml;
                e.toml_message =
                    formats::toml_too_large(text_file_length(file, text->size()), limit).message();
                diagnostics << "i18n: skipping " << path_utf8(file) << ": " << e.message() << '\n';
                continue;
            }
            if (!is_valid_utf8(*text)) {
                skip("the file is not UTF-8 text");
                continue;
            }
            add_translation(catalog, path_utf8(file), *text, diagnostics);
        }
    }

    std::ranges::stable_sort(catalog.entries, {}, &formats::Translation::locale);
    return catalog;
}

// Cuts the encoding and modifier before the other tests: "de_DE.UTF-8" becomes "de-DE", and
// "C.UTF-8" becomes "C", which names no language and gives none.
std::optional<std::string> normalize_locale(std::string_view locale) {
    std::string norm(locale.substr(0, locale.find_first_of(".@")));
    if (norm.empty()) return std::nullopt;
    std::ranges::replace(norm, '_', '-');
    if (norm == "C" || norm == "POSIX") return std::nullopt;
    return norm;
}

std::optional<std::string> system_locale(const EnvLookup& env) {
    // The first variable that yields a locale wins. One that is unset, empty, not UTF-8 or "C" is
    // passed over, so LC_ALL=C with LANG=fr_FR.UTF-8 gives "fr-FR".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const auto value = env(name);
        if (!value || value->empty() || !is_valid_utf8(*value)) continue;
        if (auto norm = normalize_locale(*value)) return norm;
    }
    return std::nullopt;
}

// A full match goes before a match on language alone. With only "pt-BR" in the catalogue,
// "pt_PT.UTF-8" becomes "pt-PT", matches no entry in full, and then finds "pt-BR" through "pt".
// The entry's own spelling is returned because Lang::set_language looks it up by exact comparison.
std::string pick_translation(std::string_view requested, const TranslationCatalog& catalog) {
    const std::string norm = normalize_locale(requested).value_or("");
    for (const formats::Translation& t : catalog.entries)
        if (formats::equal_ignoring_ascii_case(t.locale, norm)) return t.locale;
    const std::string lang = language_part(norm);
    for (const formats::Translation& t : catalog.entries)
        if (language_part(t.locale) == lang) return t.locale;
    return "en";
}

}  // namespace kelbo::game
