/*
 * Builds the game-folder screen as a plain value, feeds it UI events, keys and dialog answers, and
 * reads back its widget tree, status and queued actions. No real dialog is opened: Choose queues a
 * PickFolder action, and the test then answers in the shell's place through game_folder_picked or
 * game_folder_picker_unavailable. The tests never empty the action queue, so the counts they
 * expect add up from one step to the next. Node members such as play_node are indexes into the
 * current tree, so they are read again after a step that may rebuild it. The closing test checks
 * the pixels of the rendered illustration and its alpha conversion.
 */
#include "game/state/first_run/first_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "install_fixture.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

// Reports every variable as unset, so a lookup made through it gives the same answer on any
// machine, whatever Steam or home folder that machine has.
const EnvLookup kNoEnv = [](std::string_view) -> std::optional<std::string> { return {}; };

// Limits the search to one optional folder. With no argument the screen starts without candidates;
// with a complete install it starts with exactly that one.
GameFolderParams params_with(std::optional<fs::path> current = {}) {
    GameFolderParams params;
    // The roots must hold a value before the next line writes through the arrow. The empty value
    // also leaves the other roots unset.
    params.search_roots = SearchRoots{};
    params.search_roots->current = std::move(current);
    return params;
}

// No folder is passed, so the list starts empty and a test can put its own candidates in before it
// calls refresh_game_folder_status.
GameFolderScreen empty_screen(std::uint32_t w = 800, std::uint32_t h = 600) {
    return game_folder_screen(params_with(), w, h, 1.0, kNoEnv);
}

// The reference points into the screen's tree, so call this again after each step instead of
// keeping the result over a rebuild. std::get throws if the node holds another widget, which fails
// the test.
const ui::Label& status_label(const GameFolderScreen& screen) {
    return std::get<ui::Label>(screen.tree.node(*screen.status_node).widget);
}
// Takes a node index instead of a widget id, so a test can also reach a neighbour, as the Quit and
// Back checks do with play_node minus one.
const ui::Button& button(const GameFolderScreen& screen, ui::NodeIndex node) {
    return std::get<ui::Button>(screen.tree.node(node).widget);
}
// The illustration is the only image a tall window shows, so a count of 1 or 0 tells whether it
// was laid out.
std::size_t count_images(const GameFolderScreen& screen) {
    return static_cast<std::size_t>(std::count_if(
        screen.tree.nodes.begin(), screen.tree.nodes.end(),
        [](const ui::UiNode& n) { return std::holds_alternative<ui::Image>(n.widget); }));
}
// The screen is not asked for a title node here, so the label is found by its exact text. The
// reference lives as long as the tree it points into.
const ui::Label& title(const GameFolderScreen& screen) {
    for (const auto& n : screen.tree.nodes)
        if (auto* l = std::get_if<ui::Label>(&n.widget); l && l->text == "Zembrook II") return *l;
    // An exception ends the test with a failure, where a null result would need a check at each
    // call.
    throw std::runtime_error("no title");
}

// Only the height differs between the two windows, 600 against 400, so the missing picture, the
// smaller title and the lower buttons all come from the height.
TEST(GameFolderScreen, LayoutWideAndNarrow) {
    auto wide = empty_screen(800, 600);
    // The panel is the second root. at() throws if the tree has fewer than two, so a changed root
    // order or count shows up here first.
    const auto panel = wide.tree.roots.at(1);
    // The panel leaves 24 units free in each direction: 800 - 24 = 776 across and 600 - 24 = 576
    // down.
    EXPECT_FLOAT_EQ(wide.tree.rects[panel].w, 776.0f);
    EXPECT_FLOAT_EQ(wide.tree.rects[panel].h, 576.0f);
    EXPECT_EQ(wide.illustration_size, 127u);
    EXPECT_EQ(count_images(wide), 1u);
    EXPECT_TRUE(wide.pending_skin.has_value());
    EXPECT_FLOAT_EQ(title(wide).style.size, 34.0f);
    EXPECT_FLOAT_EQ(wide.tree.rects[*wide.play_node].h, 38.0f);
    EXPECT_EQ(wide.tree.focused, wide.list_node);

    auto narrow = empty_screen(800, 400);
    EXPECT_EQ(count_images(narrow), 0u);
    EXPECT_FLOAT_EQ(title(narrow).style.size, 24.0f);
    EXPECT_FLOAT_EQ(narrow.tree.rects[*narrow.play_node].h, 30.0f);

    // A resize to the same size keeps the tree; a new size rebuilds it.
    wide.tree.focused.reset();
    // The first build put the focus on the list and the test has just cleared it. A resize to the
    // same size must not run that first-build step again.
    resize_game_folder_screen(wide, 800, 600);
    EXPECT_FALSE(wide.tree.focused.has_value());
    resize_game_folder_screen(wide, 1000, 700);
    EXPECT_FALSE(wide.tree.focused.has_value());  // focus not given back after the first build
    // The stored width shows that the second resize was really taken, which the cleared focus
    // alone would not prove.
    EXPECT_EQ(wide.window_width, 1000u);
}

TEST(GameFolderScreen, StatusTextsColoursAndButtons) {
    support::TempDir dir("first_run_status");
    test::write_install(dir.path() / "good");
    // This folder has the data directory and default2.lng but neither the archive nor the
    // executable, so exactly those two must be named as missing.
    fs::create_directories(dir.path() / "bad" / "data");
    // One byte is enough: the file then no longer counts as missing, whatever it contains.
    test::write_bytes(dir.path() / "bad" / "default2.lng", formats::Bytes{1});

    auto screen = empty_screen();
    EXPECT_EQ(status_label(screen).text, "No installation found. Choose the folder yourself.");
    EXPECT_FALSE(button(screen, *screen.play_node).enabled);

    // Candidates written straight into the screen do not reach the widgets by themselves. The
    // refresh below carries them into the list and the status line.
    screen.candidates = {InstallCandidate::make(dir.path() / "bad", InstallSource::SteamLibrary),
                         InstallCandidate::make(dir.path() / "good", InstallSource::Gog)};
    refresh_game_folder_status(screen);
    // No row is selected yet, but there are rows now, so the text asks for a pick instead of
    // saying that nothing was found.
    EXPECT_EQ(status_label(screen).text,
              "Pick an installation from the list or choose the folder yourself.");
    const auto& list = std::get<ui::List>(screen.tree.node(*screen.list_node).widget);
    ASSERT_EQ(list.items.size(), 2u);
    // Only the end of the row is compared, because it begins with the path of a temporary folder
    // that differs from run to run.
    EXPECT_TRUE(list.items[0].ends_with("   -   Steam library   (incomplete)")) << list.items[0];
    EXPECT_TRUE(list.items[1].ends_with("   -   GOG")) << list.items[1];

    // The last value of a Changed event is the row, here 0 for the incomplete install. Selecting
    // it is allowed, but Play stays disabled.
    game_folder_events(screen, {{ui::UiEventKind::Changed, FOLDER_LIST_ID, 0}});
    EXPECT_EQ(status_label(screen).text,
              "Not a usable install. Missing: data/KB3.PK2, KB3_AUREX.EXE");
    EXPECT_EQ(status_label(screen).color, 0xff8095eau);
    EXPECT_FALSE(button(screen, *screen.play_node).enabled);

    game_folder_events(screen, {{ui::UiEventKind::Changed, FOLDER_LIST_ID, 1}});
    EXPECT_EQ(status_label(screen).text, "Looks good: this is a Zembrook II install.");
    EXPECT_EQ(status_label(screen).color, 0xff93d3a9u);
    EXPECT_TRUE(button(screen, *screen.play_node).enabled);

    // Choose folder... : Choosing disables both buttons and queues the dialog
    // at the selected row's folder; a second press while choosing is ignored.
    game_folder_events(screen, {{ui::UiEventKind::Activated, FOLDER_CHOOSE_ID, 0},
                                {ui::UiEventKind::Activated, FOLDER_CHOOSE_ID, 0}});
    EXPECT_EQ(status_label(screen).text, "Choosing a folder...");
    EXPECT_FALSE(button(screen, *screen.play_node).enabled);
    EXPECT_FALSE(button(screen, *screen.choose_node).enabled);
    // Two presses came in one batch, yet one action is queued: the first press already set the
    // status to Choosing before the second was handled.
    ASSERT_EQ(screen.actions.size(), 1u);
    const auto& pick = std::get<folder_action::PickFolder>(screen.actions[0]);
    EXPECT_EQ(pick.title, "Select the Zembrook II folder");
    EXPECT_EQ(pick.start, dir.path() / "good");

    // Cancelled: the selected row's status returns.
    game_folder_picked(screen, std::nullopt);
    // Row 1 stayed selected while the dialog was open, so its verdict can be worked out again
    // without a new Changed event.
    EXPECT_EQ(screen.status.kind, GameFolderStatusKind::LooksGood);

    // No dialog at all: the line that says how to name the folder.
    game_folder_events(screen, {{ui::UiEventKind::Activated, FOLDER_CHOOSE_ID, 0}});
    // This answer also ends the choosing state. Without that, Choose would stay disabled and the
    // player could not go on.
    game_folder_picker_unavailable(screen);
    EXPECT_EQ(status_label(screen).text, NO_FOLDER_DIALOG);
    EXPECT_TRUE(button(screen, *screen.choose_node).enabled);
}

// The current folder is itself a complete install, so it is selected while the screen is built and
// no event is needed before the status approves it.
TEST(GameFolderScreen, CompleteCandidateSelectedAtStart) {
    support::TempDir dir("first_run_start");
    test::write_install(dir.path());
    auto screen = game_folder_screen(params_with(dir.path()), 800, 600, 1.0, kNoEnv);
    ASSERT_EQ(screen.candidates.size(), 1u);
    EXPECT_EQ(screen.selection, 0u);
    EXPECT_EQ(status_label(screen).color, 0xff93d3a9u);
}

TEST(GameFolderScreen, ADamagedSettingsFileIsNamedOnTheStatusLineWithWherePlayKeepsIt) {
    support::TempDir dir("first_run_damaged");
    test::write_install(dir.path() / "game");
    const fs::path cfg = dir.path() / "config.toml";
    // The table header is never closed, so this is not valid TOML and cannot be read as settings.
    const std::string damaged = "[display\nbroken";
    test::write_bytes(cfg, formats::Bytes(damaged.begin(), damaged.end()));
    // The first name for the copy is already taken. The screen must move on to the numbered one
    // and not overwrite an older copy.
    test::write_bytes(dir.path() / "config.toml.damaged", formats::Bytes{'x'});
    const fs::path kept = dir.path() / "config.toml.damaged.1";

    auto params = params_with(dir.path() / "game");
    params.config_path = cfg;
    auto screen = game_folder_screen(std::move(params), 800, 600, 1.0, kNoEnv);
    EXPECT_EQ(screen.damaged_copy, kept);
    // The verdict on the folder and the note on the settings share one label, split by a line
    // break, so the note does not hide that the install is usable.
    EXPECT_EQ(status_label(screen).text, "Looks good: this is a Zembrook II install.\n" +
                                             cfg.string() +
                                             " does not read as settings: Play keeps it as " +
                                             kept.string() + " and writes a new one.");
    // The colour differs from the one used for a plain good install, so the note stands out
    // although Play is possible.
    EXPECT_EQ(status_label(screen).color, 0xffc8c0b9u);

    // Play's choice replaces the file and keeps the damaged text under that name.
    Config chosen = screen.config;
    // The choice starts from the screen's own config and changes only the folder, as the save
    // writes a whole config and not a single value.
    chosen.game_dir = dir.path() / "game";
    ASSERT_TRUE(save_game_folder_choice(screen, chosen));
    const auto copy = test::read_bytes(kept);
    EXPECT_EQ(std::string(copy.begin(), copy.end()), damaged);
    EXPECT_TRUE(Config::load(cfg).has_value());
    // The save has used up the reserved name, so it is cleared and the note leaves the status line
    // without a separate refresh.
    EXPECT_EQ(screen.damaged_copy, std::nullopt);
    EXPECT_EQ(status_label(screen).text, "Looks good: this is a Zembrook II install.");

    // A settings file that reads gets no note.
    auto fine = params_with(dir.path() / "game");
    // The same path is used again on purpose: the save above replaced the damaged text with
    // settings that load. This part therefore depends on that save.
    fine.config_path = cfg;
    EXPECT_EQ(game_folder_screen(std::move(fine), 800, 600, 1.0, kNoEnv).damaged_copy,
              std::nullopt);
}

TEST(GameFolderScreen, PickedFolderResult) {
    support::TempDir dir("first_run_pick");
    // The install lies one level below the folder that will be picked, so "one" itself is
    // incomplete and only its subfolder "Game" qualifies.
    test::write_install(dir.path() / "one" / "Game");
    test::write_install(dir.path() / "two" / "A");
    test::write_install(dir.path() / "two" / "B");
    test::write_install(dir.path() / "row");

    auto screen = empty_screen();
    screen.candidates = {InstallCandidate::make(dir.path() / "row", InstallSource::Gog)};
    // An answer counts only while the screen is choosing. Setting the status directly allows
    // several picks in a row without queuing a dialog action for each.
    auto pick = [&](const fs::path& folder) {
        screen.status.kind = GameFolderStatusKind::Choosing;
        game_folder_picked(screen, folder);
    };

    // The same folder spelled differently only selects its row.
    pick(dir.path() / "one" / ".." / "row");
    // "one/../row" resolves to "row", which is already listed. Comparing the spelling alone would
    // have added a second row for the same folder.
    EXPECT_EQ(screen.candidates.size(), 1u);
    EXPECT_EQ(screen.selection, 0u);

    // One complete subfolder replaces the chosen folder, in canonical form.
    pick(dir.path() / "one" / ".");
    ASSERT_EQ(screen.candidates.size(), 2u);
    // The new folder goes to the front and "row" moves down, so the selection is 0 again but now
    // means a different install.
    EXPECT_EQ(screen.candidates[0].path, fs::canonical(dir.path() / "one" / "Game"));
    EXPECT_EQ(screen.candidates[0].source, InstallSource::ChosenByYou);
    EXPECT_EQ(screen.selection, 0u);
    EXPECT_EQ(screen.status.kind, GameFolderStatusKind::LooksGood);

    // Two complete subfolders: the chosen folder itself, incomplete.
    pick(dir.path() / "two");
    ASSERT_EQ(screen.candidates.size(), 3u);
    // With both "A" and "B" complete there is no single right subfolder. The screen does not guess
    // and lists "two" as it was picked.
    EXPECT_EQ(screen.candidates[0].path, fs::canonical(dir.path() / "two"));
    EXPECT_EQ(screen.status.kind, GameFolderStatusKind::Missing);

    // An answer when the screen is not choosing is ignored.
    game_folder_picked(screen, dir.path() / "row");
    // The last pick left the status at Missing, not Choosing. "row" is no longer the first
    // candidate, so taking this answer would have moved the selection away from 0.
    EXPECT_EQ(screen.selection, 0u);
}

TEST(GameFolderScreen, EscapeOnceBackQuitAndPlay) {
    support::TempDir dir("first_run_play");
    test::write_install(dir.path() / "game");
    auto first = empty_screen();
    // The leaving button is built directly before Play, and the index arithmetic here and below
    // relies on that order.
    EXPECT_EQ(button(first, first.play_node.value() - 1).text, "Quit");
    // The two flags are pressed and repeat. A press, a repeat while the key is held and the
    // release must together leave once, or a held Escape would queue several Leave actions.
    game_folder_key(first, KeyCode::Escape, true, false);
    game_folder_key(first, KeyCode::Escape, true, true);
    game_folder_key(first, KeyCode::Escape, false, false);
    ASSERT_EQ(first.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<folder_action::Leave>(first.actions[0]));

    auto params = params_with(dir.path() / "game");
    params.opened_from_game = true;
    // The test never creates the "settings" folder, so the later save has to make it before it can
    // write the file.
    params.config_path = dir.path() / "settings" / "config.toml";
    // The parameters are copied here and not moved, because the checks below still read
    // config_path from them.
    auto over = game_folder_screen(params, 800, 600, 1.0, kNoEnv);
    EXPECT_EQ(button(over, over.play_node.value() - 1).text, "Back");

    // Enter on the focused list plays the selected row; nothing is stored yet.
    game_folder_key(over, KeyCode::Enter, true, false);
    ASSERT_EQ(over.actions.size(), 1u);
    const auto& play = std::get<folder_action::Play>(over.actions[0]);
    EXPECT_EQ(play.folder, dir.path() / "game");
    EXPECT_EQ(play.config.game_dir, dir.path() / "game");
    // Play only queues the folder and the config to store. If the folder then fails to open, the
    // old settings are still untouched.
    EXPECT_FALSE(fs::exists(*params.config_path));

    // Once the folder opened, the choice is stored.
    ASSERT_TRUE(save_game_folder_choice(over, play.config));
    EXPECT_EQ(Config::load(*params.config_path)->game_dir, dir.path() / "game");

    // A settings path that cannot be written keeps the game closed.
    test::write_bytes(dir.path() / "file", formats::Bytes{1});
    // A regular file stands where a directory is needed, so the write fails on every account, even
    // one that ignores permissions.
    over.config_path = dir.path() / "file" / "config.toml";
    EXPECT_FALSE(save_game_folder_choice(over, play.config));
    // Only the opening words are fixed, as the reason after them depends on the system.
    EXPECT_TRUE(status_label(over).text.starts_with("Cannot save the choice: "))
        << status_label(over).text;
}

// The text lies in a node of its own, apart from path_node, which takes the focus. Both exist only
// once the field is shown, so call this after no_dialog.
const ui::Label& path_field(const GameFolderScreen& screen) {
    return std::get<ui::Label>(screen.tree.node(*screen.path_text_node).widget);
}

// Typed text as the window gives it: one key press per character.
void type(GameFolderScreen& screen, std::string_view text) {
    // Characters other than a blank all go out as KeyA: the text argument decides what is
    // inserted, not the key code. Each call sends one byte, which suits ASCII paths.
    for (const char c : text)
        game_folder_key(screen, c == ' ' ? KeyCode::Space : KeyCode::KeyA, true, false,
                        std::string(1, c));
}

// Choose folder... when no folder dialog can be shown.
void no_dialog(GameFolderScreen& screen) {
    // The press comes first because the screen must be choosing when the answer arrives. It leaves
    // a PickFolder action in the queue, so later counts start from 1.
    game_folder_events(screen, {{ui::UiEventKind::Activated, FOLDER_CHOOSE_ID, 0}});
    game_folder_picker_unavailable(screen);
}

TEST(GameFolderScreen, WithoutAFolderDialogThePathIsTypedAndCheckedLikeAChosenFolder) {
    support::TempDir dir("first_run_typed");
    test::write_install(dir.path() / "Zembrook II");
    fs::create_directories(dir.path() / "empty");

    auto screen = empty_screen();
    EXPECT_FALSE(screen.path_node.has_value());  // a dialog may yet be there
    // Kept as a number before the field appears, since the layout that follows replaces the
    // rectangles.
    const float list_h = screen.tree.rects[*screen.list_node].h;
    no_dialog(screen);
    EXPECT_EQ(status_label(screen).text,
              "No folder dialog is available here. Type the folder's path below and press OK.");
    ASSERT_TRUE(screen.path_node && screen.path_ok_node && screen.path_text_node);
    EXPECT_EQ(screen.tree.focused, screen.path_node);
    // The underscore is the caret, drawn while the field has the focus. It is not part of
    // typed_path, which is why OK is disabled beside it.
    EXPECT_EQ(path_field(screen).text, "_");  // nothing to start from: no row, no home
    EXPECT_FALSE(button(screen, *screen.path_ok_node).enabled);
    EXPECT_EQ(button(screen, *screen.path_ok_node).text, "OK");
    // The field lies between the status line and the buttons; the list gives way.
    const auto& rects = screen.tree.rects;
    // y grows downwards, so the bottom edge of each part must be smaller than the top of the next:
    // status line, field, buttons.
    EXPECT_LT(rects[*screen.status_node].y + rects[*screen.status_node].h,
              rects[*screen.path_node].y);
    EXPECT_LT(rects[*screen.path_node].y + rects[*screen.path_node].h, rects[*screen.play_node].y);
    EXPECT_FLOAT_EQ(rects[*screen.path_ok_node].x, rects[*screen.play_node].x);
    EXPECT_LT(screen.tree.rects[*screen.list_node].h, list_h);
    EXPECT_TRUE(screen.actions.size() == 1 &&
                std::holds_alternative<folder_action::PickFolder>(screen.actions[0]));

    // Typing, a blank among it, and Backspace for a slip.
    type(screen, (dir.path() / "emptyx").string());
    // Removes the stray "x", which leaves the path of the "empty" folder that exists on disk.
    game_folder_key(screen, KeyCode::Backspace, true, false);
    EXPECT_EQ(*screen.typed_path, (dir.path() / "empty").string());
    EXPECT_EQ(path_field(screen).text.back(), '_');
    EXPECT_TRUE(button(screen, *screen.path_ok_node).enabled);
    // A folder without the game: listed and refused as a chosen one would be.
    game_folder_key(screen, KeyCode::Enter, true, false);
    // Enter in the field acts as OK. The typed folder takes the same way as a picked one and is
    // listed even though it cannot be played.
    ASSERT_EQ(screen.candidates.size(), 1u);
    EXPECT_EQ(screen.candidates[0].source, InstallSource::ChosenByYou);
    EXPECT_EQ(status_label(screen).text,
              "Not a usable install. Missing: data/KB3.PK2, KB3_AUREX.EXE, default2.lng");
    EXPECT_FALSE(button(screen, *screen.play_node).enabled);
    EXPECT_EQ(screen.tree.focused, screen.path_node);  // to correct it

    // The right folder, typed over: its row, usable, and Play takes the focus.
    while (!screen.typed_path->empty())
        game_folder_key(screen, KeyCode::Backspace, true, true);
    // The blanks at both ends are ignored when the folder is checked, while the one inside the
    // name must survive. typed_path itself keeps them all, as the last check of this test shows.
    type(screen, "  " + (dir.path() / "Zembrook II").string() + " ");
    game_folder_key(screen, KeyCode::Enter, true, false);
    // The refused "empty" folder stays in the list, and the usable one is placed before it.
    ASSERT_EQ(screen.candidates.size(), 2u);
    EXPECT_EQ(screen.candidates[0].path, fs::canonical(dir.path() / "Zembrook II"));
    EXPECT_EQ(status_label(screen).text, "Looks good: this is a Zembrook II install.");
    EXPECT_EQ(screen.tree.focused, screen.play_node);
    EXPECT_TRUE(path_field(screen).text.ends_with("Zembrook II "))  // no caret without the focus
        << path_field(screen).text;
    // The focus moved to Play after the good path, so a second Enter starts the game without
    // another key in between.
    game_folder_key(screen, KeyCode::Enter, true, false);
    ASSERT_EQ(screen.actions.size(), 2u);
    EXPECT_EQ(std::get<folder_action::Play>(screen.actions[1]).folder,
              fs::canonical(dir.path() / "Zembrook II"));

    // Choose folder... goes back to the field rather than to a dialog that is not there.
    game_folder_events(screen, {{ui::UiEventKind::Activated, FOLDER_CHOOSE_ID, 0}});
    EXPECT_EQ(screen.tree.focused, screen.path_node);
    // Still two actions, PickFolder and Play: once the dialog is known to be unavailable, Choose
    // does not queue a request for it again.
    EXPECT_EQ(screen.actions.size(), 2u);
    // Escape leaves the field, not the program; then it leaves.
    game_folder_key(screen, KeyCode::Escape, true, false);
    // The first Escape only moves the focus to the list. The second finds the field without focus
    // and queues Leave.
    EXPECT_EQ(screen.tree.focused, screen.list_node);
    EXPECT_EQ(screen.actions.size(), 2u);
    game_folder_key(screen, KeyCode::Escape, true, false);
    ASSERT_EQ(screen.actions.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<folder_action::Leave>(screen.actions[2]));

    // A rebuild keeps the typed text and a focused field.
    screen.tree.focused = screen.path_node;
    resize_game_folder_screen(screen, 1000, 700);
    // The node index is read again after the rebuild, since the field may have another place in
    // the new tree.
    EXPECT_EQ(screen.tree.focused, screen.path_node);
    EXPECT_EQ(*screen.typed_path, "  " + (dir.path() / "Zembrook II").string() + " ");
}

TEST(GameFolderScreen, ThePathFieldStartsWhereTheDialogWouldAndShowsTheEndOfALongPath) {
    support::TempDir dir("first_run_start_at");
    test::write_install(dir.path() / "game");
    auto screen = game_folder_screen(params_with(dir.path() / "game"), 800, 600, 1.0, kNoEnv);
    no_dialog(screen);
    // The closing slash lets the player go on typing a subfolder at once.
    const std::string start = (dir.path() / "game").string() + "/";
    EXPECT_EQ(*screen.typed_path, start);
    EXPECT_TRUE(path_field(screen).text.ends_with("game/_")) << path_field(screen).text;

    type(screen, std::string(300, 'x') + "/end");
    const std::string shown = path_field(screen).text;
    // The front is cut and replaced by dots, so the end being typed stays in view. typed_path
    // still holds the whole text.
    EXPECT_TRUE(shown.starts_with("...")) << shown;
    EXPECT_TRUE(shown.ends_with("x/end_")) << shown;
    // A loose bound is enough: more than 300 characters were typed, and how many fit depends on
    // the font and the field width.
    EXPECT_LT(shown.size(), 120u);
    // The field holds at most its limit.
    type(screen, std::string(FOLDER_PATH_MAX_BYTES, 'y'));
    // The field was already partly full, so typing a full limit more must overflow. The surplus
    // characters are dropped and the text already there stays.
    EXPECT_EQ(screen.typed_path->size(), FOLDER_PATH_MAX_BYTES);
}

TEST(GameFolderScreen, TypedPathsLoseBlanksAndQuotesAndStartFromHome) {
    const fs::path home = "/home/player";
    // Each pair gives the typed text and the folder it must mean. Paths are compared by their
    // text, so none of these folders has to exist.
    struct Case {
        const char* typed;
        fs::path folder;
    };
    for (const Case& c :
         {Case{"  /games/zb2 ", "/games/zb2"}, Case{"\"/games/Zembrook II\"", "/games/Zembrook II"},
          Case{"'/games/zb2'", "/games/zb2"}, Case{"~", home},
          Case{"~/games/zb2", home / "games/zb2"}, Case{"~player/zb2", "~player/zb2"},
          Case{"\"/games", "\"/games"}}) {
        // Quotes go only as a pair, so the lone one in the last case stays. A tilde stands for
        // home only when alone or before a slash, so "~player/zb2" is left as typed.
        EXPECT_EQ(typed_folder_path(c.typed, home), c.folder) << c.typed;
    }
    // Without a home folder there is nothing to put in place of the tilde, so the text is kept.
    EXPECT_EQ(typed_folder_path("~/zb2", std::nullopt), fs::path("~/zb2"));
}

}  // namespace
}  // namespace kelbo::game

namespace kelbo::game {
namespace {

TEST(GameFolderBadge, RendersStraightAlphaAtItsSize) {
    auto badge = render_game_folder_illustration(128);
    ASSERT_TRUE(badge.has_value());
    EXPECT_EQ(badge->width, 128u);
    EXPECT_EQ(badge->height, 128u);
    // Pixels lie row by row with four bytes each. For (64, 5) the offset is (5 * 128 + 64) * 4 =
    // 2816. The 128 must match the size asked for above.
    auto at = [&](std::uint32_t x, std::uint32_t y) {
        const auto* p = &badge->pixels[(y * 128u + x) * 4u];
        return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(0, 0)[3], 0);      // outside the rings
    EXPECT_EQ(at(64, 64)[3], 255);  // inside the disc
    // The gold ring at radius 236 of 512: red above green above blue.
    const auto ring = at(64, 64 - 59);
    EXPECT_EQ(ring[3], 255);
    EXPECT_GT(ring[0], ring[1]);
    EXPECT_GT(ring[1], ring[2]);
    EXPECT_EQ(render_game_folder_illustration(1)->width, 16u);  // clamped

    // Four premultiplied pixels, one for each case: half alpha, zero alpha, full alpha, and a
    // colour larger than its alpha.
    std::vector<std::uint8_t> px = {100, 50, 0, 128, 7, 8, 9, 0, 1, 2, 3, 255, 200, 200, 200, 100};
    straight_alpha(px);
    // 100 * 255 / 128 gives 199 and 50 * 255 / 128 = 99.6 rounds up to 100. Zero alpha leaves 7,
    // 8, 9 alone, as there is nothing to divide by. 200 * 255 / 100 = 510 is held at 255.
    EXPECT_EQ(px, (std::vector<std::uint8_t>{199, 100, 0, 128, 7, 8, 9, 0, 1, 2, 3, 255, 255, 255,
                                             255, 100}));
}

}  // namespace
}  // namespace kelbo::game
