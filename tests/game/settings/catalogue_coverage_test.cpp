// Every text the game's sources hand to tr, tr_fmt, tr_fmt_numbers or
// tr_count as a literal is in the catalogue: a text it lacks can never be
// translated, and a reworded one silently loses its translations.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/settings/app_strings.hpp"

namespace kelbo::game {
namespace {

// One text found by the scan, with the 1-based line on which the lookup's name stands, which can
// be above the text itself.
struct Use {
    std::size_t line = 0;
    std::string text;
};

// isalnum is undefined for negative values, and bytes of UTF-8 text can be negative as plain char,
// hence the cast.
bool ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The end of the literal, comment or other token starting at `i`, so that
// brackets and names inside literals and comments are never taken as code.
std::size_t skip_opaque(std::string_view s, std::size_t i) {
    // Stops on the newline, not past it, so the caller still counts that line.
    if (s.substr(i, 2) == "//") {
        const std::size_t end = s.find('\n', i);
        return end == std::string_view::npos ? s.size() : end;
    }
    // The search starts two characters on so that the star of the opening mark cannot serve for
    // the closing one.
    if (s.substr(i, 2) == "/*") {
        const std::size_t end = s.find("*/", i + 2);
        return end == std::string_view::npos ? s.size() : end + 2;
    }
    if (s[i] == '"' || s[i] == '\'') {
        const char quote = s[i];
        for (std::size_t j = i + 1; j < s.size(); ++j) {
            // Steps over the escaped character too, so that an escaped quote does not end the
            // literal.
            if (s[j] == '\\')
                ++j;
            else if (s[j] == quote)
                return j + 1;
        }
        return s.size();
    }
    // Getting `i` back tells the caller that plain code stands here.
    return i;
}

// Encodes a code point in one to three bytes, which covers the four hex digits a u escape gives.
// 0x266A becomes E2 99 AA: the top 4 bits, the middle 6 and the low 6.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The text of an argument that is only string literals (adjacent ones
// joined), or nothing for any other expression.
std::optional<std::string> literal_text(std::string_view arg) {
    std::string text;
    bool any = false;
    std::size_t i = 0;
    while (true) {
        while (i < arg.size() && std::isspace(static_cast<unsigned char>(arg[i])) != 0)
            ++i;
        if (i == arg.size()) break;
        // Anything but a quote here, as in LABELS[i], makes the argument an expression that cannot
        // be looked up, even after a literal.
        if (arg[i] != '"') return std::nullopt;
        any = true;
        for (++i; i < arg.size() && arg[i] != '"'; ++i) {
            if (arg[i] != '\\') {
                text.push_back(arg[i]);
                continue;
            }
            const char e = arg[++i];
            if (e == 'n')
                text.push_back('\n');
            else if (e == 't')
                text.push_back('\t');
            else if (e == 'u' || e == 'x') {
                const std::size_t digits = e == 'u' ? 4 : 2;
                append_utf8(text, static_cast<std::uint32_t>(std::stoul(
                                      std::string(arg.substr(i + 1, digits)), nullptr, 16)));
                // Leaves `i` on the last digit; the loop's own step moves past it.
                i += digits;
            } else
                text.push_back(e);
        }
        ++i;
    }
    // An empty argument holds no literal, which is different from the literal empty text.
    if (!any) return std::nullopt;
    return text;
}

// The top-level arguments of the call whose "(" is at `open`.
std::vector<std::string_view> call_arguments(std::string_view s, std::size_t open) {
    std::vector<std::string_view> args;
    int depth = 0;
    std::size_t start = open + 1;
    for (std::size_t i = open + 1; i < s.size();) {
        if (const std::size_t next = skip_opaque(s, i); next != i) {
            i = next;
            continue;
        }
        const char c = s[i];
        // `depth` counts the brackets opened since the call's own, so the comma in {x, y} does not
        // split. The closing bracket met at depth 0 is the call's and ends the last argument. The
        // views point into `s`, which must outlive them.
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if ((c == ')' || c == ']' || c == '}') && depth-- == 0) {
            args.push_back(s.substr(start, i - start));
            break;
        } else if (c == ',' && depth == 0) {
            args.push_back(s.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    return args;
}

// The literal texts given to the lookups in one source, with their lines.
std::vector<Use> lookup_literals(std::string_view s) {
    std::vector<Use> uses;
    std::size_t line = 1;
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t next = skip_opaque(s, i); next != i) {
            // A block comment or a literal can span lines, and these must still count.
            for (std::size_t j = i; j < next; ++j)
                line += s[j] == '\n' ? 1 : 0;
            i = next;
            continue;
        }
        if (s[i] == '\n') ++line;
        // Only the first character of a whole name gets past this, so the tail of `str` is not
        // taken for `tr`.
        if (!ident_char(s[i]) || (i > 0 && ident_char(s[i - 1]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < s.size() && ident_char(s[end]))
            ++end;
        const std::string_view name = s.substr(i, end - i);
        // A name after a dot or an arrow is a member of some other type.
        const bool member = i > 0 && (s[i - 1] == '.' || s[i - 1] == '>');
        if (!member && end < s.size() && s[end] == '(' &&
            (name == "tr" || name == "tr_fmt" || name == "tr_fmt_numbers" || name == "tr_count")) {
            const std::vector<std::string_view> args = call_arguments(s, end);
            // tr_count(lang, count, one, many); the others take the text second.
            const std::vector<std::size_t> texts =
                name == "tr_count" ? std::vector<std::size_t>{2, 3} : std::vector<std::size_t>{1};
            // An argument that is missing or not a plain literal is passed over.
            for (const std::size_t k : texts)
                if (k < args.size())
                    if (auto text = literal_text(args[k])) uses.push_back({line, std::move(*text)});
        }
        // Goes on right after the name, not after the call, so a lookup nested in the arguments is
        // found as well, such as "Three" in the test below.
        i = end;
    }
    return uses;
}

TEST(AppStrings, AnIndexFindsEveryTextUnderItsOwnIndexAndNothingElse) {
    for (std::size_t i = 0; i < APP_STRINGS.size(); ++i)
        ASSERT_EQ(app_string_index(APP_STRINGS[i]), i) << APP_STRINGS[i];
    // A lookup must match the whole text exactly: a trailing space or another case is a miss.
    EXPECT_EQ(app_string_index(""), std::nullopt);
    EXPECT_EQ(app_string_index("Menu "), std::nullopt);
    EXPECT_EQ(app_string_index("menu"), std::nullopt);
    EXPECT_EQ(app_string_index("zzzz not a text"), std::nullopt);
}

TEST(AppStrings, TheSourceScanReadsLiteralsOfEveryLookupAndSkipsTheRest) {
    const std::string_view source = R"src(
        a = tr(lang, "One");
        b = tr_fmt(app.lang, "Two %1: " "joined", {x, tr(lang, "Three")});
        c = tr_count(lang, n, "%1 \"four\"", "%1 fours\n");
        d = tr(lang, LABELS[i]);  // tr(lang, "In a comment")
        e = "tr(lang, \"In a literal\")";
        f = str(lang, "Not a lookup") + x.tr(lang, "A member");
        g = tr_fmt_numbers(lang,
                           "\u266A five", 1, 2);
    )src";
    const std::vector<Use> uses = lookup_literals(source);
    std::vector<std::string> texts;
    for (const Use& use : uses)
        texts.push_back(use.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"One", "Two %1: joined", "Three", "%1 \"four\"",
                                               "%1 fours\n", "\xE2\x99\xAA five"}));
    ASSERT_EQ(uses.size(), 6u);
    EXPECT_EQ(uses[0].line, 2u);
    EXPECT_EQ(uses[5].line, 8u);
}

TEST(AppStrings, EveryLiteralTextGivenToALookupIsInTheCatalogue) {
    const std::filesystem::path root = std::filesystem::path(KELBO_SOURCE_DIR) / "src" / "game";
    std::size_t seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".hpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        for (const Use& use : lookup_literals(text.str())) {
            // Each use counts, so a text looked up twice adds two.
            ++seen;
            EXPECT_TRUE(app_string_index(use.text).has_value())
                << std::filesystem::relative(entry.path(), root).string() << ":" << use.line
                << ": \"" << use.text << "\" is not in the catalogue";
        }
    }
    // The scan must find the game's lookups at all for the check to mean anything.
    EXPECT_GT(seen, 500u);
}

}  // namespace
}  // namespace kelbo::game
