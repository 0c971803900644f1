/*
 * Loads the classic text table, applies the chosen translation to it and answers text lookups from
 * the result. Lang keeps the table as read in base and derives merged, app and locale from it and
 * the catalogue each time set_language runs. The lookups read only those derived parts and fall
 * back to the English wording or the caller's default, so a missing table or translation still
 * gives usable text. Formatted texts are translated first and have their placeholders filled
 * afterwards.
 */
#include "game/settings/lang.hpp"

#include <iostream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "game/saves/text_file.hpp"
#include "game/settings/app_strings.hpp"
#include "game/settings/diagnostic_text.hpp"

namespace kelbo::game {

namespace {

// The classic text table is small; anything beyond this is not default2.lng.
constexpr std::size_t MAX_LNG_BYTES = 16u << 20;

// A template because the arguments arrive as a span of strings or as an initializer list of views;
// it needs only size() and begin(). The pattern "%1 of %12" with the single argument "3" gives "3
// of 32".
template <class Args>
std::string fill(std::string_view pattern, const Args& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // The length test keeps a "%" at the very end from reading past the pattern; that one,
        // "%0" and the first sign of "%%" are copied as they stand.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '0');
            // Arguments are numbered from 1, hence n - 1. The inserted text is not scanned again,
            // so a "%1" inside an argument stays as it is.
            if (n <= args.size()) out += *(args.begin() + static_cast<std::ptrdiff_t>(n - 1));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

Lang Lang::create(std::optional<formats::LngTable> base, TranslationCatalog catalog,
                  std::string_view locale, std::ostream& diagnostics) {
    Lang lang;
    // The catalogue and the base table must be in place before set_language, which reads both.
    lang.catalog = std::move(catalog);
    lang.base = std::move(base);
    lang.set_language(locale, diagnostics);
    return lang;
}

Lang Lang::create(std::optional<formats::LngTable> base, TranslationCatalog catalog,
                  std::string_view locale) {
    return create(std::move(base), std::move(catalog), locale, std::cerr);
}

void Lang::set_language(std::string_view requested) {
    set_language(requested, std::cerr);
}

void Lang::set_language(std::string_view requested, std::ostream& diagnostics) {
    const std::string chosen = pick_translation(requested, catalog);
    const formats::Translation* entry = nullptr;
    // An exact comparison is enough, since pick_translation returns an entry's own spelling. When
    // it returns "en" and no entry has that locale, entry stays null and the texts remain English.
    for (const formats::Translation& t : catalog.entries) {
        if (t.locale == chosen) {
            entry = &t;
            break;
        }
    }
    // Starts from the untouched base, not from merged; otherwise texts of the previous language
    // would remain wherever the new one has gaps.
    std::optional<formats::LngTable> new_merged = base;
    app.clear();
    if (entry) {
        if (new_merged) {
            const std::vector<std::uint32_t> missing = new_merged->apply_translation(*entry);
            if (!missing.empty()) {
                // Names at most five ids: with 12 missing, the message counts 12 and lists the
                // first 5.
                const std::span<const std::uint32_t> first(
                    missing.data(), std::min<std::size_t>(missing.size(), 5));
                diagnostics << fmt::format(
                    "i18n: {}: {} of {} ids are not translated and stay English (first: [{}])\n",
                    diagnostic_text(entry->locale), missing.size(), base->texts.size(),
                    fmt::join(first, ", "));
            }
        }
        // The program's own texts do not depend on the classic table, so they are taken over and
        // checked even when base is empty.
        app = entry->app;
        std::size_t missing_app = 0;
        for (std::uint32_t id = APP_STRING_FIRST_ID; id < APP_STRING_FIRST_ID + APP_STRING_COUNT;
             ++id)
            missing_app += app.contains(id) ? 0 : 1;
        if (missing_app != 0)
            diagnostics << fmt::format(
                "i18n: {}: {} of {} [app] strings are not translated and stay English\n",
                diagnostic_text(entry->locale), missing_app, APP_STRING_COUNT);
    }
    merged = std::move(new_merged);
    locale = chosen;
}

Lang load_default_lng(const std::filesystem::path& game_dir, TranslationCatalog catalog,
                      std::string_view locale) {
    return load_default_lng(game_dir, std::move(catalog), locale, std::cerr);
}

Lang load_default_lng(const std::filesystem::path& game_dir, TranslationCatalog catalog,
                      std::string_view locale, std::ostream& diagnostics) {
    std::optional<formats::LngTable> base;
    // The limit is 16 << 20, or 16,777,216 bytes. A larger file counts as no table, just like one
    // that cannot be read or parsed, and the lookups then use their fallbacks.
    if (auto bytes = read_text_file(game_dir / "default2.lng", MAX_LNG_BYTES);
        bytes && bytes->size() <= MAX_LNG_BYTES) {
        auto table = formats::LngTable::parse(
            formats::ByteView(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
        if (table) base = std::move(*table);
    }
    return Lang::create(std::move(base), std::move(catalog), locale, diagnostics);
}

// The English wording is itself the key: its index added to APP_STRING_FIRST_ID gives the id
// looked up in app. A wording that app_string_index does not find comes back unchanged, so a
// caller's text must match the listed one.
std::string tr(const Lang& lang, std::string_view english) {
    if (const auto index = app_string_index(english)) {
        const auto it = lang.app.find(APP_STRING_FIRST_ID + static_cast<std::uint32_t>(*index));
        if (it != lang.app.end()) return it->second;
    }
    return std::string(english);
}

std::string fill_placeholders(std::string_view pattern, std::span<const std::string> args) {
    return fill(pattern, args);
}

std::string fill_placeholders(std::string_view pattern,
                              std::initializer_list<std::string_view> args) {
    return fill(pattern, args);
}

// The lookup needs the pattern with its placeholders still in it, and a translation may put %2
// before %1.
std::string tr_fmt(const Lang& lang, std::string_view english, std::span<const std::string> args) {
    return fill_placeholders(tr(lang, english), args);
}

std::string tr_fmt(const Lang& lang, std::string_view english,
                   std::initializer_list<std::string_view> args) {
    return fill_placeholders(tr(lang, english), args);
}

std::string tr_fmt_numbers(const Lang& lang, std::string_view english, std::uint64_t first,
                           std::uint64_t second) {
    // The temporary number strings live until the end of the full expression, so the views of them
    // stay valid while the pattern is filled.
    return fill_placeholders(tr(lang, english), {std::to_string(first), std::to_string(second)});
}

// Just two forms exist: 0, 2 and -1 all take `many`, and only 1 takes `one`.
std::string tr_count(const Lang& lang, std::int64_t count, std::string_view one,
                     std::string_view many) {
    return fill_placeholders(tr(lang, count == 1 ? one : many), {std::to_string(count)});
}

std::string lng_text(const Lang& lang, std::uint32_t number, std::string_view fallback) {
    if (lang.merged)
        if (auto text = lang.merged->get(number)) return std::string(*text);
    return std::string(fallback);
}

// The empty table is static so that a reference to it stays valid. Otherwise the reference is to
// the table inside lang: it must not outlive lang, and set_language changes what it refers to.
const formats::LngTable& persona_texts(const Lang& lang) {
    static const formats::LngTable none;
    return lang.merged ? *lang.merged : none;
}

std::string lng_section_text(const Lang& lang, std::string_view section, std::uint32_t index,
                             std::string_view fallback) {
    if (lang.merged)
        if (auto text = lang.merged->section_get(section, index)) return std::string(*text);
    return std::string(fallback);
}

// English needs no entry because it is built in; skipping the entry "en" keeps it from being
// listed twice.
std::vector<std::pair<std::string, std::string>> language_list(const Lang& lang) {
    std::vector<std::pair<std::string, std::string>> list{{"en", "English"}};
    for (const formats::Translation& t : lang.catalog.entries)
        if (t.locale != "en") list.emplace_back(t.locale, t.language);
    return list;
}

}  // namespace kelbo::game
