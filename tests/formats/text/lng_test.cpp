/*
 * Checks the parser for numbered text tables, its error reports and the lookups on the result.
 * Input is built with LngWriter or given as raw bytes where exact quoting matters, and parse_ok
 * turns it into a table. A marker comment names a section, and the next entry's id becomes that
 * section's base. Section lookups add an index to the base and search the same id-to-text map that
 * get uses.
 */
#include "formats/text/lng.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/lng_writer.hpp"

namespace kelbo::formats {
namespace {

using support::LineEnding;
using support::LngWriter;

Bytes raw(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// A failed parse is recorded as a test failure, but an empty table comes back so that the caller
// can run on without reading a missing value.
LngTable parse_ok(const Bytes& bytes) {
    auto t = LngTable::parse(bytes);
    EXPECT_TRUE(t.has_value()) << (t ? "" : t.error().message());
    return t ? *t : LngTable{};
}

TEST(Lng, LineEndingsDoNotChangeTheTable) {
    LngWriter w;
    w.comment(" texts of the money panel")
        .section("MONEY")
        .entry(31, "Cash")
        .line("")
        .entry(7, "Caf\xC3\xA9 \"Royal\"")
        .line("   ")
        .entry(32, "Debt\nline two");
    const LngTable lf = parse_ok(w.bytes(LineEnding::Lf));
    EXPECT_EQ(parse_ok(w.bytes(LineEnding::CrLf)), lf);
    EXPECT_EQ(parse_ok(w.bytes(LineEnding::CrLf, false)), lf);
    Bytes trailing_blank = w.bytes(LineEnding::CrLf);
    trailing_blank.insert(trailing_blank.end(), {'\r', '\n'});
    EXPECT_EQ(parse_ok(trailing_blank), lf);

    EXPECT_EQ(lf.get(31), "Cash");
    EXPECT_EQ(lf.get(7), "Caf\xC3\xA9 \"Royal\"");
    EXPECT_EQ(lf.get(32), "Debt\nline two");
    EXPECT_FALSE(lf.get(8).has_value());
    // The base is the id of the first entry after the marker, 31, and not the smallest id, 7.
    EXPECT_EQ(lf.sections, (std::vector<LngSection>{{"MONEY", 31}}));
}

TEST(Lng, SectionsLastNameWins) {
    LngWriter w;
    w.section("CARGO_TYPES");
    for (std::uint32_t i = 0; i < 5; ++i)
        w.entry(700 + i, "old " + std::to_string(i));
    w.section("CITY_SIZE").entry(20, "Village").entry(21, "Town");
    w.section("CARGO_TYPES");
    for (std::uint32_t i = 0; i < 5; ++i)
        w.entry(900 + i, "new " + std::to_string(i));
    const LngTable t = parse_ok(w.bytes());

    EXPECT_EQ(t.section_get("CARGO_TYPES", 3), "new 3");
    EXPECT_EQ(t.section_get("CITY_SIZE", 1), "Town");
    EXPECT_FALSE(t.section_get("CITY_SIZE", 2).has_value());
    EXPECT_FALSE(t.section_get("cargo_types", 3).has_value());  // names are case-sensitive
    EXPECT_FALSE(t.section_get("MISSING", 0).has_value());
    // base + index wraps at 32 bits.
    EXPECT_EQ(t.section_get("CITY_SIZE", 0xFFFFFFFFu), std::nullopt);
    // The index equals 2^32 - 880, so 900 plus it wraps to 20. The lookup is not confined to its
    // section and finds the text of CITY_SIZE.
    EXPECT_EQ(t.section_get("CARGO_TYPES", 0xFFFFFFFFu - 899u + 20u), "Village");
}

TEST(Lng, SectionMarkers) {
    LngWriter w;
    // A marker is a word of the form t, name, _0 at the start of a comment; the name may be empty.
    // When two come before one entry the later counts, and a marker with no entry after it leaves
    // no section.
    w.line("; t_0").entry(1, "empty name");
    w.comment("tX_1").entry(2, "x");
    w.comment("CARGO").entry(3, "c");
    w.comment("tFIRST_0").comment("tSECOND_0 trailing words").entry(4, "second");
    w.comment("\ttTAB_0").entry(5, "tab");
    w.comment("tDROPPED_0");
    const LngTable t = parse_ok(w.bytes());
    EXPECT_EQ(t.sections, (std::vector<LngSection>{{"", 1}, {"SECOND", 4}, {"TAB", 5}}));
    EXPECT_EQ(t.section_get("", 0), "empty name");
}

TEST(Lng, Escapes) {
    const LngTable t = parse_ok(
        raw("1 \"a\\nb\\tc\\\"d\\\\e\\xf\\\"\n2 \"\"\n3 \"end\\\"\n4 \"in\"ner\"\n5 \"\\\"\n"));
    // The closing quote is the last one, so the backslash before it is a
    // final lone backslash.
    EXPECT_EQ(t.get(1), "a\nb\tc\"d\\exf\\");
    EXPECT_EQ(t.get(2), "");
    EXPECT_EQ(t.get(3), "end\\");  // a final lone backslash stays
    EXPECT_EQ(t.get(4), "in\"ner");
    EXPECT_EQ(t.get(5), "\\");
}

TEST(Lng, Latin1AndSpacing) {
    Bytes b = raw("  9\xA0\t\"\x80\xE9\xFF\"\x85 \n");
    const LngTable t = parse_ok(b);
    // Bytes are read as Latin-1 and stored as UTF-8, so 0xE9 becomes C3 A9. Outside the quotes
    // 0xA0 and 0x85 count as spacing.
    EXPECT_EQ(t.get(9), "\xC2\x80\xC3\xA9\xC3\xBF");
}

TEST(Lng, IgnoredLinesAndReplacedEntries) {
    const LngTable t = parse_ok(
        raw("[section]\nname = \"x\"\n-1 \"neg\"\n10 \"first\"\n10 \"second\"\n0010 \"third\"\n"));
    // Lines that do not start with a digit are skipped without an error, "-1" included. Leading
    // zeros do not matter, so 0010 replaces entry 10.
    EXPECT_EQ(t.texts.size(), 1u);
    EXPECT_EQ(t.get(10), "third");
}

TEST(Lng, MalformedLinesReportTheirNumber) {
    struct Case {
        const char* text;
        std::uint64_t line;
    };
    // A line that starts with a digit must be a complete entry. Ids stop at 4294967295, and blank
    // lines and comments still count towards the line number.
    for (const Case& c : {
             Case{"1 \"ok\"\n\n4294967296 \"too big\"\n", 3},
             Case{"99999999999999999999999 \"x\"", 1},
             Case{"; c\n5\n", 2},
             Case{"5 \"\n", 1},
             Case{"5 = \"x\"\n", 1},
             Case{"5 \"x\" trailing\n", 1},
             Case{"5x \"y\"\n", 1},
             Case{"\r\n\r\n7 x\r\n", 3},
         }) {
        const auto r = LngTable::parse(raw(c.text));
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_EQ(r.error().line, c.line) << c.text;
    }
    EXPECT_EQ(LngTable::parse(raw("x\n\n4294967296 \"y\"")).error().message(),
              "malformed text entry on line 3");
    EXPECT_EQ(parse_ok(raw("4294967295 \"max\"")).get(4294967295u), "max");
}

TEST(Lng, ApplyTranslation) {
    LngTable t = parse_ok(raw("1 \"one\"\n2 \"two\"\n3 \"three\"\n"));
    Translation tr;
    tr.locale = "de";
    tr.strings = {{2, "zwei"}, {9, "neun"}};
    // The result lists the table's ids that got no translation. Id 9 is not in the table, so it is
    // neither added nor reported.
    EXPECT_EQ(t.apply_translation(tr), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(t.get(1), "one");
    EXPECT_EQ(t.get(2), "zwei");
    EXPECT_EQ(t.get(3), "three");
    EXPECT_FALSE(t.get(9).has_value());
}

}  // namespace
}  // namespace kelbo::formats
