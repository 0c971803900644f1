// Reads a translation folder from outside: the input laid out as files (see
// folder_text.hpp) is the folder the catalogue scans. Whatever the files
// hold, the catalogue lists each locale once (ASCII case aside) in byte
// order, keeps every built-in locale unless a file of that locale took its
// place, reports each refused file on one diagnostic line, picks only a
// locale it has (or "en"), and reads the same folder the same way twice.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "folder_text.hpp"
#include "formats/text/translation.hpp"
#include "game/settings/builtin_translations.hpp"
#include "game/settings/translation_catalog.hpp"

namespace {

using namespace kelbo::game;

std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool has_locale(const TranslationCatalog& catalog, std::string_view locale) {
    return std::ranges::any_of(catalog.entries, [&](const kelbo::formats::Translation& t) {
        return folded(t.locale) == folded(locale);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const kelbo::fuzz::ScratchFolder folder("translation");
    if (kelbo::fuzz::write_folder_from_bytes(folder.path(), text) == 0) return 0;

    std::ostringstream diagnostics;
    const TranslationCatalog catalog = load_translation_catalog(folder.path(), diagnostics);
    const auto& entries = catalog.entries;
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (entries[i - 1].locale > entries[i].locale) std::abort();
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size(); ++j)
            if (folded(entries[i].locale) == folded(entries[j].locale)) std::abort();
    for (const BuiltinTranslation& builtin : BUILTIN_TRANSLATIONS) {
        const auto parsed = kelbo::formats::translation_parse(builtin.text);
        if (!parsed || !has_locale(catalog, parsed->locale)) std::abort();
    }

    std::istringstream lines(diagnostics.str());
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("i18n: skipping ")) std::abort();

    for (const auto& t : entries) {
        const std::string picked = pick_translation(t.locale, catalog);
        if (picked != "en" && !has_locale(catalog, picked)) std::abort();
    }

    std::ostringstream again_diagnostics;
    const TranslationCatalog again = load_translation_catalog(folder.path(), again_diagnostics);
    if (again.entries != entries || again_diagnostics.str() != diagnostics.str()) std::abort();
    return 0;
}
