// The rolling credits: the lines' styles, the start offset, the limits of
// scrolling by keys and wheel, the restart after the end, and the lines the
// screen draws at an offset.

#include <gtest/gtest.h>

#include <variant>

#include "app_fixture.hpp"
#include "game/state/menus/credits.hpp"

namespace kelbo::game {
namespace {

// Each text is parsed as a whole, because a line's style depends on what came before it. Plain
// lines count as titles (1) until a braced heading or a line ending in a colon appears, and from
// then on they are entries (4). Braces give style 3, or 2 with the tag [u1], and closed tags in
// front are cut off. An unclosed tag such as "[x Design" stays in the text, and a line without its
// closing brace is a plain entry. Trailing blanks and carriage returns go, leading blanks stay.
TEST(CreditsLines, StylesOfTitlesHeadingsEntriesAndBlanks) {
    struct Case {
        std::string text;
        std::vector<CreditsLine> lines;
    };
    const std::vector<Case> cases = {
        {"Title\nSub title\n{Programming}\nA. Person\nB. Person\n\nMusic:\nC. Person\n",
         {{1, "Title"},
          {1, "Sub title"},
          {3, "Programming"},
          {4, "A. Person"},
          {4, "B. Person"},
          {0, ""},
          {4, "Music:"},
          {4, "C. Person"}}},
        {"{[u1]Producers}\n{[x][y]Art}\n{[x Design}\n{}\n{[b]}\n{[open",
         {{2, "Producers"}, {3, "Art"}, {3, "[x Design"}, {3, ""}, {3, ""}, {4, "{[open"}}},
        {"{[u1][c]Design}", {{2, "Design"}}},
        {"Producer:\nName", {{4, "Producer:"}, {4, "Name"}}},
        {"One\r\nTwo \t\r\n\r\n   \nProducer:\r\nLast",
         {{1, "One"}, {1, "Two"}, {0, ""}, {0, ""}, {4, "Producer:"}, {4, "Last"}}},
        {"  Lead\n", {{1, "  Lead"}}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_credits_lines(c.text), c.lines) << c.text;
}

TEST(CreditsLines, ReadOnceFromTheGameFolderInAnyLetterCaseWithInvalidBytesReplaced) {
    Fixture f;
    // The byte E9 followed by a line break is not valid UTF-8, so the loader must put the
    // replacement character U+FFFD (EF BF BD) in its place.
    f.dir.write("kb3/Credits2.LNG", "Caf\xE9\n{Art}\n");
    App app = f.app();
    load_credits_lines(app);
    ASSERT_TRUE(app.credits.lines);
    EXPECT_EQ(*app.credits.lines, (std::vector<CreditsLine>{{1, "Caf\xEF\xBF\xBD"}, {3, "Art"}}));
    f.dir.write("kb3/Credits2.LNG", "Changed\n");
    // The file now holds one line, so a count that is still 2 shows that the second load kept the
    // lines already in the app.
    load_credits_lines(app);
    EXPECT_EQ(app.credits.lines->size(), 2u);
    EXPECT_TRUE(read_credits_lines(f.dir / "nowhere").empty());
    // With no lines, just the fixed 40 units of the total height are left.
    EXPECT_EQ(credits_total_height({}), 40.0f);
}

// The expected values fit the window height in scaled units less 70, with at least 120: 768 at 150
// % is 512 units, giving -442, and 300 at 200 % is 150 units, where 80 is raised to 120.
TEST(CreditsScroll, StartOffsetsByWindowHeightAndScale) {
    EXPECT_EQ(credits_start_offset(768, 150), -442.0f);
    EXPECT_EQ(credits_start_offset(768, 200), -314.0f);
    EXPECT_EQ(credits_start_offset(300, 200), -120.0f);
}

// An App on the credits screen of a 768-pixel-high window at 200 %, with
// ten plain lines (total height 21 x 10 + 40 = 250).
App credits_screen_app(const Fixture& f) {
    App app = f.app();
    app.ui_scale = 200;
    app.on_resize(1024, 768);
    app.credits.lines = std::vector<CreditsLine>(10, CreditsLine{4, "Name"});
    app.open_front_end_screen(MENU_CREDITS);
    return app;
}

TEST(CreditsScroll, KeysAndWheelStayBetweenTheStartAndTheEnd) {
    Fixture f;
    App app = credits_screen_app(f);
    EXPECT_EQ(app.credits.scroll, -314.0f);
    struct Step {
        KeyCode key;
        bool used;
        float scroll;
    };
    // The steps run in sequence on one scroll value. Arrows move 40 units and pages 300: -274 +
    // 300 = 26, the next page would reach 326 and stops at the total height of 250, and 250 - 300
    // = -50. Unused keys must leave the value alone.
    const std::vector<Step> steps = {
        {KeyCode::ArrowUp, true, -314},    {KeyCode::ArrowDown, true, -274},
        {KeyCode::PageDown, true, 26},     {KeyCode::PageDown, true, 250},
        {KeyCode::PageUp, true, -50},      {KeyCode::End, false, -50},
        {KeyCode::Insert, false, -50},     {KeyCode::ArrowLeft, false, -50},
        {KeyCode::ArrowRight, false, -50}, {KeyCode::Home, true, -314},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(credits_key(app, s.key), s.used) << static_cast<int>(s.key);
        EXPECT_EQ(app.credits.scroll, s.scroll) << static_cast<int>(s.key);
    }
    // A wheel step is 60 units against its sign: -314 + 120 = -194. Ten steps back would pass the
    // start and stop there.
    app.on_wheel(-2);
    EXPECT_EQ(app.credits.scroll, -194.0f);
    app.on_wheel(10);
    EXPECT_EQ(app.credits.scroll, -314.0f);
    // The key handler must refuse keys once another screen is open, even one it uses on the
    // credits.
    app.open_front_end_screen(MENU_MAIN);
    EXPECT_FALSE(credits_key(app, KeyCode::PageDown));
}

TEST(CreditsScroll, RollsAt34UnitsASecondAndRestartsPastTheEnd) {
    Fixture f;
    App app = credits_screen_app(f);
    app.update(1000);
    EXPECT_FLOAT_EQ(app.credits.scroll, -314.0f + 34.0f);
    // At 34 units a second, 20 ms add 0.68. The first update reaches 249.68, still inside the
    // total height of 250; the second would reach 250.36, so the roll starts over.
    app.credits.scroll = 249;
    app.update(20);
    EXPECT_FLOAT_EQ(app.credits.scroll, 249.68f);
    app.update(20);
    EXPECT_EQ(app.credits.scroll, -314.0f);
}

// Collects text and y of each label with text in the current UI, in node order. It reads the nodes
// of the last rebuild, so a changed scroll shows up after rebuild_ui.
std::vector<std::pair<std::string, float>> drawn_credits_lines(const App& app) {
    std::vector<std::pair<std::string, float>> out;
    for (const ui::UiNode& n : app.ui.nodes)
        if (const auto* l = std::get_if<ui::Label>(&n.widget); l && !l->text.empty())
            out.emplace_back(l->text, n.placement.y);
    return out;
}

TEST(CreditsScreen, DrawsOnlyTheLinesWhollyInsideThePanel) {
    Fixture f;
    App app = f.app();
    app.on_resize(800, 600);  // panel height 530
    app.credits.lines =
        std::vector<CreditsLine>{{1, "Title"}, {0, ""}, {3, "Heading"}, {4, "Entry"}};
    app.open_front_end_screen(MENU_CREDITS);
    EXPECT_TRUE(drawn_credits_lines(app).empty());  // the first line would start at 530
    struct Case {
        float scroll;
        std::vector<std::pair<std::string, float>> lines;
    };
    // A line's y is its offset in the text minus the scroll. The heading starts at 60 and the
    // entry at 86 with a height of 21, so at -423 the entry spans 509 to 530 and just fits the
    // panel.
    const std::vector<Case> cases = {
        {0, {{"Title", 0}, {"Heading", 60}, {"Entry", 86}}},
        {1, {{"Heading", 59}, {"Entry", 85}}},       // the title straddles the top
        {-424, {{"Title", 424}, {"Heading", 484}}},  // the entry would end at 531
        {-423, {{"Title", 423}, {"Heading", 483}, {"Entry", 509}}},
    };
    for (const Case& c : cases) {
        app.credits.scroll = c.scroll;
        app.rebuild_ui();
        EXPECT_EQ(drawn_credits_lines(app), c.lines) << c.scroll;
    }
}

}  // namespace
}  // namespace kelbo::game
