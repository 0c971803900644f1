// The shared routines: the plain label, the one-line summary of a message
// and money without its dollar sign.
#include "game/reports/ui_routines.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kelbo::game {
namespace {

TEST(UiText, ACopiedUnwrappedLabelWithItsAlignment) {
    const ui::TextStyle style = ui::text_style(3, 14);
    const ui::Label l = ui_text("Cash", style, 0xFFFFFFFFu, 2);
    EXPECT_EQ(l.text, "Cash");
    EXPECT_EQ(l.color, 0xFFFFFFFFu);
    EXPECT_FALSE(l.wrap);
    EXPECT_EQ(l.align, ui::TextAlign::Right);
    EXPECT_EQ(ui_text("", style, 0, 1).align, ui::TextAlign::Centre);
    EXPECT_EQ(ui_text("", style, 0, 7).align, ui::TextAlign::Left);
}

TEST(MessageSummaryLine, FirstParagraphOnOneLineCutAt120Characters) {
    const std::string exact(120, 'a');
    const std::string over = std::string(116, 'b') + "  c" + std::string(10, 'd');
    struct Case {
        std::string text, want;
    };
    const Case cases[] = {
        {"  Train  arrives\tat\nOakton.\n\nSecond paragraph.", "Train arrives at Oakton."},
        {"\n\nOnly the second.", ""},
        {exact, exact},
        {exact + "z", std::string(117, 'a') + "..."},
        // The cut ends in a blank, which goes before the dots.
        {over, std::string(116, 'b') + "..."},
        {"no paragraphs", "no paragraphs"},
        {"\u00a0wide\u3000space\u2003here ", "wide space here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(message_summary_line(c.text), c.want) << c.text;
    // Whole characters: 121 two-byte letters keep 117 of them.
    std::string accents;
    for (int k = 0; k < 121; ++k)
        accents += "\u00e9";
    std::string cut;
    for (int k = 0; k < 117; ++k)
        cut += "\u00e9";
    EXPECT_EQ(message_summary_line(accents), cut + "...");
}

TEST(FormatMoneyPlain, GroupsWithoutTheDollar) {
    EXPECT_EQ(format_money_plain(-1250000), "-1,250,000");
    EXPECT_EQ(format_money_plain(0), "0");
    EXPECT_EQ(format_money_plain(999), "999");
    EXPECT_EQ(format_money_plain(1000), "1,000");
}

}  // namespace
}  // namespace kelbo::game
