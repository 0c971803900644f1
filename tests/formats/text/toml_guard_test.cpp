/*
 * Checks the scan that bounds TOML text before the real reader sees it. The scan limits total
 * size, dotted key parts and bracket nesting, and has to follow strings and comments so that their
 * contents do not count. The last test goes through translation_parse to show that the scan runs
 * first there.
 */
#include "formats/text/toml_guard.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/text/translation.hpp"

namespace kelbo::formats {
namespace {

using Kind = TomlBoundsError::Kind;

std::string repeat(std::string_view part, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += part;
    return s;
}

TEST(TomlGuard, AcceptsOrdinarySettingsAndTranslations) {
    const char* texts[] = {
        "",
        "# only a comment\n",
        "[meta]\nlocale = \"de\"\n[strings]\n\"12\" = \"Zug [x] {y} a.b.c\"\n",
        "[keys]\npause = [\"KeyP\", \"Space\"]\nfix = { a = 1, b = [1, [2, 3]] }\n",
        "a.b.c = 1\n[x.y]\nz = '''multi\nline ] } [[[ '''\nq = \"\"\"two\n\"\"\"\n",
        "list = [\n  1,\n  2, # comment ]\n]\n",
    };
    for (const char* t : texts)
        EXPECT_TRUE(toml_check_bounds(t).has_value()) << t;
}

TEST(TomlGuard, RefusesEachLimitNamingTheLine) {
    struct Case {
        std::string text;
        Kind kind;
        std::uint64_t line;
        std::uint64_t found;
    };
    // The limits are 1000 bytes, 4 key parts and 3 nested brackets; each case goes just one over.
    const TomlLimits limits{1000, 4, 3};
    const Case cases[] = {
        {"ok = 1\n" + repeat("a.", 4) + "b = 1\n", Kind::KeyTooDeep, 2, 5},
        {"[" + repeat("t.", 4) + "u]\n", Kind::KeyTooDeep, 1, 5},
        {"x = 1\n\ny = [[[[1]]]]\n", Kind::NestedTooDeep, 3, 4},
        {"z = { a = { b = [ { c = 1 } ] } }\n", Kind::NestedTooDeep, 1, 4},
        {"k = {" + repeat(" p.", 4) + "q = 1 }\n", Kind::KeyTooDeep, 1, 5},
        {repeat("#", 1001), Kind::TooLarge, 0, 1001},
    };
    for (const Case& c : cases) {
        auto r = toml_check_bounds(c.text, limits);
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_EQ(r.error().kind, c.kind) << c.text;
        EXPECT_EQ(r.error().line, c.line) << c.text;
        EXPECT_EQ(r.error().found, c.found) << c.text;
    }
}

TEST(TomlGuard, BracketsAndDotsInsideStringsAndCommentsDoNotCount) {
    const TomlLimits limits{1000, 2, 1};
    EXPECT_TRUE(toml_check_bounds("\"a.b.c.d\" = \"[[[[\" # [[[ a.b.c\n", limits).has_value());
    // A backslash is plain text between single quotes, so the string ends at the second quote.
    EXPECT_TRUE(
        toml_check_bounds("s = 'x\\' # not an escape in a literal string\n", limits).has_value());
    // The escaped quote does not end the string. If it did, the three brackets would count and
    // exceed the limit of 1.
    EXPECT_TRUE(toml_check_bounds("s = \"a\\\"[[[\"\n", limits).has_value());
}

TEST(TomlGuard, TranslationFileWithAHugeDottedKeyIsRefusedBeforeTheReader) {
    // 30,000 key parts would recurse once per part inside the reader.
    const std::string text = "[meta]\nlocale = \"x\"\n" + repeat("a.", 30000) + "b = 1\n";
    auto r = translation_parse(text);
    ASSERT_FALSE(r.has_value());
    // Counting stops at the first part over the limit, so the message says 33 rather than 30001.
    EXPECT_EQ(r.error().message(),
              "invalid translation file: line 3: a key of 33 dotted parts, more than the 32 "
              "allowed");
    auto deep = translation_parse("[meta]\nlocale = \"x\"\nv = " + repeat("[", 40000) + "\n");
    ASSERT_FALSE(deep.has_value());
    EXPECT_NE(deep.error().message().find("nested 33 deep"), std::string::npos);
}

}  // namespace
}  // namespace kelbo::formats
