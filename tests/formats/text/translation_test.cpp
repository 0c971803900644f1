/*
 * Checks how a translation file in TOML becomes a locale, a language name and two maps from
 * numeric id to text. Only a text at meta.locale is required; other values of the wrong type are
 * dropped or replaced by a default. Keys in the strings and app tables are strict, and one that is
 * no 32-bit id fails the whole file. Errors carry a kind and a message, and the tests check both.
 */
#include "formats/text/translation.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kelbo::formats {
namespace {

TEST(Translation, FullFile) {
    const auto t = translation_parse(R"(
[meta]
locale = "de"
language = "Deutsch"
source = "built in"

[glossary]
Cash = "Bargeld"

[strings]
31 = "Bargeld"
2 = "Zeile eins\nZeile zwei mit %1"

[app]
100004 = "Laden"
100005 = ["not", "a", "text"]
100006 = 7
)");
    ASSERT_TRUE(t.has_value()) << t.error().message();
    EXPECT_EQ(t->locale, "de");
    EXPECT_EQ(t->language, "Deutsch");
    EXPECT_EQ(t->strings, (std::map<std::uint32_t, std::string>{
                              {2, "Zeile eins\nZeile zwei mit %1"}, {31, "Bargeld"}}));
    // Ids 100005 and 100006 have valid keys but no text values, so they are left out without an
    // error. The key Cash is no problem either, since [glossary] is not held to numeric ids.
    EXPECT_EQ(t->app, (std::map<std::uint32_t, std::string>{{100004, "Laden"}}));
}

TEST(Translation, MinimalAndTolerated) {
    const auto t = translation_parse("[meta]\nlocale = \"fr\"\n");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->locale, "fr");
    // Without a language entry the locale serves as the name.
    EXPECT_EQ(t->language, "fr");
    EXPECT_TRUE(t->strings.empty());
    EXPECT_TRUE(t->app.empty());

    // A language that is not a text falls back to the locale; "strings" and
    // "app" that are not tables give empty maps.
    const auto odd =
        translation_parse("strings = 5\napp = \"x\"\n[meta]\nlocale = \"pt-BR\"\nlanguage = 3\n");
    ASSERT_TRUE(odd.has_value()) << odd.error().message();
    EXPECT_EQ(odd->language, "pt-BR");
    EXPECT_TRUE(odd->strings.empty());
    EXPECT_TRUE(odd->app.empty());
}

TEST(Translation, MissingLocale) {
    // A locale of the wrong type and a meta that is not a table are reported just like an absent
    // one.
    for (const char* text : {"[meta]\nlocale = 5\n", "[strings]\n1 = \"x\"\n", "meta = \"de\"\n",
                             "[meta]\nlanguage = \"Deutsch\"\n"}) {
        const auto t = translation_parse(text);
        ASSERT_FALSE(t.has_value()) << text;
        EXPECT_EQ(t.error().kind, TranslationError::Kind::MissingLocale);
        EXPECT_EQ(t.error().message(), "[meta] has no `locale`");
    }
}

TEST(Translation, KeysThatAreNotNumericIds) {
    struct Case {
        const char* toml;
        const char* message;
    };
    // A key needs at least one digit, so "+" and "" fail, and 4294967296 is one above the 32-bit
    // range. The message escapes the key, so quotes, backslashes and control characters stay
    // readable.
    for (const Case& c : {
             Case{"[strings]\nabc = \"x\"", R"(key "abc" in [strings] is not a numeric id)"},
             Case{"[app]\n\"-5\" = \"x\"", R"(key "-5" in [app] is not a numeric id)"},
             Case{"[app]\n12a = \"x\"", R"(key "12a" in [app] is not a numeric id)"},
             Case{"[strings]\n\"+\" = \"x\"", R"(key "+" in [strings] is not a numeric id)"},
             Case{"[strings]\n\"\" = \"x\"", R"(key "" in [strings] is not a numeric id)"},
             Case{"[strings]\n4294967296 = \"x\"",
                  R"(key "4294967296" in [strings] is not a numeric id)"},
             Case{"[strings]\n\"a\\\"b\\\\c\\nd\\u0001\" = \"x\"",
                  R"(key "a\"b\\c\nd\u{1}" in [strings] is not a numeric id)"},
         }) {
        // The valid locale in front makes sure that the key is the only thing to complain about.
        const auto t = translation_parse(std::string("[meta]\nlocale = \"de\"\n") + c.toml);
        ASSERT_FALSE(t.has_value()) << c.toml;
        EXPECT_EQ(t.error().kind, TranslationError::Kind::BadKey) << c.toml;
        EXPECT_EQ(t.error().message(), c.message);
    }
}

TEST(Translation, NumericKeyForms) {
    const auto t = translation_parse(R"([meta]
locale = "de"
[strings]
"+12" = "plus"
12 = "plain"
"07" = "zero"
"+7" = "plus seven"
4294967295 = "max"
)");
    ASSERT_TRUE(t.has_value()) << t.error().message();
    // Several spellings can name one id, and the last in key order wins, whatever the order in the
    // file. A plus sign sorts before digits, so "+7" loses to "07" although it is written later.
    EXPECT_EQ(t->strings.at(12), "plain");  // "12" sorts after "+12"
    EXPECT_EQ(t->strings.at(7), "zero");    // "07" sorts after "+7"
    EXPECT_EQ(t->strings.at(4294967295u), "max");
    // Five keys name only the ids 7, 12 and 4294967295.
    EXPECT_EQ(t->strings.size(), 3u);
}

TEST(Translation, TomlSyntaxErrors) {
    // The inputs are an unclosed header, a repeated key, an unclosed string and bytes that are not
    // UTF-8.
    for (const char* text : {"[meta\nlocale = \"de\"", "[meta]\nlocale = \"de\"\nlocale = \"fr\"",
                             "[meta]\nlocale = \"unterminated\n", "\xFF\xFE = 1"}) {
        const auto t = translation_parse(text);
        ASSERT_FALSE(t.has_value()) << text;
        EXPECT_EQ(t.error().kind, TranslationError::Kind::Toml);
        EXPECT_TRUE(t.error().message().starts_with("invalid translation file: "))
            << t.error().message();
        EXPECT_GT(t.error().toml_message.size(), 0u);
    }
    EXPECT_NE(translation_parse("a = 1\nb = \n").error().message().find("line 2"),
              std::string::npos);
}

}  // namespace
}  // namespace kelbo::formats
