// The Options window through the application's own roads: widget events
// through App::dispatch_ui_events and keys through App::on_key. Key capture
// with its conflicts, repeats, the Options key, several edits in one frame,
// the interface scale keys, sliders and the gameplay fixes of a network game.
#include <gtest/gtest.h>

#include <cmath>

#include "game/options/options.hpp"
#include "options_tree.hpp"
#include "sim/world/command.hpp"
#include "state/mp_fixture.hpp"

#include "dispatch/input_fixture.hpp"

namespace kelbo::game {
namespace {

using namespace options_tree;

// Sends a full key stroke, down and then up, through the application's own key handler. Only the
// down event can be a repeat. Modifiers are not part of the stroke: a test sets ctrl_held around
// the call and clears it afterwards.
void press(App& app, KeyCode key, bool repeat = false) {
    app.on_key(key, true, repeat, std::nullopt);
    app.on_key(key, false, false, std::nullopt);
}

// Counts the save requests still waiting in the queue. Nothing is taken out here, so a count of 1
// after several edits means they were merged into one request.
std::size_t save_requests(const App& app) {
    return static_cast<std::size_t>(std::ranges::count_if(app.shell_requests, [](const auto& r) {
        return std::holds_alternative<SaveConfigRequest>(r);
    }));
}

// The Options window on the Keys tab with row `row` selected.
App keys_tab(const Fixture& f, std::uint64_t row = 0) {
    App app = f.app();
    // The order matters: 497 opens the window, 8013 switches to the Keys tab, and only then does
    // the key list 8900 exist to take the selected row.
    app.dispatch_ui_events({click(497), click(8013), {ui::UiEventKind::Changed, 8900, row}});
    // Drops whatever opening the window queued, so the tests count only the requests of their own
    // edits.
    app.shell_requests.clear();
    return app;
}

TEST(OptionsKeys, CapturingPauseWithQThenQAgainMovesTheKey) {
    Fixture f;
    App app = keys_tab(f);
    // Starts a rebind of the selected row, which is Pause for row 0.
    app.dispatch_ui_events({click(8901)});
    ASSERT_EQ(app.options.capture, KeyCapture::capturing());
    press(app, KeyCode::KeyQ);
    // Q already belongs to RotateLeft, so the capture stops in a conflict that remembers the key
    // and its present owner. Until this is settled, neither the bindings nor the save queue may
    // change.
    EXPECT_EQ(app.options.capture,
              (KeyCapture{KeyCapture::Kind::Conflict, "KeyQ", {KeyAction::RotateLeft}}));
    EXPECT_EQ(app.config.keys, default_key_bindings());
    EXPECT_EQ(save_requests(app), 0u);
    // The same key a second time confirms the move.
    press(app, KeyCode::KeyQ);
    EXPECT_TRUE(app.options.capture.is_idle());
    EXPECT_EQ(app.config.keys.of(KeyAction::Pause), std::vector<std::string>{"KeyQ"});
    // A key serves one action after the move, so RotateLeft is left with no key rather than
    // sharing Q.
    EXPECT_TRUE(app.config.keys.of(KeyAction::RotateLeft).empty());
    // The key map is what key presses are matched against, so it has to follow the stored bindings
    // at once.
    EXPECT_TRUE(app.key_map.matches(KeyAction::Pause, KeyCode::KeyQ, false));
    EXPECT_FALSE(app.key_map.matches(KeyAction::RotateLeft, KeyCode::KeyQ, false));
    EXPECT_EQ(save_requests(app), 1u);
    EXPECT_EQ(app.overlay, OverlayWindow::Options);
}

TEST(OptionsKeys, AnotherKeyAfterAConflictIsTriedAfresh) {
    Fixture f;
    App app = keys_tab(f);
    app.dispatch_ui_events({click(8901)});
    press(app, KeyCode::KeyQ);
    // A different key does not confirm the waiting conflict. It is checked from the start and
    // meets its own owner, RotateRight.
    press(app, KeyCode::KeyE);
    EXPECT_EQ(app.options.capture,
              (KeyCapture{KeyCapture::Kind::Conflict, "KeyE", {KeyAction::RotateRight}}));
    // A free key ends it; Escape would have too.
    press(app, KeyCode::F7);
    EXPECT_TRUE(app.options.capture.is_idle());
    EXPECT_EQ(app.config.keys.of(KeyAction::Pause), std::vector<std::string>{"F7"});
    // Q was never confirmed, so its owner keeps it.
    EXPECT_EQ(app.config.keys.of(KeyAction::RotateLeft), std::vector<std::string>{"KeyQ"});

    app.dispatch_ui_events({click(8901)});
    press(app, KeyCode::Escape);
    EXPECT_TRUE(app.options.capture.is_idle());
    EXPECT_EQ(app.overlay, OverlayWindow::Options);  // the capture, not the window
}

TEST(OptionsKeys, AddKeyKeepsTheOldBindingsAndRebindReplacesThem) {
    Fixture f;
    App app = keys_tab(f, 3);  // Quick save: F5
    // 8902 adds a key to the action, where 8901 replaces the ones it has. Both lead to the same
    // capture and differ only in add_mode.
    app.dispatch_ui_events({click(8902)});
    EXPECT_TRUE(app.options.add_mode);
    EXPECT_EQ(app.options.capture_action, KeyAction::Save);
    // A modifier alone has no binding name: the capture waits on.
    press(app, KeyCode::ShiftLeft);
    EXPECT_EQ(app.options.capture, KeyCapture::capturing());
    // The capture reads the held Ctrl from this flag and stores it as a "ctrl+" prefix, so Ctrl+K
    // is a different binding from K alone.
    app.ctrl_held = true;
    press(app, KeyCode::KeyK);
    app.ctrl_held = false;
    EXPECT_EQ(app.config.keys.of(KeyAction::Save), (std::vector<std::string>{"F5", "ctrl+KeyK"}));
    // The last argument tells whether Ctrl is held, and it has to agree with the binding.
    EXPECT_TRUE(app.key_map.matches(KeyAction::Save, KeyCode::KeyK, true));
    app.dispatch_ui_events({click(8901)});
    EXPECT_FALSE(app.options.add_mode);
    // F8 replaces both F5 and Ctrl+K, because the rebind turned add mode off.
    press(app, KeyCode::F8);
    EXPECT_EQ(app.config.keys.of(KeyAction::Save), std::vector<std::string>{"F8"});
    // Reset this key gives F5 back.
    app.dispatch_ui_events({click(8903)});
    EXPECT_EQ(app.config.keys.of(KeyAction::Save), std::vector<std::string>{"F5"});
    EXPECT_TRUE(app.key_map.matches(KeyAction::Save, KeyCode::F5, false));
    // Adding, rebinding and resetting made three changes, yet a single save request is waiting.
    EXPECT_EQ(save_requests(app), 1u);
}

// A held key keeps sending repeats, such as from the key that started the capture. F7 is free and
// would be bound at once if repeats counted, and Escape would end the capture.
TEST(OptionsKeys, RepeatsNeverCompleteACapture) {
    Fixture f;
    App app = keys_tab(f);
    app.dispatch_ui_events({click(8901)});
    press(app, KeyCode::F7, true);
    press(app, KeyCode::Escape, true);
    EXPECT_EQ(app.options.capture, KeyCapture::capturing());
    EXPECT_EQ(app.config.keys, default_key_bindings());
}

TEST(OptionsKeys, TheOptionsKeyClosesTheWindowButIsCapturedWhileCapturing) {
    Fixture f;
    App app = keys_tab(f);
    app.dispatch_ui_events({click(8901)});
    // While a capture runs, F10 is treated as a key to bind and not as a command, so it conflicts
    // with its own action and the window stays open.
    press(app, KeyCode::F10);
    EXPECT_EQ(app.options.capture,
              (KeyCapture{KeyCapture::Kind::Conflict, "F10", {KeyAction::Options}}));
    EXPECT_EQ(app.overlay, OverlayWindow::Options);
    // Ends the capture first; otherwise the next F10 would confirm the conflict instead of
    // reaching the window.
    press(app, KeyCode::Escape);
    press(app, KeyCode::F10, true);  // a repeat does not close it
    EXPECT_EQ(app.overlay, OverlayWindow::Options);
    press(app, KeyCode::F10);
    EXPECT_EQ(app.overlay, OverlayWindow::None);
    press(app, KeyCode::F10);  // and opens it again, on the Display tab
    EXPECT_EQ(app.overlay, OverlayWindow::Options);
    // The window was last on the Keys tab, so opening it by key starts over at Display.
    EXPECT_EQ(app.options.tab, OptionsTab::Display);
}

TEST(OptionsKeys, ArrowsChangeTabsAndTheListAnswersUpDownAndEnter) {
    Fixture f;
    App app = keys_tab(f);
    press(app, KeyCode::ArrowDown);
    press(app, KeyCode::ArrowDown, true);  // repeats move the list too
    // One press and one repeat move the selection from row 0 to row 2.
    EXPECT_EQ(app.options.selected_key, 2u);
    press(app, KeyCode::Enter);
    EXPECT_EQ(app.options.capture, KeyCapture::capturing());
    // Enter starts the rebind for the selected row, and row 2 is SpeedDown.
    EXPECT_EQ(app.options.capture_action, KeyAction::SpeedDown);
    press(app, KeyCode::Escape);
    press(app, KeyCode::ArrowRight);
    EXPECT_EQ(app.options.tab, OptionsTab::Gameplay);
    // From Gameplay five steps left pass Keys, Language, Audio and Display, and the fifth wraps
    // round to the last tab.
    for (int i = 0; i < 5; ++i)
        press(app, KeyCode::ArrowLeft);
    EXPECT_EQ(app.options.tab, OptionsTab::Accessibility);  // wrapped
    // Changing tabs keeps the row selected in the key list.
    EXPECT_EQ(app.options.selected_key, 2u);
    // With no capture running, Escape closes the window itself.
    press(app, KeyCode::Escape);
    EXPECT_EQ(app.overlay, OverlayWindow::None);
}

TEST(OptionsSettings, ThreeEditsInOneFrameLeaveOneSaveRequest) {
    Fixture f;
    App app = f.app();
    app.dispatch_ui_events({click(497)});
    // A row's widgets have ids made of a base and the row number: 8103 toggles row 3, vsync, and
    // 8206 acts on row 6, the master volume. The click on 8011 between them brings up the Audio
    // tab.
    app.dispatch_ui_events({click(8103), click(8301), click(8011), click(8206)});
    EXPECT_EQ(save_requests(app), 1u);
    Config want;
    want.display.vsync = false;
    want.display.mode = WindowMode::Borderless;
    want.audio.master = 100;
    // The one request left has to carry the settings after the last edit; a merged request holding
    // an earlier copy would lose changes. It also has to be last in the queue for this read to
    // find it.
    EXPECT_EQ(std::get<SaveConfigRequest>(app.shell_requests.back()).config.display, want.display);
    EXPECT_EQ(std::get<SaveConfigRequest>(app.shell_requests.back()).config, app.config);
    // Display requests are not merged: vsync and the window mode queue one each.
    EXPECT_EQ(std::ranges::count_if(
                  app.shell_requests,
                  [](const auto& r) { return std::holds_alternative<ApplyDisplayRequest>(r); }),
              2);
    EXPECT_NE(std::ranges::find(app.audio_requests, AudioRequest::set_volumes(app.config.audio)),
              app.audio_requests.end());
    // A language and a fix queue the same one request.
    app.dispatch_ui_events({click(8012), click(8820), click(8016), click(8925)});
    EXPECT_EQ(save_requests(app), 1u);
    EXPECT_EQ(app.config.ruleset, 1u << 5);
    EXPECT_EQ(app.config.language, "en");
    EXPECT_EQ(std::get<SaveConfigRequest>(app.shell_requests.back()).config, app.config);
}

TEST(OptionsSettings, SlidersSetTheirRowsValue) {
    Fixture f;
    App app = f.app();
    app.dispatch_ui_events({click(497), click(8011)});
    const struct {
        float fraction;
        std::uint8_t master;
    } cases[] = {{0.52f, 50}, {0.53f, 55}, {1.0f, 100},
                 {7.0f, 100}, {-1.0f, 0},  {std::nanf(""), 0}};
    for (const auto& c : cases) {
        // The slider of row 6 has the id 8250 plus 6. Its fraction is scaled to the row's range
        // and then snapped, so 0.52 gives 52 and stores 50. Fractions outside 0 to 1 are clamped,
        // and NaN counts as 0.
        app.dispatch_ui_events({picture(8256, c.fraction, 0.5f)});
        EXPECT_EQ(app.config.audio.master, c.master) << c.fraction;
    }
    // A slider of a row on another tab, and the ids past the rows, do nothing.
    app.dispatch_ui_events({picture(8255, 1.0f, 0.5f), picture(8280, 1.0f, 0.5f)});
    EXPECT_FALSE(app.config.ui_scale);
    EXPECT_EQ(app.ui_scale, 100u);
}

TEST(OptionsSettings, CtrlEqualRaisesTheScaleAndFixesIt) {
    Fixture f;
    App app = f.app();
    app.ctrl_held = true;
    press(app, KeyCode::Equal);
    // One step is 25, from 100 to 125. The key also stores the value, which stops the monitor from
    // deciding the scale.
    EXPECT_EQ(app.ui_scale, 125u);
    EXPECT_EQ(app.config.ui_scale, 125u);
    EXPECT_TRUE(app.ui_scale_fixed);
    // Seven steps lead from 125 to 300, so the remaining repeats press against the maximum.
    for (int i = 0; i < 12; ++i)
        press(app, KeyCode::Equal, true);  // repeats count
    EXPECT_EQ(app.ui_scale, 300u);
    EXPECT_EQ(save_requests(app), 1u);
    app.ctrl_held = false;
    // The monitor's new factor is ignored for now but remembered: switching back to the monitor
    // below gives 150 without a second report.
    app.on_scale_factor(1.5);
    EXPECT_EQ(app.ui_scale, 300u);  // the monitor no longer decides
    // "Interface scale from the monitor" switched back on.
    app.dispatch_ui_events({click(497), click(8104)});
    EXPECT_FALSE(app.ui_scale_fixed);
    EXPECT_FALSE(app.config.ui_scale);
    EXPECT_EQ(app.ui_scale, 150u);
    // The widget tree keeps a scale of its own, which has to match the application's after the
    // change.
    EXPECT_EQ(app.ui.scale, 150u);
}

TEST(OptionsSettings, MuteAndFullscreenKeys) {
    Fixture f;
    App app = f.app();
    app.ctrl_held = true;
    press(app, KeyCode::KeyM);
    app.ctrl_held = false;
    EXPECT_TRUE(app.config.audio.mute);
    EXPECT_EQ(app.audio_requests.back(), AudioRequest::set_volumes(app.config.audio));
    press(app, KeyCode::F11);
    EXPECT_EQ(app.config.display.mode, WindowMode::Borderless);
    // Searches the whole queue, because the save request may stand before or after the display
    // request.
    EXPECT_NE(std::ranges::find(app.shell_requests,
                                ShellRequest{ApplyDisplayRequest{app.config.display}}),
              app.shell_requests.end());
    EXPECT_EQ(save_requests(app), 1u);
}

TEST(OptionsFixes, AGuestsFixesAreReadOnly) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    mp_fixtures::network_game(g, 2);
    // Makes the other seat the host, so this machine is a guest and may not change the game's
    // fixes.
    std::get<net::MemSession>(*g.mp->session).host_id = 2;  // this machine is seat 1
    // Stops here if the setup did not make a guest; the checks below would then mean nothing.
    ASSERT_TRUE(fixes_read_only(app));
    press(app, KeyCode::F10);
    // The clicks are sent straight to the application even though the widgets are disabled. The
    // refusal therefore has to come from the handling of the events and not just from how the
    // widgets are drawn.
    app.dispatch_ui_events({click(8016), click(8920), click(8941), click(8001)});
    EXPECT_TRUE(mp_fixtures::submitted(g).empty());
    EXPECT_EQ(app.config.ruleset, 0u);
    EXPECT_EQ(save_requests(app), 0u);
    // Asserted first because the next line reads through the pointer.
    ASSERT_TRUE(widget_of<ui::ToggleButton>(app.ui, 8920));
    EXPECT_FALSE(widget_of<ui::ToggleButton>(app.ui, 8920)->enabled);
    EXPECT_FALSE(widget_of<ui::Button>(app.ui, 8941)->enabled);
    EXPECT_FALSE(widget_of<ui::Button>(app.ui, 8001)->enabled);
}

TEST(OptionsFixes, TwoNetworkTogglesBeforeTheBatchReturnsBothCount) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    mp_fixtures::network_game(g, 2);
    press(app, KeyCode::F10);
    // Two fixes are switched in one batch of events, before the network can return the first
    // change.
    app.dispatch_ui_events({click(8016), click(8920), click(8921)});
    const auto sent = mp_fixtures::submitted(g);
    ASSERT_EQ(sent.size(), 2u);
    // A command carries the whole set of fixes, not the one that changed. The second must build on
    // the first: bit 0 gives 1, then adding bit 1 gives 3. Starting from the world's bits, still
    // 0, it would send 2 and undo the first.
    EXPECT_EQ(sent[0], (sim::WorldCommand{sim::cmd::SetRuleset{sim::Ruleset{1}}}));
    EXPECT_EQ(sent[1], (sim::WorldCommand{sim::cmd::SetRuleset{sim::Ruleset{3}}}));
    EXPECT_EQ(g.world.fix_bits(), 0u);  // the batch is not back yet
    // The window shows the fixes that were asked for, so the second toggle already appears
    // switched on.
    EXPECT_EQ(shown_fix_bits(app), 3u);
    EXPECT_TRUE(widget_of<ui::ToggleButton>(app.ui, 8921)->selected);
    EXPECT_EQ(app.config.ruleset, 3u);
    EXPECT_EQ(save_requests(app), 1u);
}

TEST(OptionsFixes, ASinglePlayerGameTakesTheBitsAtOnce) {
    Fixture f;
    App app = running(f);
    press(app, KeyCode::F10);
    // Two clicks on 8923 cancel out, which leaves only 8934, the fix of bit 14.
    app.dispatch_ui_events({click(8016), click(8923), click(8923), click(8934)});
    EXPECT_EQ(app.game()->world.fix_bits(), 1u << 14);
    // Resetting the tab clears the running game's fixes and the stored ones together.
    app.dispatch_ui_events({click(8001)});
    EXPECT_EQ(app.game()->world.fix_bits(), 0u);
    EXPECT_EQ(app.config.ruleset, 0u);
    // Outside a game a value past the known fixes counts as none.
    App menu = f.app();
    // 0x8000 is bit 15, one past the highest known fix. It is dropped before the toggle, so the
    // result is 2 and not 0x8002.
    menu.config.ruleset = 0x8000;
    menu.dispatch_ui_events({click(497), click(8016), click(8921)});
    EXPECT_EQ(menu.config.ruleset, 2u);
}

TEST(OptionsOpening, TabsByName) {
    Fixture f;
    const struct {
        const char* name;
        OptionsTab tab;
    } cases[] = {
        {"display", OptionsTab::Display},      {"audio", OptionsTab::Audio},
        {"language", OptionsTab::Language},    {"keys", OptionsTab::Keys},
        {"gameplay", OptionsTab::Gameplay},    {"notices", OptionsTab::Notices},
        {"fixes", OptionsTab::Fixes},          {"rules", OptionsTab::Fixes},
        {"access", OptionsTab::Accessibility}, {"accessibility", OptionsTab::Accessibility}};
    for (const auto& c : cases) {
        // A fresh application for each name, so an overlay left open by the last case cannot make
        // this one pass.
        App app = f.app();
        ASSERT_TRUE(open_options_tab(app, c.name)) << c.name;
        EXPECT_EQ(app.overlay, OverlayWindow::Options);
        EXPECT_EQ(app.options.tab, c.tab) << c.name;
        EXPECT_TRUE(app.options.capture.is_idle());
    }
    App app = f.app();
    // These page names also put the capture into a given state. The second call shows that a page
    // can be opened over a window that is already open, replacing its capture.
    ASSERT_TRUE(open_options_tab(app, "keys-rebind"));
    EXPECT_EQ(app.options.capture, KeyCapture::capturing());
    ASSERT_TRUE(open_options_tab(app, "keys-conflict"));
    EXPECT_EQ(app.options.capture,
              (KeyCapture{KeyCapture::Kind::Conflict, "KeyQ", {KeyAction::RotateLeft}}));
    // An unknown name must open nothing, which only an application with no window open can show.
    App other = f.app();
    EXPECT_FALSE(open_options_tab(other, "nosuch"));
    EXPECT_EQ(other.overlay, OverlayWindow::None);
}

}  // namespace
}  // namespace kelbo::game
