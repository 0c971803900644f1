// The texts of notices: the classic texts with their English defaults, the
// names of the records they name (empty outside a game, "-" when missing)
// and money.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/exe/exe_tables.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "game/state/dialogs/notices/notice_text.hpp"
#include "notice_fixture.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {
namespace {

// Each row pairs one notice with its full sentence, read in a running game so that record ids can
// be looked up. Two kinds of absence differ: an id of 0 drops the place and the words around it,
// while an id with no record behind it still leaves its slot in the sentence, filled with "-".
TEST(NoticeText, TheEdgeCasesOfTheTexts) {
    Fixture f;
    App app = running(f);
    const NoticeWorld w = add_notice_world(app);
    struct Case {
        NoticeFields fields;
        std::string text;
    };
    // The fourth field of TrainArrival picks the station. With 0 the bare sum is shown; with an id
    // the name comes first and the sum moves into parentheses, so -20 at Oak Junction reads "Oak
    // Junction (-$20)". When the leading flag is true the sum is left out and the last field, 72,
    // is shown as the speed.
    const Case cases[] = {
        {notice::NewBuildingType{3, 0}, "A new type of building was built for the first time"},
        {notice::NewBuildingType{3, w.place},
         "A new type of building was built for the first time near Oakton:"},
        {notice::TrainArrival{false, 1, 0, 0, 12345, 40}, "Train #1 Arrival: $12,345"},
        {notice::TrainArrival{false, 4, w.station, w.station, -20, 40},
         "Train #4 Arrival: Oak Junction (-$20)"},
        {notice::TrainArrival{true, 4, 0, w.station, 10, 72}, "New speed record: 72 mph"},
        // A station that is gone is named "-".
        {notice::TrainArrival{false, 4, 0, w.station + 40, 10, 0}, "Train #4 Arrival: - ($10)"},
        {notice::EconomyChange{7}, "The economy is now: Boom."},
        {notice::EconomyChange{1}, "The economy is now: ."},
        {notice::RobbersCaptured{"Black Bart"}, "Caught: Black Bart, Black Bart!"},
        {notice::RobbersCaptured{std::nullopt}, "Train Robbers Captured!"},
        {notice::TrainRobbery{{5, w.company, 3}, std::nullopt}, "Train #3 has been robbed!"},
        {notice::Connection{w.company, w.place, w.place + 9},
         "Oak Line has connected Oakton to -."},
        {notice::CompanyStarted{w.company}, "Ann Lee has just started the Oak Line."},
        {notice::StockSplit{w.company + 7, 3}, "The stock of - has split 3 for 1!"},
        {notice::ClassicText{4000}, ""},
        {notice::RuleMessage{"  As written  ", "", "", 0, 0}, "  As written  "},
    };
    // State 7 takes its name from text 1219. The edits to the merged texts have to come before the
    // loop, because the sentences are built there.
    app.lang.merged->texts[1219] = "Boom";
    // State 1's name left out: the sentence keeps its frame around nothing.
    app.lang.merged->texts.erase(1216);
    // Both %s take the same single name. Robbers without a name do not use this pattern, so that
    // row still reads "Train Robbers Captured!".
    app.lang.merged->texts[2226] = "Caught: %s, %s!";
    for (const Case& c : cases)
        EXPECT_EQ(notice_text(app, Notice{c.fields}), c.text);
}

// The classic record text is the pop-up's question: the message line and
// the history keep the record with its figure on one line.
TEST(NoticeText, ASpeedRecordReadsAsOneLineWithItsFigure) {
    Fixture f;
    App app = running(f);
    add_notice_world(app);
    // The 38 replaces %1, the blank lines shrink to one space and the closing question is dropped.
    app.lang.merged->texts[68] =
        "One of your trains has set a new speed record:\n\n%1 mph\n\nWhat should we name "
        "this record setter?";
    const std::string text = notice_text(app, Notice{notice::TrainArrival{true, 4, 0, 0, 10, 38}});
    EXPECT_EQ(text, "One of your trains has set a new speed record: 38 mph");
    // The text is already a single line, so the summary must hand it back unchanged.
    EXPECT_EQ(message_summary_line(text), "One of your trains has set a new speed record: 38 mph");
}

TEST(NoticeText, OutsideAGameNamesAreEmpty) {
    Fixture f;
    // No game is started here, so id 3 has nowhere to be looked up. The name becomes empty rather
    // than "-", which is why the expected sentences begin with a space.
    App app = f.app();
    EXPECT_EQ(notice_text(app, Notice{notice::Bankruptcy{3}}), " has declared bankruptcy!");
    // Money needs no game: 2500 is still grouped as "$2,500".
    EXPECT_EQ(notice_text(app, Notice{notice::BonusOffer{3, 2500}}),
              " has offered a bonus of $2,500 to the first railroad that connects it to another "
              "town!");
}

TEST(FormatMoney, GroupsWholeUnitsSaturatedTo64Bits) {
    const double inf = std::numeric_limits<double>::infinity();
    // The sign goes before the dollar sign, and an amount that comes to zero loses it, so -0.4 is
    // "$0". The product 8,589,934,592 lies past 32 bits and must survive whole. A finite amount
    // that is too large stops at the 64-bit maximum, but infinity and NaN show as "$0".
    const std::pair<double, std::string> cases[] = {
        {0, "$0"},
        {999, "$999"},
        {1000, "$1,000"},
        {1234567, "$1,234,567"},
        {-1234.4, "-$1,234"},
        {-0.4, "$0"},
        {2147483648.0 * 4, "$8,589,934,592"},
        {1e20, "$9,223,372,036,854,775,807"},  // saturated to 64 bits
        {std::nan(""), "$0"},
        {inf, "$0"},
        {-inf, "$0"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(format_money(amount), text) << amount;
}

}  // namespace
}  // namespace kelbo::game
