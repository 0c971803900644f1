// The dialog stack of a running game: pushes and pops with their rebuilds,
// a Game Over page that ends the game, the answers to choice questions, the
// message box buttons and the dialogs opened by name.
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "dispatch/input_fixture.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/open_by_name.hpp"
#include "state/mp_fixture.hpp"

namespace kelbo::game {
namespace {

// A record of the kind numbered `kind`, every field at its default.
template <std::size_t... I>
DialogBody default_of_kind(std::size_t kind, std::index_sequence<I...>) {
    // emplace needs its index at compile time while kind is known only at run time. The fold below
    // tries every index and emplaces where it equals kind; a kind past the last one would leave
    // the first record in place.
    DialogBody body;
    ((kind == I ? (body.emplace<I>(), 0) : 0), ...);
    return body;
}

// Supplies the indices 0 up to DIALOG_KIND_COUNT - 1, so a record added to the variant is covered
// once the count grows with it.
DialogBody default_of_kind(std::size_t kind) {
    return default_of_kind(kind, std::make_index_sequence<DIALOG_KIND_COUNT>{});
}

TEST(DialogStack, EveryKindIsPushedAndDrawnOverTheBackdrop) {
    Fixture f;
    for (std::uint8_t kind = 0; kind < DIALOG_KIND_COUNT; ++kind) {
        SCOPED_TRACE(int(kind));
        // A new game for each kind, which is why the serial below is 1 every time.
        App app = running(f);
        app.push_dialog(Dialog(default_of_kind(kind)));
        const GameSession& g = *app.game();
        ASSERT_EQ(g.dialogs.size(), 1u);
        EXPECT_EQ(g.dialogs.back().kind(), kind);
        EXPECT_EQ(g.dialogs.back().serial, 1u);
        ui::UiTree tree(100);
        draw_dialog(app, tree);
        // The backdrop, then the dialog's own nodes.
        EXPECT_GT(tree.nodes.size(), 1u);
    }
}

// A kind's number is the place of its record in the variant. Inserting or moving a record shifts
// the numbers after it, and the constants must move along; checks at the start, middle and end
// catch a shift.
TEST(DialogStack, AKindsNumberIsItsRecordsPlace) {
    EXPECT_EQ(DIALOG_MESSAGE_BOX, 0);
    EXPECT_EQ(DIALOG_STATION, 2);
    EXPECT_EQ(DIALOG_TRAIN_WINDOW, 5);
    EXPECT_EQ(DIALOG_FINANCE, 14);
    EXPECT_EQ(DIALOG_COMPANY_NAME_LOGO, 18);
    EXPECT_EQ(DIALOG_KIND_COUNT, 19);
    EXPECT_EQ(Dialog(StationDialog{4}).kind(), DIALOG_STATION);
    EXPECT_EQ(Dialog(station_dialog(4)).get<StationDialog>().station, 4u);
    // as() gives null when the dialog holds another record, so it can be used to ask for a kind,
    // while get() is used where the kind is known.
    EXPECT_EQ(Dialog(ReportsDialog{}).as<FinanceDialog>(), nullptr);
}

TEST(DialogStack, PushAndPopRebuildOncePopOfAnEmptyStackDoesNothing) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    // Counting from here leaves out the rebuilds that starting the game caused.
    const std::uint64_t r0 = app.rebuilds;
    app.pop_dialog();
    EXPECT_EQ(app.rebuilds, r0);
    app.push_dialog(FileMenuDialog{});
    app.push_dialog(newspaper_dialog("Headline", "", "Body"));
    EXPECT_EQ(app.rebuilds, r0 + 2);
    ASSERT_EQ(g.dialogs.size(), 2u);
    // Serials grow with each push, so two dialogs on the stack can be told apart even when they
    // are of the same kind.
    EXPECT_LT(g.dialogs[0].serial, g.dialogs[1].serial);
    app.pop_dialog();
    EXPECT_EQ(app.rebuilds, r0 + 3);
    ASSERT_EQ(g.dialogs.size(), 1u);
    EXPECT_EQ(g.dialogs.back().kind(), DIALOG_FILE_MENU);  // the one below comes back
}

TEST(DialogStack, OutsideAGamePushOnlyRebuildsAndPopDoesNothing) {
    Fixture f;
    // An app that is not in a game. A push has no stack to go to, so the dialog is dropped and
    // just the rebuild remains.
    App app = f.app();
    const std::uint64_t r0 = app.rebuilds;
    app.push_dialog(FileMenuDialog{});
    EXPECT_EQ(app.rebuilds, r0 + 1);
    app.pop_dialog();
    EXPECT_EQ(app.rebuilds, r0 + 1);
    EXPECT_EQ(app.game(), nullptr);
}

TEST(DialogStack, PoppingAGameOverEndsTheGameWithOtherDialogsBelow) {
    Fixture f;
    App app = running(f);
    app.push_dialog(FileMenuDialog{});
    app.push_dialog(message_box_dialog("", "Text", {}));
    app.push_dialog(game_over_dialog(MEDAL_GOLD, ""));
    // One pop is enough: the two dialogs below go with the game and don't come back, and the app
    // returns to the front end.
    app.pop_dialog();
    EXPECT_EQ(app.game(), nullptr);
    EXPECT_NE(app.front_end(), nullptr);
}

// An answer is matched to the world's question by its id. On a match it becomes a command;
// otherwise it is kept in pending_choice_answers as a pair of message id and button.
TEST(DialogStack, AnAnswerTheWorldWaitsForGoesByTheCommandRoadAnyOtherIsQueued) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    app.answer_choice(2, 1);  // nothing pending
    g.world.pending_choice = sim::ScenarioMessage{};
    g.world.pending_id = 4;
    // The world waits for question 4, so an answer to 3 must leave that question open.
    app.answer_choice(3, 0);  // another question
    EXPECT_TRUE(g.world.pending_choice);
    EXPECT_EQ(app.pending_choice_answers,
              (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{2, 1}, {3, 0}}));
    app.answer_choice(4, 1);
    EXPECT_FALSE(g.world.pending_choice);
    // Still the two from before: the answer that matched was not queued as well.
    EXPECT_EQ(app.pending_choice_answers.size(), 2u);

    // In a network game of two the answer is relayed, not applied here.
    mp_fixtures::network_game(g, 2);
    // The question has to be set again, as the answer to number 4 cleared it.
    g.world.pending_choice = sim::ScenarioMessage{};
    g.world.pending_id = 6;
    app.answer_choice(6, 0);
    const auto relayed = mp_fixtures::submitted(g);
    ASSERT_EQ(relayed.size(), 1u);
    const auto* sent = std::get_if<sim::cmd::AnswerChoice>(&relayed[0].value);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->message_id, 6u);
    EXPECT_EQ(sent->button, 0);
    // Submitting the command doesn't close the question on this machine; it stays pending after
    // the answer has been sent.
    EXPECT_TRUE(g.world.pending_choice);
}

// Message box buttons have the ids 710 plus their index, so a click on an id past the last button
// must neither answer nor close.
TEST(DialogStack, MessageBoxButtonsActOnlyOnTheButtonsShown) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    app.push_dialog(message_box_dialog("", "Cash or land?",
                                       {message_button("Cash", ButtonAction::AnswerChoice, 0, 9),
                                        message_button("Land", ButtonAction::AnswerChoice, 1, 9)}));
    app.dispatch_ui_events({click(713)});  // index 3 of two buttons
    ASSERT_EQ(g.dialogs.size(), 1u);
    // 711 is index 1, "Land", which carries button 1 of message 9. No question is pending in the
    // world, so the answer ends up in the queue as {9, 1}, and the dialog closes.
    app.dispatch_ui_events({click(711)});
    EXPECT_TRUE(g.dialogs.empty());
    EXPECT_EQ(app.pending_choice_answers,
              (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{9, 1}}));

    // The placeholder's one OK button (710) closes it; no other index does.
    app.push_dialog(tool_placeholder_dialog(3));
    app.dispatch_ui_events({click(711)});
    ASSERT_EQ(g.dialogs.size(), 1u);
    app.dispatch_ui_events({click(710)});
    EXPECT_TRUE(g.dialogs.empty());
}

TEST(DialogStack, TheFileMenuAsksBeforeLeavingTheGame) {
    Fixture f;
    App app = running(f);
    app.push_dialog(FileMenuDialog{});
    // The menu entry for leaving the game. It takes the File menu off and puts a question in its
    // place, so the stack still holds one dialog.
    app.dispatch_ui_events({click(743)});
    GameSession& g = *app.game();
    ASSERT_EQ(g.dialogs.size(), 1u);
    EXPECT_EQ(g.dialogs[0].get<MessageBoxDialog>().title, "Main Menu");
    EXPECT_EQ(g.dialogs[0].get<MessageBoxDialog>().text,
              "Are you sure you want to return to the main menu?\n\n(Unsaved games will be lost.)");
    ASSERT_EQ(g.dialogs[0].get<MessageBoxDialog>().buttons.size(), 2u);
    // The first button is the one that leaves, which is why 710 is clicked below.
    EXPECT_EQ(g.dialogs[0].get<MessageBoxDialog>().buttons[0].action,
              action_code(ButtonAction::MainMenu));
    // This ends the game, so g must not be used any more; the check asks the app again.
    app.dispatch_ui_events({click(710)});
    EXPECT_EQ(app.game(), nullptr);
}

TEST(DialogStack, EscapeClosesTheTopAndOnAGameOverPageEndsTheGame) {
    Fixture f;
    App app = running(f);
    // The game-over page is pushed first and the newspaper over it, so the first Escape must close
    // just the newspaper and the second one end the game.
    app.push_dialog(game_over_dialog(MEDAL_SILVER, ""));
    app.push_dialog(newspaper_dialog("Headline", "", "Body"));
    // The arguments after the key say that it is pressed and not a repeat, with no text attached.
    app.on_key(KeyCode::Escape, true, false, std::nullopt);
    ASSERT_NE(app.game(), nullptr);
    ASSERT_EQ(app.game()->dialogs.size(), 1u);
    app.on_key(KeyCode::Escape, true, false, std::nullopt);
    EXPECT_EQ(app.game(), nullptr);
}

TEST(DialogStack, TheDrawnButtonsTakeTheClicksAndTheBackdropTheRest) {
    Fixture f;
    App app = running(f);
    app.window_width = 1280;
    app.window_height = 720;
    app.push_dialog(FileMenuDialog{});
    // The Cancel button's rectangle is looked up in the laid-out tree, so the test doesn't depend
    // on where the dialog is placed. Rectangles and nodes share their index.
    std::optional<ui::UiRect> cancel;
    for (ui::NodeIndex i = 0; i < app.ui.nodes.size(); ++i)
        if (const auto* b = std::get_if<ui::Button>(&app.ui.nodes[i].widget); b && b->id == 700)
            cancel = app.ui.rects[i];
    ASSERT_TRUE(cancel);
    // A button event has no position of its own, so the cursor is moved first; press and release
    // together make the click.
    const auto click_at = [&](float x, float y) {
        app.on_cursor_moved(x, y);
        app.on_mouse_button(true, true);
        app.on_mouse_button(true, false);
    };
    const float zoom = app.game()->camera.zoom;
    // A point in the window's corner, well outside the dialog. The unchanged zoom shows that no
    // control of the game beneath took the click.
    click_at(5, 5);  // the dimmed game under the dialog takes nothing
    ASSERT_EQ(app.game()->dialogs.size(), 1u);
    EXPECT_EQ(app.game()->camera.zoom, zoom);
    click_at(cancel->x + cancel->w / 2, cancel->y + cancel->h / 2);
    EXPECT_TRUE(app.game()->dialogs.empty());
}

// Numbers after the name are clamped to what exists: tool-9 becomes tool 7 and year-end-7 page 3.
// A suffix that is no number, or none at all, gives 0.
TEST(OpenDialogByName, OpensEachKindWithItsFields) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        // Compared only for dialogs that have a page; likewise tool below. The other cases leave
        // both at 0 and they go unchecked.
        std::uint64_t page = 0;
        std::uint64_t tool = 0;
    };
    const Case cases[] = {
        {"tool-9", DIALOG_TOOL_PLACEHOLDER, 0, 7},
        {"tool-3", DIALOG_TOOL_PLACEHOLDER, 0, 3},
        {"tool-x", DIALOG_TOOL_PLACEHOLDER, 0, 0},
        {"year-end-7", DIALOG_ANNUAL_REPORT, 3},
        {"year-end-+", DIALOG_ANNUAL_REPORT, 0},
        {"year-end", DIALOG_ANNUAL_REPORT, 0},
        {"history", DIALOG_EVENT_HISTORY},
        {"goals", DIALOG_VICTORY_CONDITIONS},
        {"file", DIALOG_FILE_MENU},
        {"news", DIALOG_NEWSPAPER},
        {"dialog", DIALOG_MESSAGE_BOX},
        {"choice", DIALOG_MESSAGE_BOX},
        {"speed-record", DIALOG_MESSAGE_BOX},
        {"win-bronze", DIALOG_GAME_OVER},
        {"lose", DIALOG_GAME_OVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        App app = running(f);
        // Returns whether the name was recognised.
        ASSERT_TRUE(open_dialog_by_name(app, c.name));
        const GameSession& g = *app.game();
        ASSERT_EQ(g.dialogs.size(), 1u);
        const Dialog& d = g.dialogs[0];
        EXPECT_EQ(d.kind(), c.kind);
        if (const auto* report = d.as<AnnualReportDialog>()) {
            EXPECT_EQ(report->page, c.page);
        }
        if (const auto* tool = d.as<ToolPlaceholderDialog>()) {
            EXPECT_EQ(tool->tool, c.tool);
        }
    }
}

TEST(OpenDialogByName, TheSamplesWithoutScenarioMessages) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    // Each name opened here goes on top of the ones before, so the checks read the back of the
    // stack.
    ASSERT_TRUE(open_dialog_by_name(app, "choice"));
    // A copy, not a reference: later opens push onto the same stack and may move its elements.
    const MessageBoxDialog choice = g.dialogs.back().get<MessageBoxDialog>();
    EXPECT_EQ(choice.title, "");
    EXPECT_EQ(choice.text, "The town council offers you a gift. Take the cash now, or the land?");
    // The two buttons carry the answers 0 and 1 to message 2, in the order in which they are
    // shown.
    EXPECT_EQ(choice.buttons,
              (std::vector<MessageButton>{
                  message_button("Take the cash", ButtonAction::AnswerChoice, 0, 2),
                  message_button("Take the land", ButtonAction::AnswerChoice, 1, 2)}));
    ASSERT_TRUE(open_dialog_by_name(app, "news"));
    EXPECT_EQ(g.dialogs.back().get<NewspaperDialog>().headline, "Railroad reaches the coast!");
    EXPECT_EQ(g.dialogs.back().get<NewspaperDialog>().subheadline,
              "Crowds cheer as the first train arrives");
    ASSERT_TRUE(open_dialog_by_name(app, "dialog"));
    EXPECT_EQ(g.dialogs.back().get<MessageBoxDialog>().title, "Encouragement");
    ASSERT_TRUE(open_dialog_by_name(app, "win-gold"));
    EXPECT_EQ(g.dialogs.back().get<GameOverDialog>().medal, MEDAL_GOLD);
    EXPECT_EQ(g.dialogs.back().get<GameOverDialog>().text, "");
}

// The suffix is the number of dialogs to pop. Without one, or with one that is no number, a single
// dialog goes; "--2" counts as 2, and a number larger than the stack empties it.
TEST(OpenDialogByName, DismissPopsAtMostTheDialogsOnTheStack) {
    struct Case {
        const char* name;
        std::size_t open;
        std::size_t left;
    };
    const Case cases[] = {
        {"dismiss-3", 2, 0},
        {"dismiss-x", 2, 1},
        {"dismiss", 3, 2},
        {"dismiss--2", 3, 1},
        {"dismiss-18446744073709551615", 4, 0},
        {"dismiss-0", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        App app = running(f);
        for (std::size_t i = 0; i < c.open; ++i)
            app.push_dialog(FileMenuDialog{});
        // True even for dismiss-0, which pops nothing: the result tells that the name is known,
        // not that the stack changed.
        EXPECT_TRUE(open_dialog_by_name(app, c.name));
        EXPECT_EQ(app.game()->dialogs.size(), c.left);
    }
}

TEST(OpenDialogByName, UnknownNamesAndNoGameOpenNothing) {
    Fixture f;
    App app = running(f);
    // Names are matched by exact case, so "Goals" fails where "goals" opens. "founding" and
    // "station" name dialogs that exist but can't be opened this way.
    for (const char* name : {"nosuch", "Goals", "fin-x", "founding", "station"})
        EXPECT_FALSE(open_dialog_by_name(app, name)) << name;
    EXPECT_TRUE(app.game()->dialogs.empty());
    // The same app opens known names afterwards, so the refusals above were due to the names and
    // not to its state.
    EXPECT_TRUE(open_dialog_by_name(app, "reports"));
    EXPECT_TRUE(open_dialog_by_name(app, "year-end"));
    EXPECT_TRUE(open_dialog_by_name(app, "goals"));
    // An app outside a game refuses even a known name, as there is no stack to open it on.
    App front = f.app();
    EXPECT_FALSE(open_dialog_by_name(front, "goals"));
}

}  // namespace
}  // namespace kelbo::game
