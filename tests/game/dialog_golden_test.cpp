// The dialogs drawn through the interface renderer over the dimmed game
// screen and its main window (the map itself is empty), with the synthetic
// interface artwork: the message box with and without its frame pictures,
// the File menu, the newspaper, a gold game-over page, a tips page, the
// event history, Start New Company with and without its frame pictures,
// the company name and logo dialog and the annual report's first page.
#include <gtest/gtest.h>

#include "ui_golden.hpp"

#include "artwork/art_fixture.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "gpu/offscreen.hpp"
#include "gpu/test_context.hpp"
#include "support/png_image.hpp"
#include "ui/ui_renderer.hpp"

namespace kelbo::game {
namespace {

using DialogGoldenTest = gpu::GlTest;

// The window size of the first test and the default picture size of draw_and_compare; the two have
// to agree, since the dialogs are laid out for the window and drawn into the picture.
constexpr std::uint32_t SHOT_W = 480;
constexpr std::uint32_t SHOT_H = 360;

// Returns an empty string when the picture matches the golden one, otherwise the text of the
// failure, which the callers pass on to the test's output. A caller with another window size must
// give that size here too.
std::string draw_and_compare(App& app, const std::string& golden, std::uint32_t w = SHOT_W,
                             std::uint32_t h = SHOT_H) {
    return test::compare_ui_golden(app, w, h, golden);
}

TEST_F(DialogGoldenTest, DialogsOverTheDimmedGame) {
    // Loaded once and copied into each case's app, so a case that removes pictures from its copy
    // doesn't affect the ones after it.
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    // Without these two checks a missing frame picture would turn the framed cases into plain
    // ones, and the failure would show up as a wrong picture instead of as missing artwork.
    ASSERT_TRUE(art.images.dialog_frame.has_value());
    ASSERT_TRUE(art.images.dialog_buttons.has_value());
    struct Case {
        std::string golden;
        Dialog dialog;
        // False drops the frame and button pictures from the app, so the dialog must be drawn
        // without them.
        bool frame_art;
    };
    const std::vector<MessageButton> yes_no{message_button("Yes", ButtonAction::Close),
                                            message_button("No", ButtonAction::Close)};
    const Case cases[] = {
        {"dialog_message_box",
         message_box_dialog("Encouragement", "You've moved a good deal of cargo. Keep it up!",
                            yes_no),
         true},
        {"dialog_message_box_plain",
         message_box_dialog("Encouragement", "You've moved a good deal of cargo. Keep it up!",
                            yes_no),
         false},
        {"dialog_file_menu", FileMenuDialog{}, true},
        {"dialog_newspaper",
         newspaper_dialog("Railroad reaches the coast!", "Crowds cheer as the first train arrives",
                          "Citizens celebrate the connection of the two cities."),
         true},
        {"dialog_game_over_gold", game_over_dialog(MEDAL_GOLD, "The valley line is complete."),
         true},
        {"dialog_tips_page", tips_page_dialog(Lang::create(std::nullopt, {}, "en"), 4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // A new game for each case keeps the stack to the one dialog being drawn.
        Fixture f;
        App app = running(f);
        app.artwork = art;
        if (!c.frame_art) {
            app.artwork.images.dialog_frame.reset();
            app.artwork.images.dialog_buttons.reset();
        }
        // The size is set before the push because push_dialog rebuilds the interface, and the
        // rebuilt tree is what gets drawn.
        app.window_width = SHOT_W;
        app.window_height = SHOT_H;
        app.push_dialog(c.dialog);
        const std::string failure = draw_and_compare(app, c.golden);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

TEST_F(DialogGoldenTest, FoundingNamingAndTheAnnualReport) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    // The company name dialog needs a logo and the annual report a year-end picture; the check
    // stops the test early if the artwork has none.
    ASSERT_TRUE(art.logos[0].has_value());
    ASSERT_TRUE(art.images.year_end[0].has_value());
    StartCompanyDialog founding;
    founding.name = "Bar Rail";
    // Both sliders start in the middle: of 1,000,000 in cash the player puts in 500,000, and
    // outside investors add 2,000,000.
    founding.capital = CapitalForm(1'000'000, 10);
    AnnualReportDialog report;
    // Just the year is set; the page stays at its default, which draws the first page.
    report.year = 1851;
    struct Case {
        std::string golden;
        Dialog dialog;
        bool frame_art;
    };
    const Case cases[] = {
        {"dialog_start_company", founding, true},
        {"dialog_start_company_plain", founding, false},
        {"dialog_company_name_logo", company_name_logo_dialog(1, "Bar Rail", 0), true},
        {"dialog_annual_report", report, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        Fixture f;
        App app = running(f);
        app.artwork = art;
        if (!c.frame_art) {
            app.artwork.images.dialog_frame.reset();
            app.artwork.images.dialog_buttons.reset();
        }
        // These dialogs use a larger window than the first test, so the size is also passed to
        // draw_and_compare below in place of its default.
        app.window_width = 800;
        app.window_height = 600;
        app.push_dialog(c.dialog);
        const std::string failure = draw_and_compare(app, c.golden, 800, 600);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

TEST_F(DialogGoldenTest, TheEventHistoryWithAnEventChosen) {
    Fixture f;
    App app = running(f);
    app.artwork = load_artwork(archives_of(support::interface_art_kit()));
    app.window_width = 640;
    app.window_height = 480;
    // Starts from an empty history, so the list shows exactly the three events added below,
    // whatever starting the game may have logged.
    app.game()->event_history.clear();
    // The one event with a place attached; the other two pass nullopt, so the picture covers rows
    // of both sorts.
    add_event_history(app, NoticeCategory::Trains, std::pair{3, 4}, "Train #2 has crashed!",
                      "Train #2 has crashed!");
    add_event_history(app, NoticeCategory::TownsIndustries, std::nullopt,
                      "Oakton has offered a bonus of $5,000 to the first railroad that connects "
                      "it to another town!",
                      "Oakton has offered a bonus of $5,000 to the first railroad that connects "
                      "it to another town!");
    add_event_history(app, NoticeCategory::FinanceStocks, std::nullopt,
                      "The stock of Oak Line has split 2 for 1!",
                      "The stock of Oak Line has split 2 for 1!");
    EventHistoryDialog d;
    // Chooses an event before the push, so the dialog is built with it already chosen and no click
    // is needed.
    d.selected = 1;
    app.push_dialog(d);
    // This test renders for itself instead of going through draw_and_compare. The renderer takes
    // its skin from the app's artwork, so it has to be created after the artwork is loaded.
    auto renderer = ui::UiRenderer::create(gpu::TextureFormat::Rgba8Srgb, app.artwork.skin);
    ASSERT_TRUE(renderer) << gpu::error_text(renderer.error());
    auto pixels = gpu::render_offscreen(
        *gpu::test_context(),
        [&](const gpu::Target& target) {
            // Draws the tree that push_dialog built; the clear colour shows wherever no widget
            // covers the target.
            renderer->render(target, app.ui, ui::ClearColor{0.1f, 0.3f, 0.2f, 1});
        },
        640, 480);
    ASSERT_TRUE(pixels) << gpu::error_text(pixels.error());
    // The pixels are moved into the image, so the size named here must be the one they were
    // rendered at, and pixels can't be used afterwards.
    const std::string failure =
        test::compare_golden("dialog_event_history", test::RgbaImage{640, 480, std::move(*pixels)});
    EXPECT_TRUE(failure.empty()) << failure;
}

}  // namespace
}  // namespace kelbo::game
