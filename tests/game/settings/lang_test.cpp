/*
 * Checks how interface texts and the classic text table are translated. Lang::create takes an
 * optional classic table, a catalog and a requested locale, and activates the translation that
 * fits; set_language switches later and starts again from the untouched base table. Interface
 * texts are looked up by their English wording, classic texts by id or by section and position,
 * and both fall back when a translation lacks them. Reports of missing translations go to the
 * stream passed in, which the tests compare word for word.
 */
#include "game/settings/lang.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "game/settings/app_strings.hpp"
#include "game/settings/config.hpp"
#include "game/settings/keys.hpp"
#include "support/lng_writer.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using formats::LngTable;
using formats::Translation;

LngTable table_of(std::map<std::uint32_t, std::string> texts) {
    LngTable t;
    t.texts = std::move(texts);
    return t;
}

// Holds just the given entries, without the built-in translations that load_translation_catalog
// supplies, so the expected reports depend on nothing else.
TranslationCatalog catalog_of(std::vector<Translation> entries) {
    return TranslationCatalog{std::move(entries)};
}

// The order is part of the translation format: a text's id is APP_STRING_FIRST_ID plus its index.
// Inserting a text in the middle would shift the ids after it and pair existing translations with
// the wrong English.
TEST(AppStrings, SevenHundredSeventySixDistinctTextsInTheirFixedOrder) {
    EXPECT_EQ(APP_STRINGS.size(), 776u);
    // Lookup goes by the English text, so two equal entries could not be told apart.
    EXPECT_EQ(std::set<std::string_view>(APP_STRINGS.begin(), APP_STRINGS.end()).size(), 776u);
    EXPECT_EQ(APP_STRINGS[0], "Menu");
    EXPECT_EQ(APP_STRINGS[5], "%1  (saved)");
    EXPECT_EQ(APP_STRINGS[250], "Press the new key for \"%1\" (Esc cancels).");
    EXPECT_EQ(APP_STRINGS[591], "incomplete");
    EXPECT_EQ(APP_STRINGS[599], "Chosen by you");
    EXPECT_EQ(APP_STRINGS[758], "Left / Right: player   Esc: close");
    EXPECT_EQ(APP_STRINGS[761], "OK");
    EXPECT_EQ(APP_STRINGS[762], "%1 event");
    EXPECT_EQ(APP_STRINGS[765], "%1 month");
    EXPECT_EQ(APP_STRINGS[767],
              "The host did not confirm the command: it may not have been carried out.");
    EXPECT_EQ(APP_STRINGS[768], "Cannot save %1: %2");
    EXPECT_EQ(APP_STRINGS[773], "X,Y: ");
    EXPECT_EQ(APP_STRINGS[775], "kelbo cannot start");
    for (std::size_t i = 728; i <= 740; ++i)
        EXPECT_TRUE(APP_STRINGS[i].starts_with("\u266A ")) << i;
}

// tr gives back a text it does not know unchanged, so a label missing from APP_STRINGS would stay
// English in every language without any report.
TEST(AppStrings, TheKeyPageAndFixesLabelsAreInterfaceTexts) {
    const auto known = [](std::string_view label) {
        return std::ranges::find(APP_STRINGS, label) != APP_STRINGS.end();
    };
    for (std::string_view label : KEY_ACTION_LABELS)
        EXPECT_TRUE(known(label)) << label;
    for (const GameplayFix& fix : GameplayFixes::rows)
        EXPECT_TRUE(known(fix.label)) << fix.label;
}

TEST(Lang, TrFindsEveryTextUnderItsOwnId) {
    // The fields are the locale, the language's own name, the classic texts by id and the
    // interface texts by id.
    Translation full{"xx", "Test", {}, {}};
    for (std::uint32_t i = 0; i < APP_STRING_COUNT; ++i)
        full.app[APP_STRING_FIRST_ID + i] = "T" + std::to_string(APP_STRING_FIRST_ID + i);
    std::ostringstream diag;
    Lang lang = Lang::create(std::nullopt, catalog_of({full}), "xx", diag);
    EXPECT_EQ(lang.locale, "xx");
    EXPECT_EQ(diag.str(), "");  // complete [app], no classic table
    for (std::uint32_t i = 0; i < APP_STRING_COUNT; ++i)
        ASSERT_EQ(tr(lang, APP_STRINGS[i]), "T" + std::to_string(APP_STRING_FIRST_ID + i)) << i;
    // The match is exact: "Menu " with a trailing space is not "Menu".
    EXPECT_EQ(tr(lang, "Not one of ours"), "Not one of ours");
    EXPECT_EQ(tr(lang, "Menu "), "Menu ");

    // Switching to English must leave nothing of the former translation behind.
    lang.set_language("en", diag);
    EXPECT_EQ(lang.locale, "en");
    for (std::string_view english : APP_STRINGS)
        ASSERT_EQ(tr(lang, english), english);
}

TEST(Lang, ACountOfOneTakesTheSingular) {
    // Derives the id from the position in APP_STRINGS. A text that is not in the list would give
    // the id one past the last, so pass only texts that are there.
    const auto id = [](std::string_view english) {
        return APP_STRING_FIRST_ID +
               static_cast<std::uint32_t>(std::ranges::find(APP_STRINGS, english) -
                                          APP_STRINGS.begin());
    };
    Translation de{"de", "Deutsch", {}, {}};
    de.app[id("%1 event")] = "%1 Ereignis";
    de.app[id("%1 events")] = "%1 Ereignisse";
    std::ostringstream diag;
    const Lang lang = Lang::create(std::nullopt, catalog_of({de}), "de", diag);
    // The singular is for exactly 1; 0 and -1 take the plural. The count itself fills %1.
    const struct {
        std::int64_t count;
        std::string_view text;
    } cases[] = {
        {0, "0 Ereignisse"}, {1, "1 Ereignis"}, {2, "2 Ereignisse"}, {-1, "-1 Ereignisse"}};
    for (const auto& c : cases)
        EXPECT_EQ(tr_count(lang, c.count, "%1 event", "%1 events"), c.text) << c.count;
    Lang english = lang;
    english.set_language("en", diag);
    EXPECT_EQ(tr_count(english, 1, "(%1 train)", "(%1 trains)"), "(1 train)");
    EXPECT_EQ(tr_count(english, 3, "(%1 train)", "(%1 trains)"), "(3 trains)");
}

// A placeholder is % and one digit from 1 to 9, so "%10" is %1 followed by a plain 0. A
// placeholder without an argument becomes empty, while "%0" and a lone % stay as they are.
TEST(Lang, FillPlaceholders) {
    const struct {
        std::string_view pattern;
        std::vector<std::string> args;
        std::string_view out;
    } cases[] = {
        {"%1 of %2", {"3", "5"}, "3 of 5"},
        {"%1 of %2", {"3"}, "3 of "},
        {"100%", {}, "100%"},
        {"%%1", {"x"}, "%x"},
        {"%10", {"a"}, "a0"},
        {"%0", {"a"}, "%0"},
        {"%9%1", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}, "ia"},
        {"%", {"a"}, "%"},
        {"%1", {"%2"}, "%2"},  // arguments are inserted as they are, never read as patterns
        {"", {"a"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fill_placeholders(c.pattern, c.args), c.out) << c.pattern;
    EXPECT_EQ(fill_placeholders("%2-%1", {"a", "b"}), "b-a");
}

TEST(Lang, TrFmtTranslatesThenFills) {
    // With ids starting at 100000, these are the texts at index 3 and 7. The second one reorders
    // its arguments.
    Translation de{"de", "Deutsch", {}, {{100003, "%1 gespeichert"}, {100007, "%2. %1 %3"}}};
    std::ostringstream diag;
    const Lang lang = Lang::create(std::nullopt, catalog_of({de}), "de_DE.UTF-8", diag);
    EXPECT_EQ(tr_fmt(lang, "Saved %1", {"spiel1"}), "spiel1 gespeichert");
    const std::vector<std::string> args = {"Mai", "3"};
    // %2 comes first and %3 has no argument, which leaves the space at the end: "3. Mai ".
    EXPECT_EQ(tr_fmt(lang, "%1 %2, %3", args), "3. Mai ");
    EXPECT_EQ(tr_fmt_numbers(lang, "Saved %1", 0, 1), "0 gespeichert");
    // The largest 64-bit value shows that numbers are printed unsigned and without grouping.
    EXPECT_EQ(tr_fmt_numbers(lang, "%1 %2", std::numeric_limits<std::uint64_t>::max(), 1234567),
              "18446744073709551615 1234567");
}

TEST(Lang, ActivationReportsWhatATranslationLacks) {
    const LngTable base = table_of({{1, "one"},
                                    {2, "two"},
                                    {3, "three"},
                                    {4, "four"},
                                    {5, "five"},
                                    {6, "six"},
                                    {7, "seven"},
                                    {9, "nine"}});
    // Of the eight base ids this translates just 3, because 8 is not in the base table; hence "7
    // of 8". The report lists the first five missing ids, so 7 and 9 are counted but not named.
    const Translation partial{"xx", "X", {{3, "drei"}, {8, "only here"}}, {{100000, "M"}}};
    // Covers all eight base ids, so the one line reported is about the interface texts.
    const Translation no_app{
        "yy",
        "Y",
        {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}, {6, "f"}, {7, "g"}, {9, "i"}},
        {}};
    std::ostringstream diag;
    Lang lang = Lang::create(base, catalog_of({partial, no_app}), "xx", diag);
    EXPECT_EQ(diag.str(),
              "i18n: xx: 7 of 8 ids are not translated and stay English (first: [1, 2, 4, 5, 6])\n"
              "i18n: xx: 775 of 776 [app] strings are not translated and stay English\n");
    EXPECT_EQ(lng_text(lang, 3, "?"), "drei");
    EXPECT_EQ(lng_text(lang, 2, "?"), "two");
    EXPECT_EQ(lng_text(lang, 8, "fallback"), "fallback");  // not added by the translation

    // The stream keeps what was written before, so it is emptied to see one activation at a time.
    diag.str("");
    lang.set_language("yy", diag);
    EXPECT_EQ(diag.str(),
              "i18n: yy: 776 of 776 [app] strings are not translated and stay English\n");
    EXPECT_EQ(tr(lang, "Menu"), "Menu");

    diag.str("");
    // A language the catalog lacks means English, without a message.
    lang.set_language("fr", diag);
    EXPECT_EQ(diag.str(), "");
    EXPECT_EQ(lang.locale, "en");
    EXPECT_EQ(lang.merged, lang.base);
    EXPECT_TRUE(lang.app.empty());

    lang.set_language("xx", diag);  // back and forth gives the same texts
    EXPECT_EQ(lng_text(lang, 3, "?"), "drei");
    EXPECT_EQ(lng_text(lang, 4, "?"), "four");
    EXPECT_EQ(tr(lang, "Menu"), "M");
}

// A locale is a file's text: it goes into the report with its control
// characters escaped, so the report stays one line per finding.
TEST(Lang, ReportsEscapeTheControlCharactersOfALocale) {
    const std::string locale = "x\n\x1b[2J";
    const Translation odd{locale, "X", {}, {{100000, "M"}}};
    std::ostringstream diag;
    Lang::create(std::nullopt, catalog_of({odd}), locale, diag);
    EXPECT_EQ(diag.str(),
              "i18n: x\\n\\x1b[2J: 775 of 776 [app] strings are not translated and stay "
              "English\n");
}

TEST(Lang, NoClassicTableGivesTheDefaultsInEveryLanguage) {
    std::ostringstream diag;
    Lang lang =
        Lang::create(std::nullopt, load_translation_catalog(std::nullopt, diag), "de", diag);
    // Without a base table there is nothing to merge a translation into, so classic lookups return
    // the caller's default. Interface texts do not depend on that table and are still translated.
    EXPECT_FALSE(lang.merged.has_value());
    EXPECT_EQ(lng_text(lang, 7, "x"), "x");
    EXPECT_EQ(lng_section_text(lang, "Cities", 0, "y"), "y");
    lang.set_language("ru", diag);
    EXPECT_EQ(lng_text(lang, 7, "x"), "x");
    EXPECT_EQ(tr(lang, "Close"), "Закрыть");
}

TEST(Lang, LanguageListNeverListsEnglishTwice) {
    // A catalog may hold its own English entry. The list shows the fixed "English" first and
    // leaves this one out.
    const Translation en{"en", "English (file)", {}, {}};
    const Translation de{"de", "Deutsch", {}, {}};
    std::ostringstream diag;
    const Lang lang = Lang::create(std::nullopt, catalog_of({de, en}), "en", diag);
    EXPECT_EQ(lang.locale, "en");
    const std::vector<std::pair<std::string, std::string>> list = language_list(lang);
    EXPECT_EQ(list, (std::vector<std::pair<std::string, std::string>>{{"en", "English"},
                                                                      {"de", "Deutsch"}}));
}

class DefaultLng : public ::testing::Test {
  protected:
    // Named after the running test, so each test has its own folder. It must be declared before
    // dir_, which is initialized from it.
    support::TempDir temp_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    fs::path dir_ = temp_.path();
};

TEST_F(DefaultLng, ReadsTheGameFoldersTableAndAppliesTheTranslation) {
    // Id 1 stands before the section and id 10 inside it. The section is read by position, so
    // index 0 of "Cities" is id 10, and a translation keyed by id reaches it too.
    const formats::Bytes bytes =
        support::LngWriter().entry(1, "Cash").section("Cities").entry(10, "Boston").bytes();
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir_ / "default2.lng", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const Translation de{"de", "Deutsch", {{10, "Bostn"}}, {}};
    std::ostringstream diag;
    const Lang lang = load_default_lng(dir_, catalog_of({de}), "de", diag);
    ASSERT_TRUE(lang.base.has_value());
    EXPECT_EQ(lng_text(lang, 1, ""), "Cash");
    EXPECT_EQ(lng_section_text(lang, "Cities", 0, ""), "Bostn");
    EXPECT_EQ(lng_section_text(lang, "Cities", 1, "none"), "none");
    // Compares just the beginning, because the empty interface table adds a line of its own.
    EXPECT_TRUE(diag.str().starts_with(
        "i18n: de: 1 of 2 ids are not translated and stay English (first: [1])\n"))
        << diag.str();
}

TEST_F(DefaultLng, AMissingOrBrokenFileGivesNoTableAndNoMessage) {
    std::ostringstream diag;
    Lang lang = load_default_lng(dir_, TranslationCatalog{}, "en", diag);
    EXPECT_FALSE(lang.base.has_value());
    // The value lacks its quotes, which makes the table unreadable; the result is the same as for
    // an absent file.
    std::ofstream(dir_ / "default2.lng", std::ios::binary) << "12 = unquoted\n";
    lang = load_default_lng(dir_, TranslationCatalog{}, "en", diag);
    EXPECT_FALSE(lang.base.has_value());
    EXPECT_EQ(diag.str(), "");
}

}  // namespace
}  // namespace kelbo::game
