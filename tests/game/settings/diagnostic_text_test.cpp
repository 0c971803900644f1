/*
 * Runs one table of inputs through diagnostic_text and checks that control characters come out as
 * visible escapes while other text, even a cut-off UTF-8 sequence, stays as it is.
 */
#include "game/settings/diagnostic_text.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kelbo::game {
namespace {

TEST(DiagnosticText, ControlCharactersBecomeEscapesAndTheRestStays) {
    // The length 7 keeps the bytes after the NUL.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain text", "plain text"},
        {"a\nb\r\tc", "a\\nb\\r\\tc"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
        {"csi \xc2\x9b"
         "2J, nel \xc2\x85",
         "csi \\u009b2J, nel \\u0085"},
        {"Menü \xc2\xa0 Закрыть 简体", "Menü \xc2\xa0 Закрыть 简体"},
        {"cut \xc2", "cut \xc2"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(diagnostic_text(text), shown) << text;
}

}  // namespace
}  // namespace kelbo::game
