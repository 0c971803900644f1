// The Save/Load browser over folders of the test's own: its rows and their
// order and tags, the preview of a row and its fallbacks, the typed name, the
// two-press delete and the window's widgets, reached through the events and
// keys the application routes to it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <unistd.h>
#include <utime.h>

#include "build_dialogs_fixture.hpp"
#include "game/gamedir/row_labels.hpp"
#include "game/saves/saves.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

// The time of saving shown as UTC, whatever the machine's zone.
struct UtcZone {
    UtcZone() {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};

SaveMeta browser_meta(SaveKind kind, std::uint64_t saved_at, std::string scenario = "Twin Rivers") {
    SaveMeta m;
    m.version = 1;
    m.kind = kind;
    m.scenario = std::move(scenario);
    m.company = "Great Western";
    m.year = 1861;
    m.month = 3;
    m.day = 4;
    m.cash = 1250000;
    m.saved_at = saved_at;
    return m;
}

SaveThumbnail grey_thumbnail(std::uint32_t w, std::uint32_t h) {
    return {w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 3, 0x80)};
}

void write_browser_set(const fs::path& folder, std::string_view stem, const SaveMeta& meta,
                       std::optional<SaveThumbnail> thumbnail = grey_thumbnail(4, 3)) {
    ASSERT_TRUE(save_game(folder, stem, test::game_image(), meta, thumbnail));
}

const ui::List& browser_list(const App& app) {
    const ui::List* list = widget_of<ui::List>(app.ui, 9000);
    EXPECT_NE(list, nullptr);
    static const ui::List none;
    return list ? *list : none;
}

const ui::Button& browser_button(const App& app, std::uint32_t id) {
    const ui::Button* b = widget_of<ui::Button>(app.ui, id);
    EXPECT_NE(b, nullptr) << id;
    static const ui::Button none;
    return b ? *b : none;
}

void browser_key(App& app, KeyCode code, std::optional<std::string> text = std::nullopt,
                 bool repeat = false) {
    app.on_key(code, true, repeat, text);
    app.on_key(code, false, false, std::nullopt);
}

void select_browser_row(App& app, std::uint64_t row) {
    app.dispatch_ui_events({{ui::UiEventKind::Changed, 9000, row}});
}

// A saves folder the game cannot list hides every own save: the dialog says
// so under the list, naming the folder, and still offers the game folder's
// games.
void expect_unreadable_saves_reported(App& app, const std::string& cause) {
    const fs::path saves = *app.saves_dir;
    open_saves_browser(app, true);
    ASSERT_EQ(app.overlay, OverlayWindow::SaveLoad);
    EXPECT_EQ(app.saves_browser.message,
              "Cannot read the saves folder: " + saves.string() + ": " + cause);
    EXPECT_TRUE(app.saves_browser.message_is_error);
    EXPECT_EQ(browser_list(app).items, std::vector<std::string>{"Winter  (original)"});
}

// A file where the folder should be stops anyone, root too.
TEST(SavesBrowser, ASavesFolderThatIsAFileIsReportedInTheDialog) {
    Fixture f;
    App app = f.app();
    f.file("kb3/games/Winter.GAM", test::game_image());
    fs::remove_all(*app.saves_dir);
    f.file("saves", test::game_image());
    expect_unreadable_saves_reported(app, "Not a directory");
}

TEST(SavesBrowser, ASavesFolderWithoutReadPermissionIsReportedInTheDialog) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root, which reads a folder of mode 000";
    Fixture f;
    App app = f.app();
    f.file("kb3/games/Winter.GAM", test::game_image());
    write_browser_set(*app.saves_dir, "beta", browser_meta(SaveKind::Manual, 2000));
    fs::permissions(*app.saves_dir, fs::perms::none);
    expect_unreadable_saves_reported(app, "Permission denied");
    fs::permissions(*app.saves_dir, fs::perms::owner_all);
}

// The game folder's games folder that cannot be listed is told as the saves
// folder is, while the own saves stay listed.
TEST(SavesBrowser, AGamesFolderThatIsALinkLoopIsReportedInTheDialog) {
    Fixture f;
    App app = f.app();
    write_browser_set(*app.saves_dir, "beta", browser_meta(SaveKind::Manual, 2000));
    const fs::path games = app.game_dir / "games";
    fs::remove_all(games);
    fs::create_symlink("games", games);
    open_saves_browser(app, true);
    ASSERT_EQ(app.overlay, OverlayWindow::SaveLoad);
    EXPECT_EQ(app.saves_browser.message,
              "Cannot read the saves folder: " + games.string() + ": " +
                  std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
    EXPECT_TRUE(app.saves_browser.message_is_error);
    ASSERT_EQ(app.saves_browser.entries.size(), 1u);
    EXPECT_EQ(app.saves_browser.entries[0].save.name, "beta");
}

TEST(SavesBrowser, OwnSavesNewestFirstThenTheClassicGamesByName) {
    Fixture f;
    App app = f.app();
    const fs::path saves = *app.saves_dir;
    write_browser_set(saves, "beta", browser_meta(SaveKind::Manual, 2000));
    write_browser_set(saves, "alpha", browser_meta(SaveKind::Manual, 2000));  // same time: by name
    write_browser_set(saves, "quicksave", browser_meta(SaveKind::Quick, 3000));
    write_browser_set(saves, "autosave-0002", browser_meta(SaveKind::Auto, 1000));
    // Without metadata the name tells the kind, and the file's time sorts it.
    f.file("saves/autosave-0007.GAM", test::game_image());
    fs::last_write_time(saves / "autosave-0007.GAM",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    f.file("kb3/games/Winter.GAM", test::game_image());
    f.file("kb3/games/Autumn.GAM", test::game_image());

    // Save mode needs a running game; on the main menu nothing opens.
    open_saves_browser(app, false);
    EXPECT_EQ(app.overlay, OverlayWindow::None);
    EXPECT_FALSE(open_saves_browser_by_name(app, "nosuch"));
    EXPECT_EQ(app.overlay, OverlayWindow::None);
    ASSERT_TRUE(open_saves_browser_by_name(app, "load"));
    ASSERT_EQ(app.overlay, OverlayWindow::SaveLoad);
    EXPECT_EQ(browser_list(app).items,
              (std::vector<std::string>{"autosave-0007  (auto)", "quicksave  (quick)", "alpha",
                                        "beta", "autosave-0002  (auto)", "Autumn  (original)",
                                        "Winter  (original)"}));
    // The first row is selected and previewed; the list has the keyboard.
    EXPECT_EQ(app.saves_browser.selection, 0u);
    EXPECT_EQ(app.saves_browser.preview.map_name, "Synthetic Valley");
    EXPECT_EQ(browser_list(app).selection, 0u);
    EXPECT_EQ(std::get_if<ui::List>(&app.ui.nodes[*app.ui.focused].widget)->id, 9000u);
    EXPECT_TRUE(browser_button(app, 9001).enabled);
    EXPECT_EQ(browser_button(app, 9001).text, "Load");

    // A classic game: "Source", and Delete stays off, by button and by key.
    select_browser_row(app, 6);
    EXPECT_TRUE(has_label_text(app.ui, "Source: Original game"));
    EXPECT_FALSE(browser_button(app, 9002).enabled);
    browser_key(app, KeyCode::Delete);
    EXPECT_FALSE(app.saves_browser.delete_armed);
    EXPECT_FALSE(app.saves_browser.message);
    EXPECT_TRUE(fs::exists(f.dir.path() / "kb3" / "games" / "Winter.GAM"));
    // The list scrolls so the selection shows, five rows above it.
    EXPECT_EQ(browser_list(app).first_row, 1u);
    // Arrows move the selection through the list's own keys.
    browser_key(app, KeyCode::ArrowUp);
    EXPECT_EQ(app.saves_browser.selection, 5u);
    EXPECT_TRUE(has_label_text(app.ui, "Source: Original game"));  // Autumn
    browser_key(app, KeyCode::ArrowUp);
    EXPECT_EQ(app.saves_browser.selection, 4u);
    EXPECT_FALSE(has_label_text(app.ui, "Source: Original game"));
    EXPECT_TRUE(browser_button(app, 9002).enabled);
    browser_key(app, KeyCode::Escape);
    EXPECT_EQ(app.overlay, OverlayWindow::None);
}

TEST(SavesBrowser, NothingToListSaysSo) {
    Fixture f;
    App app = f.app();
    app.saves_dir.reset();
    open_saves_browser(app, true);
    ASSERT_EQ(app.overlay, OverlayWindow::SaveLoad);
    EXPECT_TRUE(app.saves_browser.entries.empty());
    EXPECT_FALSE(app.saves_browser.selection);
    EXPECT_TRUE(has_label_text(app.ui, "No saved games yet."));
    EXPECT_FALSE(browser_button(app, 9001).enabled);
    EXPECT_FALSE(browser_button(app, 9002).enabled);
    EXPECT_TRUE(browser_button(app, 9003).enabled);
    // Load with nothing selected does nothing; Cancel closes.
    browser_key(app, KeyCode::Enter);
    EXPECT_EQ(app.overlay, OverlayWindow::SaveLoad);
    app.dispatch_ui_events({click(9003)});
    EXPECT_EQ(app.overlay, OverlayWindow::None);
}

TEST(SavesBrowser, ThePreviewFallsBackToTheGameFile) {
    UtcZone utc;
    Fixture f;
    App app = f.app();
    const fs::path saves = *app.saves_dir;
    write_browser_set(saves, "full", browser_meta(SaveKind::Manual, 1700000000));
    // Metadata without a thumbnail: the picture is the map's minimap.
    write_browser_set(saves, "bare", browser_meta(SaveKind::Manual, 1600000000, ""), std::nullopt);
    // Neither: the map's name, its minimap and the file's time.
    f.file("saves/plain.GAM", test::game_image(8, 2));
    fs::last_write_time(saves / "plain.GAM", fs::file_time_type::clock::now());
    // A damaged file without either: nothing at all.
    f.file("saves/broken.GAM", formats::Bytes(64, 0x5A));
    const ::utimbuf broken_time{1500000000, 1500000000};
    ASSERT_EQ(::utime((saves / "broken.GAM").c_str(), &broken_time), 0);
    open_saves_browser(app, true);
    const auto& entries = app.saves_browser.entries;
    auto row_of = [&](std::string_view name) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].save.name == name) return i;
        ADD_FAILURE() << name;
        return std::size_t{0};
    };

    select_browser_row(app, row_of("full"));
    const SavePreview& p = app.saves_browser.preview;
    EXPECT_EQ(p.meta, browser_meta(SaveKind::Manual, 1700000000));
    EXPECT_EQ(p.thumbnail, grey_thumbnail(4, 3));
    EXPECT_EQ(p.map_name, "");  // the metadata and thumbnail were enough
    for (const char* row :
         {"Scenario: Twin Rivers", "Company: Great Western", "Game date: March 4, 1861",
          "Cash: $1,250,000", "Saved: 2023-11-14 22:13"})
        EXPECT_TRUE(has_label_text(app.ui, row)) << row;
    EXPECT_NE(widget_of<ui::Picture>(app.ui, 0), nullptr);

    select_browser_row(app, row_of("bare"));
    ASSERT_TRUE(p.thumbnail);
    EXPECT_EQ(p.thumbnail->width * p.thumbnail->height * 3, p.thumbnail->pixels.size());
    EXPECT_GT(p.thumbnail->width, 0u);
    // An empty scenario in the metadata gives way to the map's own name.
    EXPECT_TRUE(has_label_text(app.ui, "Scenario: Synthetic Valley"));

    select_browser_row(app, row_of("plain"));
    EXPECT_FALSE(p.meta);
    EXPECT_EQ(p.map_name, "Synthetic Valley");
    EXPECT_TRUE(p.thumbnail);
    bool saved_row = false;
    for (const std::string& text : label_texts(app.ui))
        saved_row = saved_row || text.starts_with("Saved: ");
    EXPECT_TRUE(saved_row);

    select_browser_row(app, row_of("broken"));
    EXPECT_EQ(p, SavePreview{});
    EXPECT_EQ(widget_of<ui::Picture>(app.ui, 0), nullptr);
    EXPECT_TRUE(has_label_text(app.ui, "Saved: 2017-07-14 02:40"));

    // A row past the list selects nothing to preview.
    select_browser_row(app, 99);
    EXPECT_FALSE(browser_button(app, 9001).enabled);
    EXPECT_FALSE(browser_button(app, 9002).enabled);
}

TEST(SavesBrowser, DeleteTakesTwoPressesAndOnlyTheListedSet) {
    Fixture f;
    App app = f.app();
    const fs::path saves = *app.saves_dir;
    write_browser_set(saves, "one", browser_meta(SaveKind::Manual, 3000));
    write_browser_set(saves, "two", browser_meta(SaveKind::Manual, 2000));
    write_browser_set(saves, "three", browser_meta(SaveKind::Manual, 1000));
    f.file("saves/three.txt", formats::Bytes{1});  // not part of the set
    open_saves_browser(app, true);
    SavesBrowserState& b = app.saves_browser;

    // Armed, then disarmed by choosing another row.
    select_browser_row(app, 2);
    app.dispatch_ui_events({click(9002)});
    EXPECT_TRUE(b.delete_armed);
    EXPECT_EQ(b.message, "Press Delete again to delete this save.");
    EXPECT_EQ(browser_button(app, 9002).text, "Really delete?");
    select_browser_row(app, 1);
    EXPECT_FALSE(b.delete_armed);
    EXPECT_FALSE(b.message);
    EXPECT_EQ(browser_button(app, 9002).text, "Delete");

    // The last row: the new last row is selected, the preview cleared.
    select_browser_row(app, 2);
    browser_key(app, KeyCode::Delete);
    browser_key(app, KeyCode::Delete);
    for (const char* ext : {".GAM", ".toml", ".png"})
        EXPECT_FALSE(fs::exists(saves / (std::string("three") + ext))) << ext;
    EXPECT_TRUE(fs::exists(saves / "three.txt"));
    EXPECT_EQ(b.entries.size(), 2u);
    EXPECT_EQ(b.selection, 1u);
    EXPECT_EQ(b.preview, SavePreview{});
    EXPECT_FALSE(b.message);
    EXPECT_FALSE(b.delete_armed);

    // A delete that fails keeps the entry and says why in red.
    fs::remove(saves / "two.GAM");
    browser_key(app, KeyCode::Delete);
    browser_key(app, KeyCode::Delete);
    EXPECT_EQ(b.entries.size(), 2u);
    ASSERT_TRUE(b.message);
    EXPECT_NE(b.message->find("two.GAM"), std::string::npos) << *b.message;
    EXPECT_TRUE(b.message_is_error);

    // A saves folder the game may not write: nothing is deleted.
    app.saves_dir = app.game_dir;
    select_browser_row(app, 0);
    app.dispatch_ui_events({click(9002)});
    app.dispatch_ui_events({click(9002)});
    EXPECT_EQ(b.message, "refusing to write inside the game install");
    EXPECT_TRUE(fs::exists(saves / "one.GAM"));
    app.saves_dir = saves;

    // The only row: no selection and an empty preview.
    open_saves_browser(app, true);
    ASSERT_EQ(b.entries.size(), 1u);  // "two" went with its .GAM above
    select_browser_row(app, 0);
    browser_key(app, KeyCode::Delete);
    browser_key(app, KeyCode::Delete);
    EXPECT_TRUE(b.entries.empty());
    EXPECT_FALSE(b.selection);
    EXPECT_EQ(b.preview, SavePreview{});
    EXPECT_TRUE(has_label_text(app.ui, "No saved games yet."));
}

TEST(SavesBrowser, TheNameFieldOfSaveMode) {
    Fixture f;
    App app = running(f);
    write_browser_set(*app.saves_dir, "quicksave", browser_meta(SaveKind::Quick, 3000));
    open_saves_browser(app, false);
    ASSERT_EQ(app.overlay, OverlayWindow::SaveLoad);
    SavesBrowserState& b = app.saves_browser;
    // The scenario and its month; the running game previewed, no row chosen.
    EXPECT_EQ(b.name, "Synthetic Valley 1850-01");
    EXPECT_FALSE(b.selection);
    ASSERT_TRUE(b.preview.meta);
    EXPECT_EQ(b.preview.meta->kind, SaveKind::Manual);
    EXPECT_EQ(b.preview.meta->scenario, "Synthetic Valley");
    EXPECT_EQ(b.preview.thumbnail.has_value(), app.game()->save_thumbnail.has_value());
    EXPECT_TRUE(has_label_text(app.ui, "Synthetic Valley 1850-01_"));
    EXPECT_EQ(browser_button(app, 9001).text, "Save");
    EXPECT_EQ(widget_of<ui::List>(app.ui, 9000)->items,
              (std::vector<std::string>{"quicksave  (quick)"}));

    // Choosing a row takes its name; the first button then overwrites.
    select_browser_row(app, 0);
    EXPECT_EQ(b.name, "quicksave");
    EXPECT_EQ(browser_button(app, 9001).text, "Overwrite");

    // Typed text loses its control characters; Ctrl and load mode type nothing.
    for (int i = 0; i < 9; ++i)
        browser_key(app, KeyCode::Backspace, std::nullopt, i > 0);
    EXPECT_EQ(b.name, "");
    EXPECT_FALSE(browser_button(app, 9001).enabled);
    browser_key(app, KeyCode::KeyA, "a\x01\x7f\xc2\x85");
    app.ctrl_held = true;
    browser_key(app, KeyCode::KeyB, "b");
    app.ctrl_held = false;
    EXPECT_EQ(b.name, "a");
    // A name that sanitises to a listed one overwrites too.
    b.name = " quicksave. ";
    app.rebuild_ui();
    EXPECT_EQ(browser_button(app, 9001).text, "Overwrite");

    // Sixty characters take no more, a run pasted at once neither; Backspace
    // still removes one.
    b.name = std::string(58, 'x');
    browser_key(app, KeyCode::KeyY, "yyy");
    EXPECT_EQ(b.name, std::string(58, 'x') + "yy");
    browser_key(app, KeyCode::KeyZ, "z");
    EXPECT_EQ(b.name.size(), 60u);
    browser_key(app, KeyCode::Backspace);
    EXPECT_EQ(b.name.size(), 59u);
    // Typing and Backspace disarm Delete.
    select_browser_row(app, 0);
    browser_key(app, KeyCode::Delete);
    EXPECT_TRUE(b.delete_armed);
    browser_key(app, KeyCode::KeyQ, "q");
    EXPECT_FALSE(b.delete_armed);
    EXPECT_EQ(b.name, "quicksaveq");
    browser_key(app, KeyCode::Delete);
    browser_key(app, KeyCode::Backspace);
    EXPECT_FALSE(b.delete_armed);
    EXPECT_TRUE(fs::exists(*app.saves_dir / "quicksave.GAM"));

    // In load mode typed text goes nowhere.
    open_saves_browser(app, true);
    browser_key(app, KeyCode::KeyA, "a");
    browser_key(app, KeyCode::Backspace);
    EXPECT_EQ(app.saves_browser.name, "");
}

TEST(SavesBrowser, TheKeyBindingsOpenTheirMode) {
    Fixture f;
    App app = running(f);
    const struct {
        KeyCode key;
        const char* text;
        bool load;
    } cases[] = {{KeyCode::KeyS, "s", false}, {KeyCode::KeyL, "l", true}};
    for (const auto& c : cases) {
        app.overlay = OverlayWindow::None;
        app.ctrl_held = true;
        browser_key(app, c.key, c.text);
        app.ctrl_held = false;
        EXPECT_EQ(app.overlay, OverlayWindow::SaveLoad) << c.text;
        EXPECT_EQ(app.saves_browser.load_mode, c.load) << c.text;
    }
}

TEST(SavesBrowser, ThePreviewOnlyBesideTheListOnWideWindows) {
    Fixture f;
    App app = f.app();
    write_browser_set(*app.saves_dir, "one", browser_meta(SaveKind::Manual, 3000));
    const struct {
        std::uint32_t width;  // pixels at 100 per cent
        std::uint32_t scale;
        bool preview;
    } cases[] = {{656, 100, false}, {657, 100, true}, {1312, 200, false}, {1650, 250, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        app.ui_scale = c.scale;
        app.on_resize(c.width, 700);
        open_saves_browser(app, true);
        const float w = std::min(static_cast<float>(c.width) * 100 / c.scale - 16, 860.0f);
        const ui::NodeIndex list = app.ui.focused.value();
        const float want = c.preview ? 0.52f * (w - 36) : w - 36;
        EXPECT_NEAR(app.ui.rects[list].w, want, 0.01f);
        EXPECT_EQ(has_label_text(app.ui, "Company: Great Western"), c.preview);
    }
    // A window too small for the browser still gets widgets of one unit or more.
    app.ui_scale = 100;
    app.on_resize(20, 20);
    open_saves_browser(app, true);
    // The browser's nodes follow its first root, the dimming panel.
    const ui::NodeIndex dim = app.ui.roots.at(app.ui.roots.size() - 2);
    for (ui::NodeIndex n = dim; n < app.ui.nodes.size(); ++n) {
        EXPECT_GE(app.ui.rects[n].w, 1) << n;
        EXPECT_GE(app.ui.rects[n].h, 1) << n;
    }
}

// The front end's load list has the browser's rows in the browser's order,
// newest save first, and shows of the chosen row the details the browser
// shows of it.
TEST(SavesBrowser, TheFrontEndsLoadListHasTheBrowsersOrderAndDetails) {
    const UtcZone utc;
    Fixture f;
    App app = f.app();
    const fs::path saves = *app.saves_dir;
    write_browser_set(saves, "autosave-0001", browser_meta(SaveKind::Auto, 1000));
    write_browser_set(saves, "autosave-0002", browser_meta(SaveKind::Auto, 2000, "Far Coast"));
    write_browser_set(saves, "autosave-0003", browser_meta(SaveKind::Auto, 3000));
    f.file("kb3/games/Winter.GAM", test::game_image());
    f.file("kb3/games/Autumn.GAM", test::game_image());
    open_saves_browser(app, true);
    const std::vector<SaveListEntry> browser = app.saves_browser.entries;
    close_saves_browser(app);

    for (const MenuScreen screen : {MenuScreen{5}, MenuScreen{6}}) {
        SCOPED_TRACE(int(screen));
        app.open_front_end_screen(screen);
        std::vector<std::string> files, browser_files;
        for (const FrontEndListEntry& row : app.front_end()->rows)
            files.push_back(row.path.filename().string());
        for (const SaveListEntry& e : browser)
            browser_files.push_back(e.save.path.filename().string());
        EXPECT_EQ(files,
                  (std::vector<std::string>{"autosave-0003.GAM", "autosave-0002.GAM",
                                            "autosave-0001.GAM", "Autumn.GAM", "Winter.GAM"}));
        EXPECT_EQ(files, browser_files);
        const struct {
            std::uint64_t row;
            std::string shown;  // one of its details
        } picks[] = {{0, "Game date: March 4, 1861"},
                     {1, "Scenario: Far Coast"},
                     {3, "Source: Original game"}};
        for (const auto& pick : picks) {
            SCOPED_TRACE(pick.row);
            if (pick.row != 0)  // the first row is chosen as the list opens
                app.dispatch_ui_events({{ui::UiEventKind::Changed, 10, pick.row}});
            const ui::List* list = widget_of<ui::List>(app.ui, 10);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->selection, pick.row);
            const SavePreview preview = save_list_entry(browser[pick.row]);
            const std::vector<std::string> want =
                save_detail_rows(app.lang, preview.meta, preview.map_name, &browser[pick.row]);
            ASSERT_FALSE(want.empty());
            std::string details;
            for (const ui::UiNode& n : app.ui.nodes)
                if (const auto* l = std::get_if<ui::Label>(&n.widget);
                    l && l->text.find(want.front()) != std::string::npos)
                    details = l->text;
            for (const std::string& row : want)
                EXPECT_NE(details.find(row), std::string::npos) << row << " in " << details;
            EXPECT_NE(details.find(pick.shown), std::string::npos) << details;
        }
    }
}

}  // namespace
}  // namespace kelbo::game
