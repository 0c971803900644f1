/*
 * Checks how the translation catalog is put together and how a language is chosen from it. The
 * built-in translations come first, then the TOML files of a folder replace or extend them by
 * locale, and a file that cannot be used is reported and skipped. The choice runs from the
 * environment through a normalized locale to a catalog entry, with English when nothing fits.
 * Environment lookups are passed in as a function, so the tests do not touch the real variables.
 */
#include "game/settings/translation_catalog.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "formats/text/toml_guard.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Keeps the catalog's order, so comparing the result checks the sorting as well as the content.
Strings locales(const TranslationCatalog& c) {
    Strings out;
    for (const auto& t : c.entries)
        out.push_back(t.locale);
    return out;
}

EnvLookup env_of(std::map<std::string, std::string> vars) {
    // The closure owns the map, so the lookup stays valid after env_of returns.
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        const auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(TranslationCatalog, BuiltInTranslationsAloneWithoutAFolder) {
    std::ostringstream diag;
    const TranslationCatalog c = load_translation_catalog(std::nullopt, diag);
    EXPECT_EQ(locales(c), (Strings{"de", "es", "pt-BR", "ru", "zh-CN"}));
    EXPECT_EQ(diag.str(), "");  // every built-in text parses
    EXPECT_EQ(c.entries[2].language, "Português (Brasil)");
    EXPECT_EQ(c.entries[4].language, "简体中文");
    // The first interface text has id 100000, which is "Menu" in English.
    EXPECT_EQ(c.entries[0].app.at(100000), "Menü");
}

class TranslationFolder : public ::testing::Test {
  protected:
    void write(std::string_view name, std::string_view text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    support::TempDir temp_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    fs::path dir_ = temp_.path();
};

// Each file stands for one case. The suffix must be exactly ".toml", so "it.TOML" and
// "nl.toml.bak" are passed over without a message. A replacing entry brings its own spelling of
// the locale.
TEST_F(TranslationFolder, FilesReplaceByLocaleIgnoringCaseAndSkipWhatTheyCannot) {
    write("de.toml", "[meta]\nlocale = \"DE\"\nlanguage = \"Deutsch (Datei)\"\n");
    write("fr.toml", "[meta]\nlocale = \"fr\"\n[app]\n100000 = \"Menu FR\"\n");
    write("fr2.toml", "[meta]\nlocale = \"FR\"\n");  // later in path order: wins
    write("it.TOML", "[meta]\nlocale = \"it\"\n");
    write("nl.toml.bak", "[meta]\nlocale = \"nl\"\n");
    write("pl.toml", "[meta]\nlocale = \"pl\"\nlanguage = \"Polski \xFF\"\n");  // not UTF-8
    write("ru.toml", "[meta\nlocale = \"ru\"\n");  // broken: the built-in Russian stays
    fs::create_directory(dir_ / "sv.toml");
    ASSERT_EQ(::mkfifo((dir_ / "uk.toml").c_str(), 0600), 0);  // would block the open

    std::ostringstream diag;
    const TranslationCatalog c = load_translation_catalog(dir_, diag);
    // The order is by bytes, capitals first, which puts "FR" before "es"; a lower-case "fr" would
    // come after it.
    EXPECT_EQ(locales(c), (Strings{"DE", "FR", "es", "pt-BR", "ru", "zh-CN"}));
    EXPECT_EQ(c.entries[0].language, "Deutsch (Datei)");
    EXPECT_EQ(c.entries[4].app.at(100000), "Меню");
    // Every file skipped is said, in path order; the folder is no file.
    const auto line = [&](std::string_view name) {
        return "i18n: skipping " + (dir_ / name).string() + ": ";
    };
    const std::string lines = diag.str();
    // The three are pl, ru and uk.
    EXPECT_EQ(std::ranges::count(lines, '\n'), 3) << lines;
    const std::size_t pl = lines.find(line("pl.toml") + "the file is not UTF-8 text\n");
    const std::size_t ru = lines.find(line("ru.toml") + "invalid translation file: ");
    const std::size_t uk = lines.find(line("uk.toml"));
    EXPECT_EQ(pl, 0u) << lines;
    EXPECT_NE(ru, std::string::npos) << lines;
    EXPECT_NE(uk, std::string::npos) << lines;
    EXPECT_LT(ru, uk) << lines;
    EXPECT_EQ(lines.find("sv.toml"), std::string::npos) << lines;
}

// The reader's reason can quote the file's own text, and a file's name can
// hold any byte but "/": both reach the report escaped, one line per file.
TEST_F(TranslationFolder, ARefusedFileIsReportedOnOneLineWithoutItsControlCharacters) {
    // The value is a bare t followed by a line break, and the parser's message quotes both. The
    // file name holds an escape character.
    write("a\x1b[31m.toml", "[meta]\nlocale =t\n\n");
    std::ostringstream diag;
    load_translation_catalog(dir_, diag);
    const std::string lines = diag.str();
    EXPECT_EQ(std::ranges::count(lines, '\n'), 1) << lines;
    EXPECT_TRUE(lines.ends_with('\n'));
    // The final line break is left out of the check. The cast is needed because char may be
    // signed, and bytes from 0x80 up would then be negative and count as below 0x20.
    EXPECT_TRUE(std::ranges::none_of(lines.substr(0, lines.size() - 1), [](char c) {
        return static_cast<unsigned char>(c) < 0x20;
    })) << lines;
    EXPECT_NE(lines.find("a\\x1b[31m.toml: invalid translation file: "), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("saw 't\\n'"), std::string::npos) << lines;
}

// Translation files keep the larger bound of texts; one past it is refused
// by its own size.
TEST_F(TranslationFolder, FilesPastTheBoundAreSkippedNamingTheirOwnSize) {
    const std::string head = "[meta]\nlocale = \"fr\"\n#";
    const std::size_t bound = formats::TOML_TEXT_MAX_BYTES;
    // The head, the filling and the closing line break add up to exactly the bound, which is still
    // accepted.
    write("a.toml", head + std::string(bound - head.size() - 1, 'x') + "\n");
    write("b.toml", "[meta]\nlocale = \"it\"\n#" + std::string(10u << 20, 'x'));
    std::ostringstream diag;
    const TranslationCatalog c = load_translation_catalog(dir_, diag);
    EXPECT_EQ(locales(c), (Strings{"de", "es", "fr", "pt-BR", "ru", "zh-CN"}));
    // The 22 bytes are the text of b.toml up to and including the #, before its 10 MiB of filling.
    EXPECT_EQ(diag.str(), fmt::format("i18n: skipping {}: invalid translation file: the file has "
                                      "{} bytes, more than the {} a settings or text file may "
                                      "have\n",
                                      (dir_ / "b.toml").string(), 22 + (10u << 20), bound));
}

// A missing folder gives the five built-in translations, just as no folder does.
TEST_F(TranslationFolder, AnUnreadableFolderAddsNothingAndSaysNothing) {
    std::ostringstream diag;
    const TranslationCatalog c = load_translation_catalog(dir_ / "missing", diag);
    EXPECT_EQ(c.entries.size(), 5u);
    EXPECT_EQ(diag.str(), "");
}

TEST(TranslationCatalog, TranslationDirComesFromTheEnvironmentAsIs) {
    // The variable's value is used without checking that the folder exists.
    EXPECT_EQ(translation_dir(env_of({{"KELBO_LANG_DIR", "/no/such dir"}})),
              fs::path("/no/such dir"));
    // Unset: the folder lang beside the executable, only when it exists.
    const auto beside = translation_dir(env_of({}));
    // Whether such a folder exists depends on where the test runs, so both outcomes are accepted.
    if (beside) {
        EXPECT_TRUE(fs::is_directory(*beside));
    }
}

// The text is cut at the first "." or "@" and underscores become hyphens; the case is kept. If
// "C", "POSIX" or nothing remains, there is no locale: "C.UTF-8" is cut to "C".
TEST(LocaleChoice, Normalize) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"de_DE.UTF-8", "de-DE"},  {"sr_RS@latin", "sr-RS"},
        {"pt_BR", "pt-BR"},        {"zh-CN", "zh-CN"},
        {"C", std::nullopt},       {"POSIX", std::nullopt},
        {"C.UTF-8", std::nullopt}, {".UTF-8", std::nullopt},
        {"", std::nullopt},        {"En", "En"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalize_locale(in), out) << in;
}

// The variables are tried in the order LC_ALL, LC_MESSAGES, LANG. A value that is empty, not UTF-8
// or names no locale does not end the search: LC_ALL=C still lets LANG decide.
TEST(LocaleChoice, SystemLocaleTakesTheFirstUsableVariable) {
    const struct {
        std::map<std::string, std::string> env;
        std::optional<std::string> locale;
    } cases[] = {
        {{{"LANG", "de_AT.UTF-8"}}, "de-AT"},
        {{{"LC_ALL", "C"}, {"LANG", "ru_RU.UTF-8"}}, "ru-RU"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "es_ES"}, {"LANG", "fr_FR"}}, "es-ES"},
        {{{"LC_ALL", "\xFF"}, {"LANG", "pt_BR.UTF-8"}}, "pt-BR"},
        {{{"LC_ALL", "POSIX"}, {"LANG", "C.UTF-8"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(system_locale(env_of(c.env)), c.locale);
}

// The whole locale is compared first, ignoring case, then the language part alone: "zh-TW" has no
// entry of its own and gets "zh-CN". Without either match the answer is "en".
TEST(LocaleChoice, PickByLocaleThenByLanguage) {
    const TranslationCatalog builtin = load_translation_catalog(std::nullopt);
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"de", "de"},       {"DE", "de"},       {"de_AT.UTF-8", "de"}, {"pt", "pt-BR"},
        {"PT_br", "pt-BR"}, {"zh-TW", "zh-CN"}, {"fr", "en"},          {"en", "en"},
        {"", "en"},         {"C", "en"},
    };
    for (const auto& [requested, picked] : cases)
        EXPECT_EQ(pick_translation(requested, builtin), picked) << requested;

    TranslationCatalog with_en = builtin;
    std::ostringstream diag;
    add_translation(with_en, "en.toml", "[meta]\nlocale = \"en\"\n", diag);
    EXPECT_EQ(pick_translation("en-GB", with_en), "en");
    // Picking "en" would also be the fallback, so the count proves that the entry was added to the
    // five built-in ones.
    EXPECT_EQ(with_en.entries.size(), 6u);
}

}  // namespace
}  // namespace kelbo::game
