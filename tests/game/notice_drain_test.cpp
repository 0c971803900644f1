// The frame's notice drain: each of the 22 kinds built as its 128-byte
// record reaches the history, the sound queue and, as the Notices options
// allow, a pop-up; a pending choice, the empty drain, unknown kinds, vote
// side entries and the end of a scenario.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "formats/exe/exe_tables.hpp"
#include "game/info/dates.hpp"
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
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "game/state/dialogs/notices/notice_drain.hpp"
#include "game/state/video/video.hpp"
#include "notice_fixture.hpp"
#include "sim/ballots/ballot.hpp"
#include "sim/scenario/rules/rule_effects.hpp"
#include "sim/tick/advance.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {
namespace {

using Tile = std::pair<std::int32_t, std::int32_t>;
// Marks a case that must queue no sound. The test compares against it before using the field, so
// it is never played as a cue.
constexpr std::uint8_t NO_CUE = 255;
// The same kind of marker for a notice that goes to the history without opening a dialog.
constexpr std::uint8_t NO_POP_UP = 255;

// One notice and all it must lead to. The record is a function rather than a value because it
// needs ids that exist only once the notice world is set up, and because the vote kinds also have
// to add a side entry to the simulation.
struct KindCase {
    std::uint8_t kind;
    std::function<sim::Notice(const NoticeWorld&, sim::Sim&)> record;
    std::string headline;
    std::optional<Tile> location;
    std::uint8_t cue;
    std::string caption;
    std::uint8_t pop_up;      // the dialog kind
    std::string pop_up_text;  // text of a message box, headline of a newspaper
};

// Sets the company alone. Kinds that need more, such as a second place or a split factor, add it
// to the returned record.
sim::Notice company_record(std::uint8_t kind, std::int32_t company) {
    sim::Notice n = notice_record(kind);
    put(n, sim::CompanyNotice::company, company);
    return n;
}

// The number is what the texts print, kept apart from the train's record id: passing second_train
// with number 2 reads "Train #2". The train id is what leads to the tile.
sim::Notice incident(std::uint8_t kind, std::int32_t train, std::int32_t company,
                     std::int32_t number) {
    sim::Notice n = notice_record(kind);
    put(n, sim::TrainIncidentNotice::train, train);
    put(n, sim::TrainIncidentNotice::company, company);
    put(n, sim::TrainIncidentNotice::number, number);
    return n;
}

// The names and totals written here are the fallback. `entry` is an index into the simulation's
// vote_notices, and when an entry is found there its names and tally are used instead. The 400
// votes in favour include the 100 public ones.
sim::Notice vote_record(std::uint8_t kind, bool succeeded, std::uint32_t entry) {
    sim::Notice n = notice_record(kind);
    put(n, sim::VoteNoticeRecord::succeeded, succeeded ? 1 : 0);
    put(n, sim::VoteNoticeRecord::offer, 100000);
    put_text(n, sim::VoteNoticeRecord::first_name, "Oak Line");
    put_text(n, sim::VoteNoticeRecord::second_name, "Elm Road");
    put(n, sim::VoteNoticeRecord::public_yes, 100);
    put(n, sim::VoteNoticeRecord::total_yes, 400);
    put(n, sim::VoteNoticeRecord::public_no, 50);
    put(n, sim::VoteNoticeRecord::total_no, 50);
    put(n, sim::VoteNoticeRecord::entry, entry);
    return n;
}

// Lists the kinds 0 to 21 in order, one case each. A new kind needs a case here, or the count
// check in the first test stops it.
std::vector<KindCase> kind_cases() {
    using W = const NoticeWorld&;
    using S = sim::Sim&;
    return {
        {0,
         [](W, S) {
             // The marker says that the text lies in the record itself and not in
             // scenario_messages. The history keeps only the part before the blank line, while the
             // message box shows the whole text.
             sim::Notice n = notice_record(0);
             put(n, sim::RuleMessageNotice::entry, sim::NOTICE_MESSAGE_INLINE);
             put_text(n, sim::RuleMessageNotice::texts, "Gold rush\n\nThe hills call.");
             return n;
         },
         "Gold rush", std::nullopt, NO_CUE, "", DIALOG_MESSAGE_BOX, "Gold rush\n\nThe hills call."},
        {1,
         [](W, S) {
             // Only a text id is carried. The string it stands for in the text table becomes both
             // the headline and the message.
             sim::Notice n = notice_record(1);
             put(n, sim::ClassicTextNotice::lng_id, 1);
             return n;
         },
         "Zembrook", std::nullopt, NO_CUE, "", DIALOG_MESSAGE_BOX, "Zembrook"},
        {2,
         [](W, S) {
             sim::Notice n = notice_record(2);
             put(n, sim::EconomyNotice::new_state, 7);
             return n;
         },
         // State 7 is past the last, read as the last: "Boom Times".
         "The economy is now: Boom Times.", std::nullopt, 8, "♪ Newspaper Published",
         DIALOG_NEWSPAPER, "Boom Times"},
        {3,
         [](W w, S) {
             // The history line stops at its colon, since the building's name appears only as the
             // headline of the newspaper.
             sim::Notice n = notice_record(3);
             put(n, sim::NewBuildingNotice::type, 2);
             put(n, sim::NewBuildingNotice::place, w.place);
             return n;
         },
         // Building type 2 is a small station.
         "A new type of building was built for the first time near Oakton:", Tile{2, 3}, NO_CUE, "",
         DIALOG_NEWSPAPER, "Small Station"},
        {4,
         [](W w, S) {
             sim::Notice n = notice_record(4);
             put(n, sim::BonusNotice::place, w.place);
             put(n, sim::BonusNotice::amount, 5000);
             return n;
         },
         "Oakton has offered a bonus of $5,000 to the first railroad that connects it to another "
         "town!",
         Tile{2, 3}, NO_CUE, "", DIALOG_NEWSPAPER, "Oakton"},
        {5, [](W w, S) { return company_record(5, w.company); },
         "Ann Lee has just started the Oak Line.", std::nullopt, NO_CUE, "", NO_POP_UP, ""},
        {6,
         [](W w, S) {
             // Only the second place is set, so the first one reads "-" in the headline and the
             // location is taken from the second.
             sim::Notice n = company_record(6, w.company);
             put(n, sim::CompanyNotice::second_place, w.place);
             return n;
         },
         "Oak Line has connected - to Oakton.", Tile{2, 3}, NO_CUE, "", NO_POP_UP, ""},
        {7, [](W w, S) { return company_record(7, w.company); },
         "Oak Line has declared bankruptcy!", std::nullopt, NO_CUE, "", DIALOG_MESSAGE_BOX,
         "Oak Line has declared bankruptcy!"},
        {8,
         [](W w, S) {
             sim::Notice n = company_record(8, w.company);
             put(n, sim::CompanyNotice::factor, 2);
             return n;
         },
         "The stock of Oak Line has split 2 for 1!", std::nullopt, 27, "♪ Stock Bought", NO_POP_UP,
         ""},
        {9,
         [](W w, S s) {
             // The total of 400 is Ann's 300 plus the public 100. The side entry also holds a
             // longer company name than the record's "Oak Line", so the expected headline shows
             // which of the two was used.
             sim::BallotResult tally;
             tally.yes_votes = {{w.person, 300}};
             tally.public_yes = 100;
             tally.total_yes = 400;
             tally.public_no = 50;
             tally.total_no = 50;
             s.vote_notices.push_back({"Oak Line Holdings Incorporated", "Elm Road", tally});
             return vote_record(9, true, 0);
         },
         "Merger Succeeds!!! Oak Line Holdings Incorporated -> Elm Road ($100,000)", std::nullopt,
         NO_CUE, "", DIALOG_MESSAGE_BOX,
         "Merger Succeeds!!!\n\nVotes in favor\nAnn Lee: 300\nOther Investors: 100\n= 400\n\nVotes "
         "against\nOther Investors: 50\n= 50"},
        {10,
         [](W, S s) {
             // The side entry has an empty tally while the record says 100 and 400. The expected
             // zeros show that the entry wins even when it holds no votes.
             s.vote_notices.push_back({"Oak Line", "Bob Dee", {}});
             return vote_record(10, false, 0);
         },
         "Chairmanship Takeover Fails!!! Oak Line / Bob Dee", std::nullopt, NO_CUE, "",
         DIALOG_MESSAGE_BOX,
         "Chairmanship Takeover Fails!!!\n\nVotes in favor\nOther Investors: 0\n= 0\n\nVotes "
         "against\nOther Investors: 0\n= 0"},
        {11,
         [](W, S) {
             sim::Notice n = notice_record(11);
             put_text(n, sim::NewChairmanNotice::first_name, "Bob Dee");
             put_text(n, sim::NewChairmanNotice::second_name, "Oak Line");
             return n;
         },
         "Bob Dee is new chairman of Oak Line!", std::nullopt, NO_CUE, "", NO_POP_UP, ""},
        {12,
         [](W, S) {
             sim::Notice n = notice_record(12);
             put_text(n, sim::TakeoverNotice::first_name, "Oak Line");
             put_text(n, sim::TakeoverNotice::second_name, "Elm Road");
             return n;
         },
         "Oak Line takes over Elm Road!", std::nullopt, NO_CUE, "", NO_POP_UP, ""},
        {13,
         [](W w, S) {
             sim::Notice n = notice_record(13);
             put(n, sim::MarginNotice::month_or_variant, 14);
             put(n, sim::MarginNotice::person, w.person);
             return n;
         },
         "Your broker called the margin by the end of March.", std::nullopt, NO_CUE, "",
         DIALOG_MESSAGE_BOX, "Your broker called the margin by the end of March."},
        {14,
         [](W w, S) {
             // The person is not the local player, so the notice is entered in the history but
             // opens no message box, unlike kind 13.
             sim::Notice n = notice_record(14);
             put(n, sim::MarginNotice::person, w.person + 50);  // not the local player
             put(n, sim::MarginNotice::shares, 20);
             put_text(n, sim::MarginNotice::company_name, "Elm Road");
             return n;
         },
         "Your broker has sold off 20 shares of Elm Road to meet a margin call.", std::nullopt,
         NO_CUE, "", NO_POP_UP, ""},
        {15,
         [](W w, S) {
             sim::Notice n = notice_record(15);
             put(n, sim::DividendNotice::company, w.company);
             return n;
         },
         "Your board of directors has suspended the dividend.", std::nullopt, NO_CUE, "",
         DIALOG_MESSAGE_BOX, "Your board of directors has suspended the dividend."},
        {16,
         [](W w, S) {
             sim::Notice n = notice_record(16);
             put(n, sim::DividendNotice::company, w.company);
             put(n, sim::DividendNotice::dividend, 0.5f);
             return n;
         },
         "The board has ordered the dividend rate reduced to $0.50.", std::nullopt, NO_CUE, "",
         DIALOG_MESSAGE_BOX, "The board has ordered the dividend rate reduced to $0.50."},
        {17,
         [](W w, S) {
             // The location is the station's tile (5, 6), not the (3, 4) that an incident of the
             // same train gives. The speed of 61 is not mentioned because the record is not marked
             // as a speed record.
             sim::Notice n = notice_record(17);
             put(n, sim::ArrivalNotice::train, w.second_train);
             put(n, sim::ArrivalNotice::station, w.station);
             put(n, sim::ArrivalNotice::revenue, 12345);
             put(n, sim::ArrivalNotice::speed, 61);
             return n;
         },
         "Train #2 Arrival: Oak Junction ($12,345)", Tile{5, 6}, 30, "♪ Station Bell", NO_POP_UP,
         ""},
        {18, [](W w, S) { return incident(18, w.second_train, w.company, 2); },
         "Train #2 has suffered a breakdown!", Tile{3, 4}, 32, "♪ Train Breakdown",
         DIALOG_MESSAGE_BOX, "Train #2 has suffered a breakdown!"},
        // The first train has no head car: no location.
        {19, [](W w, S) { return incident(19, w.train, w.company, 1); }, "Train #1 has crashed!",
         std::nullopt, 33, "♪ Train Crash!", DIALOG_MESSAGE_BOX, "Train #1 has crashed!"},
        {20,
         [](W w, S) {
             // The robber's name travels in the record as text, so no other record has to be
             // looked up for it.
             sim::Notice n = incident(20, w.second_train, w.company, 2);
             put_text(n, sim::TrainIncidentNotice::robber, "Black Bart");
             return n;
         },
         "Train #2 has been robbed by Black Bart!", Tile{3, 4}, 34, "♪ Train Robbed!",
         DIALOG_MESSAGE_BOX, "Train #2 has been robbed by Black Bart!"},
        {21, [](W, S) { return notice_record(21); }, "Train Robbers Captured!", std::nullopt, 31,
         "♪ Station Bell", DIALOG_NEWSPAPER, "Train Robbers Captured!"},
    };
}

// Empties what a drain writes to, so that the next drain can be checked by exact counts. A caption
// left over from an earlier case would fail the cases that expect none.
void clear_frame(App& app) {
    GameSession& g = *app.game();
    g.dialogs.clear();
    g.event_history.clear();
    g.caption_text.reset();
    app.audio_requests.clear();
}

TEST(NoticeDrain, EachKindReachesHistorySoundAndPopUp) {
    Fixture f;
    Config config;
    // Captions depend on this option; without it the cases with a cue would find no caption text.
    config.accessibility.sound_subtitles = true;
    App app = running(f, config);
    const NoticeWorld w = add_notice_world(app);
    const auto cases = kind_cases();
    // Guards against a kind that was added without a case, which the loop alone would pass over.
    ASSERT_EQ(cases.size(), NOTICE_KIND_COUNT);
    for (const KindCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        clear_frame(app);
        GameSession& g = *app.game();
        sim::Sim& s = *g.world.sim;
        // The record is built only now because kinds 9 and 10 push their vote entry into the
        // simulation at the same moment.
        s.notices.push_back(c.record(w, s));
        // False although a notice was handled: the result is true only when a briefing was among
        // the notices, as the speed record test shows.
        EXPECT_FALSE(drain_notices(app));
        EXPECT_TRUE(s.notices.empty());
        // Side entries have to go along with their notices. If kind 9 left its entry behind, index
        // 0 in kind 10's record would point at the wrong vote.
        EXPECT_TRUE(s.vote_notices.empty());

        ASSERT_EQ(g.event_history.size(), 1u);
        const EventHistoryEntry& e = g.event_history[0];
        EXPECT_EQ(e.headline, c.headline);
        EXPECT_EQ(e.location, c.location);
        EXPECT_EQ(e.category, NOTICE_CATEGORY_BY_KIND[c.kind]);
        EXPECT_TRUE(e.shown);

        if (c.cue == NO_CUE) {
            EXPECT_TRUE(app.audio_requests.empty());
            EXPECT_FALSE(g.caption_text);
        } else {
            // Compares the whole queue, so a second request would fail too. Cues 30 and 31 share
            // the caption "♪ Station Bell", and only the number tells them apart.
            EXPECT_EQ(app.audio_requests, std::vector{AudioRequest::play_cue(c.cue)});
            EXPECT_EQ(g.caption_text, c.caption);
            EXPECT_FLOAT_EQ(g.caption_timer, 3.5f);
        }

        if (c.pop_up == NO_POP_UP) {
            EXPECT_TRUE(g.dialogs.empty());
            continue;
        }
        ASSERT_EQ(g.dialogs.size(), 1u);
        const Dialog& d = g.dialogs[0];
        EXPECT_EQ(d.kind(), c.pop_up);
        // The expected text is the body of a message box but the headline of a newspaper, so the
        // check depends on which dialog was opened.
        if (const auto* box = d.as<MessageBoxDialog>()) {
            EXPECT_EQ(box->text, c.pop_up_text);
            ASSERT_EQ(box->buttons.size(), 1u);
            EXPECT_EQ(box->buttons[0], message_button("OK", ButtonAction::Close));
        } else {
            EXPECT_EQ(d.get<NewspaperDialog>().headline, c.pop_up_text);
        }
    }
}

TEST(NoticeDrain, ASpeedRecordAsksForANameAndAMessageBoxChoiceOutsideInteractivePlay) {
    Fixture f;
    App app = running(f);
    add_notice_world(app);
    // With this off nothing else puts the question to the player, so the drain has to build the
    // choice box itself.
    app.await_choices = false;
    GameSession& g = *app.game();
    sim::Notice record = notice_record(17);
    put(record, sim::ArrivalNotice::speed_record, 1);
    put(record, sim::ArrivalNotice::speed, 88);
    // Entry 0 points at the first of scenario_messages, pushed below, whose last two values repeat
    // the display 2 and the trigger 6. The trigger is what the answer buttons carry back.
    sim::Notice choice = notice_record(0);
    put(choice, sim::RuleMessageNotice::display, 2);
    put(choice, sim::RuleMessageNotice::trigger, 6);
    put(choice, sim::RuleMessageNotice::entry, 0);
    g.world.sim->scenario_messages.push_back({"Build west?", "", "No", 0, 0, 0, 2, 6});
    g.world.sim->notices = {record, choice};
    EXPECT_TRUE(drain_notices(app));  // a briefing was among them
    // The message is removed with its notice, so that an index in a later record does not meet an
    // old message.
    EXPECT_TRUE(g.world.sim->scenario_messages.empty());
    ASSERT_EQ(g.dialogs.size(), 2u);
    EXPECT_EQ(g.dialogs[0].get<MessageBoxDialog>().title, "Train Arrival");
    EXPECT_EQ(g.dialogs[0].get<MessageBoxDialog>().text,
              "One of your trains has set a new speed record:\n\n88 mph\n\nWhat should we name "
              "this record setter?");
    // The OK button leads on to naming the train instead of just closing the box.
    EXPECT_EQ(g.dialogs[0].get<MessageBoxDialog>().buttons,
              std::vector{message_button("OK", ButtonAction::NameTrain)});
    // The newest entry comes first, so the speed record, raised before the choice, stands at index
    // 1.
    EXPECT_EQ(g.event_history[1].headline, "New speed record: 88 mph");
    EXPECT_EQ(g.dialogs[1].get<MessageBoxDialog>().text, "Build west?");
    // The message has no label for its first button, which therefore reads "OK". The third
    // argument is the answer, 0 or 1, and the fourth is the trigger.
    EXPECT_EQ(g.dialogs[1].get<MessageBoxDialog>().buttons,
              (std::vector{message_button("OK", ButtonAction::AnswerChoice, 0, 6),
                           message_button("No", ButtonAction::AnswerChoice, 1, 6)}));

    // In interactive play the world raises the choice itself.
    g.dialogs.clear();
    app.await_choices = true;
    g.world.sim->notices = {choice};
    // The same notice and message as above now open nothing; a box here would ask the player the
    // question twice.
    g.world.sim->scenario_messages.push_back({"Build west?", "", "No", 0, 0, 0, 2, 6});
    drain_notices(app);
    EXPECT_TRUE(g.dialogs.empty());
}

TEST(NoticeDrain, WithEveryNoticesOptionOffNoticesAreRecordedUnshownAndStillSound) {
    Fixture f;
    Config config;
    config.notices = {false, false, false, false, false};
    App app = running(f, config);
    const NoticeWorld w = add_notice_world(app);
    GameSession& g = *app.game();
    g.event_history.clear();
    // With the options on, these three would open two message boxes and a newspaper, so both forms
    // of pop-up are covered.
    g.world.sim->notices = {incident(18, w.second_train, w.company, 2),
                            company_record(7, w.company), notice_record(21)};
    drain_notices(app);
    ASSERT_EQ(g.event_history.size(), 3u);
    for (const EventHistoryEntry& e : g.event_history)
        EXPECT_FALSE(e.shown) << e.headline;
    EXPECT_EQ(g.event_history[0].headline, "Train Robbers Captured!");  // newest first
    // Sounds are queued in the order the notices were raised, the reverse of the history. The
    // bankruptcy between them has no cue and leaves no gap.
    EXPECT_EQ(app.audio_requests,
              (std::vector{AudioRequest::play_cue(32), AudioRequest::play_cue(31)}));
    EXPECT_TRUE(g.dialogs.empty());
}

TEST(NoticeDrain, AChoiceIsShownOnceWithItsSecondButtonOnlyWhenLabelled) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    struct Case {
        std::string second;
        std::size_t buttons;
    };
    for (const Case& c : {Case{"", 1}, Case{"Later", 2}}) {
        g.dialogs.clear();
        // The world's pending choice is set directly, with no notice record, so the box can only
        // come from this field.
        g.world.pending_choice = sim::ScenarioMessage{"Lay a branch?", "Now", c.second};
        // The id is 9 in both rounds. The second round therefore needs the same id to be shown
        // again once its dialog is gone.
        g.world.pending_id = 9;
        // Two drains stand for two frames in a row; the second must not stack another box for the
        // same choice.
        drain_notices(app);
        drain_notices(app);
        ASSERT_EQ(g.dialogs.size(), 1u) << c.second;
        const MessageBoxDialog& d = g.dialogs[0].get<MessageBoxDialog>();
        EXPECT_EQ(d.text, "Lay a branch?");
        ASSERT_EQ(d.buttons.size(), c.buttons);
        EXPECT_EQ(d.buttons[0], message_button("Now", ButtonAction::AnswerChoice, 0, 9));
        if (c.buttons == 2) {
            EXPECT_EQ(d.buttons[1], message_button("Later", ButtonAction::AnswerChoice, 1, 9));
        }
    }
}

TEST(NoticeDrain, AnEmptyDrainChangesNothingAndAnUnknownKindIsSkipped) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    const auto history = g.event_history;
    // Counts the interface rebuilds. A drain that finds nothing must leave it alone, or every idle
    // frame would rebuild the interface.
    const std::uint64_t r0 = app.rebuilds;
    EXPECT_FALSE(drain_notices(app));
    EXPECT_EQ(app.rebuilds, r0);

    // 22 is the first number after the last known kind, 21, and so tests the edge of the range; 99
    // lies far outside it.
    g.world.sim->notices = {notice_record(99), notice_record(22)};
    EXPECT_FALSE(drain_notices(app));
    EXPECT_TRUE(g.world.sim->notices.empty());
    EXPECT_EQ(g.event_history, history);
    EXPECT_TRUE(g.dialogs.empty());
    EXPECT_TRUE(app.audio_requests.empty());
    // The two records were taken from the queue, so one rebuild is counted for the whole drain
    // even though neither left a trace.
    EXPECT_EQ(app.rebuilds, r0 + 1);
}

TEST(NoticeDrain, AVoteWhoseSideEntryIsMissingKeepsTheRecordsNamesAndTotals) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    // Index 3 points past the list of side entries, to which this test adds none.
    const sim::Notice record = vote_record(9, false, 3);
    // Decoding is called by itself first, which shows the fallback values before any text is made
    // of them.
    const auto decoded = decode_notice(*g.world.sim, record);
    ASSERT_TRUE(decoded);
    const auto& vote = std::get<notice::MergerVote>(decoded->fields);
    EXPECT_EQ(vote.first_name, "Oak Line");
    EXPECT_EQ(vote.second_name, "Elm Road");
    // The fields are the named voters, the public votes and the total. With no side entry the list
    // of voters is empty, but the total stays 400.
    EXPECT_EQ(vote.in_favour, (notice::VoteSide{{}, 100, 400}));
    EXPECT_EQ(vote.against, (notice::VoteSide{{}, 50, 50}));

    g.world.sim->notices = {record};
    drain_notices(app);
    ASSERT_EQ(g.dialogs.size(), 1u);
    // The lines need not add up here: the 300 votes of named holders have no line of their own,
    // yet they remain in the total.
    EXPECT_EQ(g.dialogs[0].get<MessageBoxDialog>().text,
              "Merger Fails!!!\n\nVotes in favor\nOther Investors: 100\n= 400\n\nVotes "
              "against\nOther Investors: 50\n= 50");
    EXPECT_EQ(g.event_history[0].headline, "Merger Fails!!! Oak Line -> Elm Road ($100,000)");
}

TEST(NoticeDrain, NamesFromTheSaveAreFilledOnce) {
    Fixture f;
    App app = running(f);
    const NoticeWorld w = add_notice_world(app);
    GameSession& g = *app.game();
    // The names contain the same marks that the message texts use as placeholders. If a filled
    // line were filled again, the %1 and %2 inside the names would be replaced as well.
    put_name(*g.world.sim, w.company, sim::CompanyRecord::name, "%2 Rail");
    sim::Notice robbery = incident(20, w.second_train, w.company, 2);
    put_text(robbery, sim::TrainIncidentNotice::robber, "%s gang %1");
    g.world.sim->notices = {company_record(7, w.company), robbery};
    drain_notices(app);
    EXPECT_EQ(g.event_history[1].headline, "%2 Rail has declared bankruptcy!");
    EXPECT_EQ(g.event_history[0].headline, "Train #2 has been robbed by %s gang %1!");
}

// The scenario ends: gold (level 2) for the local player.
void win(GameSession& g, std::uint8_t level, std::string_view text = "") {
    sim::ScenarioState state;
    // The state stores the level one higher than the medal, so gold, level 2, is written as 3. The
    // high score row and the campaign medal also hold 3 for gold.
    state.outcome_level = static_cast<std::uint8_t>(level + 1);
    state.outcome_text.assign(text.begin(), text.end());
    g.world.sim->scenario_state = std::move(state);
}

TEST(NoticeDrain, TheEndFrameLaysGameOverUnderThePopUpsAndTheChoiceOnTopOnce) {
    Fixture f;
    App app = running(f);
    const NoticeWorld w = add_notice_world(app);
    app.hiscores.file = f.dir.path() / "scores" / "hiscore.dat";
    GameSession& g = *app.game();
    // The outcome, a notice and a choice are all waiting before a single drain, so their order on
    // the dialog stack is decided within one frame.
    win(g, MEDAL_GOLD, "You linked the coasts.");
    g.campaign = std::pair<std::uint64_t, std::uint64_t>{0, 4};
    g.world.sim->notices = {company_record(7, w.company)};
    g.world.pending_choice = sim::ScenarioMessage{"Retire?", "Yes", "No"};
    g.world.pending_id = 4;
    drain_notices(app);
    // The last dialog is the top one. The player answers the choice first, then reads the notice,
    // and reaches the game over screen last.
    ASSERT_EQ(g.dialogs.size(), 3u);
    EXPECT_EQ(g.dialogs[0].kind(), DIALOG_GAME_OVER);
    EXPECT_EQ(g.dialogs[0].get<GameOverDialog>().medal, MEDAL_GOLD);
    EXPECT_EQ(g.dialogs[0].get<GameOverDialog>().text, "You linked the coasts.");
    EXPECT_EQ(g.dialogs[1].get<MessageBoxDialog>().text, "Oak Line has declared bankruptcy!");
    EXPECT_EQ(g.dialogs[2].get<MessageBoxDialog>().text, "Retire?");
    EXPECT_TRUE(g.game_over);
    EXPECT_TRUE(g.autosave_blocked);
    // The key is the campaign pair set above, (0, 4), and the value is the gold medal as 3.
    const CampaignMedals gold{{{0, 4}, 3}};
    EXPECT_EQ(app.campaign_medals(), gold);

    // Read back from the disk, so it proves that the file was written; the table in memory is
    // compared with it further down.
    const HiscoreTable table = load_hiscores(*app.hiscores.file);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].company, "Oak Line");
    EXPECT_EQ(table[0].scenario, "run");
    EXPECT_EQ(table[0].score, 1234567);
    EXPECT_EQ(table[0].medal, 3);
    EXPECT_EQ(table[0].year, 1850);
    EXPECT_EQ(table[0].month, 1);
    EXPECT_EQ(app.hiscores.table, table);
    EXPECT_EQ(app.hiscores.placed, (std::pair<bool, std::uint64_t>{true, 0}));

    // Later frames see the outcome done.
    drain_notices(app);
    // The outcome is still in the simulation, so without a mark that it was handled each frame
    // would add a dialog and a score row.
    EXPECT_EQ(g.dialogs.size(), 3u);
    EXPECT_EQ(load_hiscores(*app.hiscores.file).size(), 1u);
    EXPECT_EQ(app.campaign_medals(), gold);
}

TEST(NoticeDrain, OutcomesWithoutACompanyALossAndAnotherPlayersWin) {
    // `flag` is the outcome flag and `text` the scenario's own words; `shown` is what the dialog
    // makes of the two. On a loss without words, flag 1 gives the line about another player and
    // flag 0 leaves the text empty.
    struct Case {
        std::uint8_t level;
        std::uint8_t flag;
        std::string text;
        std::string shown;
        CampaignMedals medals;  // what the campaign scenario leaves
    };
    const Case cases[] = {
        {MEDAL_BRONZE, 0, "Narrowly done.", "Narrowly done.", {{{1, 2}, 1}}},
        {MEDAL_LOSS, 1, "", "Another player has won the game.", {}},
        {MEDAL_LOSS, 0, "", "", {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        App app = running(f);
        app.hiscores.file = f.dir.path() / "hiscore.dat";
        // The notice world is not added in this test, so the local player has no company and there
        // is nothing to score.
        GameSession& g = *app.game();
        win(g, c.level, c.text);
        g.campaign = std::pair<std::uint64_t, std::uint64_t>{1, 2};
        // Must follow win(), which replaces the whole scenario state and would reset the flag.
        g.world.sim->scenario_state->outcome_flag = c.flag;
        drain_notices(app);
        ASSERT_EQ(g.dialogs.size(), 1u);
        // The whole dialog is compared. The expected one is built apart from the game, so it takes
        // over the serial of the dialog on the stack, the one value it cannot know.
        EXPECT_EQ(g.dialogs[0], [&] {
            Dialog d = game_over_dialog(c.level, c.shown);
            d.serial = g.dialogs[0].serial;
            return d;
        }());
        // Only the bronze outcome leaves a medal, 1 for scenario (1, 2); both losses leave the
        // campaign as it was.
        EXPECT_EQ(app.campaign_medals(), c.medals);
        // No company of the local player: no score.
        EXPECT_FALSE(fs::exists(*app.hiscores.file));
        EXPECT_FALSE(app.hiscores.placed);
        // Videos may not play in this run.
        EXPECT_FALSE(app.intro_video->player);
    }
}

TEST(NoticeDrain, AFailedHighScoreWriteKeepsTheOldFileAndSaysSo) {
    Fixture f;
    App app = running(f);
    add_notice_world(app);
    const fs::path file = f.dir.path() / "hiscore.dat";
    // An existing row lets the test tell a file that was kept from one that was emptied or half
    // written.
    HiscoreTable old = {{"Elm Road", "coast", 5, 1849, 1, 2}};
    ASSERT_TRUE(save_hiscores(file, old));
    // The temporary file's place is taken by a folder: the write fails.
    fs::create_directories(f.dir.path() / "hiscore.dat.tmp" / "x");
    app.hiscores.file = file;
    GameSession& g = *app.game();
    win(g, MEDAL_SILVER);
    drain_notices(app);
    EXPECT_EQ(load_hiscores(file), old);
    ASSERT_TRUE(g.status_text);
    EXPECT_TRUE(g.status_text->starts_with("Cannot save the high score: ")) << *g.status_text;
    // The new row stays in memory next to the old one, so the table has two rows while the file
    // still has one.
    EXPECT_EQ(app.hiscores.table.size(), 2u);
    // The failed write does not hold back the game over dialog; the error goes to the status text
    // instead.
    ASSERT_EQ(g.dialogs.size(), 1u);
    EXPECT_EQ(g.dialogs[0].kind(), DIALOG_GAME_OVER);
}

// In a network game every computer raises the notices of every human
// company; each shows those of a company, its trains or a person only on
// the computer whose seat plays them, and the world's news everywhere.
TEST(NoticeDrain, ANetworkSeatSeesItsOwnCompanysNoticesAndTheWorldsNewsOnly) {
    Fixture f;
    App app = running(f);
    const NoticeWorld w = add_notice_world(app);
    constexpr std::uint32_t ANNS_SEAT = 7, OTHER_SEAT = 8;
    // The net id on the person's record ties Ann to a seat. Her company and its trains are matched
    // to a seat through her.
    sim::find_record_mut<sim::PersonRecord>(app.game()->world.sim->map, w.person)
        ->set(sim::PersonRecord::net_id, static_cast<std::int32_t>(ANNS_SEAT));
    // The dividends, the margin calls and the arrivals and incidents of the
    // company's trains.
    const auto addressed = [](std::uint8_t kind) { return kind >= 13 && kind <= 20; };
    for (const std::uint32_t seat : {ANNS_SEAT, OTHER_SEAT})
        for (const KindCase& c : kind_cases()) {
            SCOPED_TRACE(std::to_string(seat) + " kind " + std::to_string(c.kind));
            clear_frame(app);
            GameSession& g = *app.game();
            // A new session for every case makes this a network game seen from the seat under
            // test. Only the local net id is set, as the filter needs to know no more than whose
            // screen this is.
            g.world.session = sim::WorldSession{};
            g.world.session->local_net_id = seat;
            sim::Sim& s = *g.world.sim;
            s.notices.push_back(c.record(w, s));
            (void)drain_notices(app);
            // The margin call of kind 14 is another person's.
            const bool for_ann = c.kind != 14;
            // Ann's seat sees 21 of the 22 kinds, all but the margin call of kind 14. The other
            // seat misses the eight kinds from 13 to 20 and sees 14.
            const bool shown = !addressed(c.kind) || (seat == ANNS_SEAT && for_ann);
            EXPECT_EQ(g.event_history.size(), shown ? 1u : 0u);
            if (!shown) {
                // A notice that is filtered out must leave nothing behind, neither a box nor a
                // sound, and not just be missing from the history.
                EXPECT_TRUE(g.dialogs.empty());
                EXPECT_TRUE(app.audio_requests.empty());
            }
        }
}

// The passes' steps of the dating tests: the first train they are handed
// raises "Train Robbers Captured!" once; nothing moves.
sim::PassSteps raising_once(bool& raised) {
    // The steps keep a reference to the caller's flag, which must outlive them. Passing a flag
    // that is already true gives steps that raise nothing.
    return sim::PassSteps{
        [&raised](sim::TrainStepView& view, std::uint64_t, std::uint32_t, std::uint8_t) {
            // The exchange sets the flag and returns its old value in one step, so later trains
            // and later passes find it true.
            if (!std::exchange(raised, true)) view.raise_notice(notice_record(21));
        },
        [](sim::TrainStepView&, std::uint64_t) {}};
}

// Returns the newest match, as the history runs from new to old. No value means that the notice
// never reached the history, which the callers assert on before comparing dates.
std::optional<std::string> captured_date(const GameSession& g) {
    for (const EventHistoryEntry& e : g.event_history)
        if (e.headline == "Train Robbers Captured!") return e.date;
    return std::nullopt;
}

// Two computers of a network game run the same days in lockstep, so the
// daily train pass raises the notice at the same minute on both; the guest
// reads it at once, the host a day later. Both date it alike, by the
// minute it was raised at.
TEST(NoticeDrain, TwoComputersThatReadANoticeAtDifferentMinutesDateItAlike) {
    Fixture f;
    App host = running(f), guest = running(f);
    // Each computer has its own flag; with a shared one the host would use it up and the guest
    // would raise nothing.
    std::array<bool, 2> raised{};
    std::array<std::int32_t, 2> raised_at{};
    for (std::size_t i = 0; i < 2; ++i) {
        App& app = i == 0 ? host : guest;
        add_notice_world(app);
        clear_frame(app);
        sim::World& world = app.game()->world;
        world.session = sim::WorldSession{};
        world.session->peers = {{"Ada", 1, 1}, {"Ben", 2, 1}};
        world.session->local_net_id = static_cast<std::uint32_t>(i + 1);
        const sim::PassSteps steps = raising_once(raised[i]);
        world.advance(sim::MINUTES_PER_DAY, &steps);
        ASSERT_TRUE(raised[i]);
        ASSERT_FALSE(world.sim->notices.empty());
        // Has to be read before the drain, which empties the list of notices.
        raised_at[i] = world.sim->notices.back().minute;
    }
    ASSERT_EQ(raised_at[0], raised_at[1]);
    // Equal clocks show that the two worlds are still in step before only the host runs on.
    ASSERT_EQ(host.game()->world.clock, guest.game()->world.clock);

    (void)drain_notices(guest);
    // The flag is already true from the first day, so the host's second day adds no notice and its
    // only one is read a day late.
    const sim::PassSteps host_steps = raising_once(raised[0]);
    host.game()->world.advance(sim::MINUTES_PER_DAY, &host_steps);
    (void)drain_notices(host);
    // Makes sure that the clocks now show different dates. Otherwise dating by the clock at
    // reading time would pass the comparison below as well.
    ASSERT_NE(format_date(host.lang, host.game()->world.clock),
              format_date(guest.lang, guest.game()->world.clock));

    const std::optional<std::string> on_host = captured_date(*host.game());
    const std::optional<std::string> on_guest = captured_date(*guest.game());
    ASSERT_TRUE(on_host && on_guest);
    EXPECT_EQ(*on_host, *on_guest);
    // Being alike is not enough, as both could be wrong in the same way; the date must also be
    // that of the minute recorded earlier.
    EXPECT_EQ(*on_host, format_date(host.lang, raised_at[0]));
}

// A frame may run days: the entry is dated by the minute the notice was
// raised at, not by the clock when the screen read it.
TEST(NoticeDrain, ANoticeIsDatedByTheMinuteItWasRaisedAtNotTheMinuteItWasRead) {
    Fixture f;
    App app = running(f);
    add_notice_world(app);
    clear_frame(app);
    sim::World& world = app.game()->world;
    // Copied before the advance, since the clock moves on with it.
    const std::int32_t raised_at = world.clock;
    sim::raise_notice(*world.sim, notice_record(21));
    bool raised = true;  // nothing more is raised
    const sim::PassSteps steps = raising_once(raised);
    // Three days pass between raising and reading, so the two dates cannot fall on the same day.
    world.advance(3 * sim::MINUTES_PER_DAY, &steps);
    (void)drain_notices(app);
    const std::optional<std::string> date = captured_date(*app.game());
    ASSERT_TRUE(date);
    EXPECT_EQ(*date, format_date(app.lang, raised_at));
    EXPECT_NE(*date, format_date(app.lang, app.game()->world.clock));
}

// The app is made without starting a game, so there is no session to read from. The drain has to
// notice that first and return without asking for a rebuild.
TEST(NoticeDrain, NothingOutsideAGame) {
    Fixture f;
    App app = f.app();
    const std::uint64_t r0 = app.rebuilds;
    EXPECT_FALSE(drain_notices(app));
    EXPECT_EQ(app.rebuilds, r0);
}

}  // namespace
}  // namespace kelbo::game
