/*
 * Checks input handling from the small helpers up to a whole App: text filtering, rounding and
 * zoom arithmetic first, then interface events through dispatch_ui_events, then window changes and
 * keys. The App tests take an App from the Fixture and start no game, so the front end owns what
 * arrives. They set state directly, feed events, and read the outcome from that state or from the
 * audio_requests and shell_requests queues. Steps within one test share the same App, so their
 * order matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/dispatch/app_dispatch.hpp"
#include "game/dispatch/pointer_rules.hpp"
#include "game/settings/text_input.hpp"
#include "game/state/video/video.hpp"

#include "app_fixture.hpp"

namespace kelbo::game {
namespace {

ui::UiEvent click(std::uint32_t id) {
    return {ui::UiEventKind::Activated, id, 0};
}

// Counts over the whole queue, so a test that wants the cue of a single event clears
// audio_requests first.
std::size_t input_cues(const App& app, std::uint8_t cue) {
    return static_cast<std::size_t>(std::count(app.audio_requests.begin(), app.audio_requests.end(),
                                               AudioRequest::play_cue(cue)));
}

TEST(TypedText, ControlCharactersAreDroppedAndLimitsAreCheckedBeforeAdding) {
    // The literals are split because a hex escape takes every hex digit after it: "\x01b" would be
    // one escape. The bytes c2 85 encode the control character U+0085 and are dropped, while c3 a9
    // is a letter and stays.
    EXPECT_EQ(filter_typed_text("a\x01"
                                "b\x7f"
                                "c\xc2\x85"
                                "d\xc3\xa9"),
              "abcd\xc3\xa9");
    std::string name(59, 'x');
    EXPECT_TRUE(append_within_chars(name, "yz", 60));  // added whole at 59
    EXPECT_EQ(name.size(), 61u);
    EXPECT_FALSE(append_within_chars(name, "q", 60));
    std::string chat(899, 'x');
    // Here each character is checked on its own: 899 is under 900, so the three-byte one goes in
    // and makes 902, and the "a" is then refused.
    EXPECT_TRUE(append_within_bytes(chat,
                                    "\xe2\x82\xac"
                                    "a",
                                    900));  // one 3-byte char fits
    EXPECT_EQ(chat.size(), 902u);
    std::string s = "a\xc3\xa9";
    // Both bytes of the last character go; removing one would leave a broken UTF-8 sequence.
    remove_last_char(s);
    EXPECT_EQ(s, "a");
    std::string empty;
    remove_last_char(empty);
    EXPECT_EQ(empty, "");
}

TEST(TypedText, Shortcuts) {
    const struct {
        std::optional<char32_t> c;
        bool ctrl;
        std::optional<char32_t> want;
    } cases[] = {{U'a', false, U'a'},           {U'7', false, U'7'},
                 {U'\u00e9', false, U'\u00e9'}, {U'a', true, std::nullopt},
                 {U'-', false, std::nullopt},   {std::nullopt, false, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(shortcut_char(c.c, c.ctrl), c.want);
}

TEST(Rounding, HalvesAwayFromZeroSaturatedNanZero) {
    EXPECT_EQ(saturating_round(2.5), 3);
    EXPECT_EQ(saturating_round(-2.5), -3);
    EXPECT_EQ(saturating_round(std::nan("")), 0);
    EXPECT_EQ(saturating_round(1e12), 2147483647);
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // before the minus applies.
    EXPECT_EQ(saturating_round(-1e12), -2147483647 - 1);
    EXPECT_EQ(investment_slider_target(500'000, 1.0f), 40);
    EXPECT_EQ(investment_slider_target(500'000, 0.5f), 20);
    // One notch is a step of 0.15 scaled by the speed in percent: 300 gives 1 + 0.45 and 25 gives
    // 1 + 0.0375. The last argument turns the factor into its reciprocal.
    EXPECT_NEAR(zoom_factor(1, 100, false), 1.15f, 1e-6);
    EXPECT_NEAR(zoom_factor(1, 300, false), 1.45f, 1e-6);
    EXPECT_NEAR(zoom_factor(1, 25, false), 1.0375f, 1e-6);
    EXPECT_NEAR(zoom_factor(1, 100, true), 1.0f / 1.15f, 1e-6);
}

TEST(Dispatch, EveryClickQueuesOneCueWhoeverTakesIt) {
    Fixture f;
    App app = f.app();
    app.overlay = OverlayWindow::Options;
    for (std::uint32_t id : {15060u, 8500u, 8126u, 99999u, 440u}) {
        app.audio_requests.clear();
        app.dispatch_ui_events({click(id)});
        EXPECT_EQ(input_cues(app, 0), 1u) << id;
    }
}

TEST(Dispatch, FrontEndCommands) {
    Fixture f;
    App app = f.app();
    // Nine clicks against a ceiling of eight, so the last one must change nothing.
    for (int i = 0; i < 9; ++i)
        app.dispatch_ui_events({click(440)});
    EXPECT_EQ(app.front_end()->settings.computer_players, 8u);
    app.dispatch_ui_events({click(421), click(441), click(460), click(475)});
    EXPECT_EQ(app.front_end()->settings.computer_players, 8u);
    EXPECT_FALSE(app.front_end()->settings.sandbox);
    app.dispatch_ui_events({click(421), click(441), click(474)});
    EXPECT_EQ(app.front_end()->settings.computer_players, 7u);
    // Values other than 0 make it visible that choosing a campaign resets both the row and the
    // bonus.
    app.front_end()->campaign_row = 3;
    app.front_end()->starting_bonus = 2;
    app.dispatch_ui_events({click(481)});
    EXPECT_EQ(app.front_end()->campaign, 1u);
    EXPECT_EQ(app.front_end()->campaign_row, 0u);
    EXPECT_EQ(app.front_end()->starting_bonus, 0u);
    app.dispatch_ui_events({click(3)});
    EXPECT_EQ(app.shell_requests, (std::vector<ShellRequest>{QuitRequest{}}));
}

TEST(Dispatch, OptionsKeysResetAndFixRows) {
    Fixture f;
    App app = f.app();
    app.overlay = OverlayWindow::Options;
    // A binding beyond the defaults, so that the reset has something to undo.
    app.config.keys.of(KeyAction::Pause).push_back("KeyQ");
    app.options.tab = OptionsTab::Keys;
    app.dispatch_ui_events({click(8001)});
    EXPECT_EQ(app.config.keys, default_key_bindings());
    // Bit 15 belongs to none of the fix rows: the first click sets bit 0 and drops it, and the
    // second leaves just the low 15 bits set.
    app.config.ruleset = 0x8000;
    app.dispatch_ui_events({click(8920)});
    EXPECT_EQ(app.config.ruleset, 1u);
    app.dispatch_ui_events({click(8941)});
    EXPECT_EQ(app.config.ruleset, 0x7fffu);
}

TEST(Dispatch, ListPicksCueByTheirSourceAndId120OnlyByMouse) {
    Fixture f;
    App app = f.app();
    app.dispatch_ui_events({{ui::UiEventKind::Changed, 120, 1}});
    EXPECT_TRUE(app.audio_requests.empty());
    app.dispatch_ui_events({{ui::UiEventKind::Changed, 4242, 1}});
    EXPECT_EQ(input_cues(app, 3), 1u);
    // Marks the change as coming from a mouse click, which is what gives id 120 its cue.
    app.click_dispatch = true;
    app.dispatch_ui_events({{ui::UiEventKind::Changed, 120, 1}});
    EXPECT_EQ(input_cues(app, 2), 1u);
}

TEST(Pointer, ResizeScaleAndTheClickThreshold) {
    Fixture f;
    App app = f.app();
    // A size of zero is ignored and the earlier width of 800 stays.
    app.on_resize(0, 0);
    EXPECT_EQ(app.window_width, 800u);
    app.on_resize(1024, 768);
    EXPECT_EQ(app.window_width, 1024u);
    // With a fixed interface scale the new factor is recorded but ui_scale does not follow it.
    app.ui_scale_fixed = true;
    app.on_scale_factor(2.0);
    EXPECT_EQ(app.scale_factor, 2.0);
    EXPECT_EQ(app.ui_scale, 100u);
    // The threshold is inclusive: 3 and 4 give exactly 5 pixels, which still passes.
    EXPECT_LE(std::hypot(3.0, 4.0), CLICK_THRESHOLD_PX);
    EXPECT_GT(std::hypot(5.01, 0.0), CLICK_THRESHOLD_PX);
}

TEST(Keys, FrontEndOwnerOrder) {
    Fixture f;
    App app = f.app();
    app.intro_video->player.emplace();
    app.on_key(KeyCode::Escape, true, false, std::nullopt);
    EXPECT_FALSE(app.intro_video->player);
    EXPECT_TRUE(app.shell_requests.empty());  // the key only stopped the video
    app.overlay = OverlayWindow::SaveLoad;
    app.saves_browser.load_mode = false;
    app.on_key(KeyCode::KeyA, true, false, "a\x01");
    // With Ctrl held a letter is no text, so the name stays "a".
    app.ctrl_held = true;
    app.on_key(KeyCode::KeyB, true, false, "b");
    app.ctrl_held = false;
    EXPECT_EQ(app.saves_browser.name, "a");
    app.on_key(KeyCode::Escape, true, false, std::nullopt);
    EXPECT_EQ(app.overlay, OverlayWindow::None);
    // Escape closes the innermost thing first: the setup panel goes while its screen stays, and
    // the quit request comes only from the main menu.
    app.front_end()->menu_screen = 3;
    app.front_end()->setup_panel = 1;
    app.on_key(KeyCode::Escape, true, false, std::nullopt);
    EXPECT_EQ(app.front_end()->setup_panel, 0u);
    EXPECT_EQ(app.front_end()->menu_screen, 3u);
    app.front_end()->menu_screen = MENU_MAIN;
    app.on_key(KeyCode::Escape, true, false, std::nullopt);
    EXPECT_EQ(app.shell_requests, (std::vector<ShellRequest>{QuitRequest{}}));
}

}  // namespace
}  // namespace kelbo::game
