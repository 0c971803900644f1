// The speed record's message box: the name typed into its field reaches the
// train through the construction commands, by Enter or by its OK button,
// and the typed keys move nothing else.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/notices/notice_drain.hpp"
#include "game/state/dialogs/notices/record_setter.hpp"
#include "notice_fixture.hpp"

namespace kelbo::game {
namespace {

std::string stored_name(const App& app, std::int32_t train) {
    const auto rec = *sim::find_record<sim::TrainRecord>(app.game()->world.sim->map, train);
    const auto run = rec.run(sim::TrainRecord::name);
    return std::string(reinterpret_cast<const char*>(run.data()));
}

// The speed record of the train, drained as a frame drains it.
void set_speed_record(App& app, std::int32_t train) {
    sim::Notice record = notice_record(17);
    put(record, sim::ArrivalNotice::speed_record, 1);
    put(record, sim::ArrivalNotice::train, train);
    put(record, sim::ArrivalNotice::speed, 61);
    app.game()->world.sim->notices = {record};
    drain_notices(app);
}

// Letters and spaces pressed, each let go again unless `held`.
void type(App& app, std::string_view text, bool held = false) {
    for (const char c : text) {
        const auto key =
            c == ' '
                ? KeyCode::Space
                : static_cast<KeyCode>(static_cast<std::uint8_t>(KeyCode::KeyA) + (c | 0x20) - 'a');
        app.on_key(key, true, false, std::string(1, c));
        if (!held) app.on_key(key, false, false, std::nullopt);
    }
}

TEST(RecordSetter, TheTypedNameReachesTheTrainByEnterOrByOk) {
    struct Case {
        const char* typed;
        bool by_button;
        std::string want;
    };
    const Case cases[] = {
        {"Swift Comet", false, "Swift Comet"},
        {"Swift Comet", true, "Swift Comet"},
        // Longer than the record holds: the rest of the typing is dropped.
        {"Abcdefghijklmnopqrstuvwxyz abcdef", false, "Abcdefghijklmnopqrstuvwxyz a"},
    };
    for (const Case& c : cases) {
        Fixture f;
        App app = running(f);
        const NoticeWorld w = add_notice_world(app);
        auto exempt = sim::find_record_mut<sim::TrainRecord>(app.game()->world.sim->map, w.train);
        // The flag inside the record's name run keeps its meaning.
        exempt->set(sim::TrainRecord::speed_record_exempt, 1);
        set_speed_record(app, w.train);
        GameSession& g = *app.game();
        ASSERT_EQ(g.dialogs.size(), 1u) << c.typed;
        EXPECT_TRUE(is_record_setter_dialog(g.dialogs.back()));
        EXPECT_TRUE(app.text_field_focused());

        type(app, c.typed);
        EXPECT_EQ(g.dialogs.back().get<MessageBoxDialog>().name, c.want.substr(0, 28)) << c.typed;
        app.on_key(KeyCode::Backspace, true, false, std::nullopt);
        type(app, std::string(1, c.want.back()));
        if (c.by_button)
            app.dispatch_ui_events({click(MESSAGE_BUTTON_FIRST_ID)});
        else
            app.on_key(KeyCode::Enter, true, false, std::nullopt);

        EXPECT_TRUE(g.dialogs.empty()) << c.typed;
        EXPECT_EQ(stored_name(app, w.train), c.want) << c.typed;
        EXPECT_EQ(stored_name(app, w.second_train), "") << c.typed;
        EXPECT_EQ(sim::find_record<sim::TrainRecord>(app.game()->world.sim->map, w.train)
                      ->get(sim::TrainRecord::speed_record_exempt),
                  1)
            << c.typed;
    }
}

TEST(RecordSetter, EscapeOrAnEmptyFieldKeepsTheName) {
    Fixture f;
    App app = running(f);
    const NoticeWorld w = add_notice_world(app);
    set_speed_record(app, w.train);
    app.on_key(KeyCode::Enter, true, false, std::nullopt);
    EXPECT_TRUE(app.game()->dialogs.empty());
    EXPECT_EQ(stored_name(app, w.train), "");

    set_speed_record(app, w.train);
    // The letters held down go to the field, not to the camera.
    const render::Camera camera = app.game()->camera;
    type(app, "Dash", true);
    app.update(250.0f);
    EXPECT_EQ(app.game()->dialogs.back().get<MessageBoxDialog>().name, "Dash");
    EXPECT_EQ(app.game()->camera.x, camera.x);
    EXPECT_EQ(app.game()->camera.y, camera.y);
    app.on_key(KeyCode::Escape, true, false, std::nullopt);
    EXPECT_TRUE(app.game()->dialogs.empty());
    EXPECT_EQ(stored_name(app, w.train), "");
    EXPECT_FALSE(app.text_field_focused());
}

TEST(RecordSetter, ATrainGoneMeanwhileIsToldNotRenamed) {
    Fixture f;
    App app = running(f);
    const NoticeWorld w = add_notice_world(app);
    set_speed_record(app, w.train);
    app.game()->dialogs.back().get<MessageBoxDialog>().train = 9999;
    app.game()->dialogs.back().get<MessageBoxDialog>().buttons.back().value = 9999;
    type(app, "Ghost");
    app.game()->status_text.reset();
    app.dispatch_ui_events({click(MESSAGE_BUTTON_FIRST_ID)});
    EXPECT_TRUE(app.game()->dialogs.empty());
    EXPECT_EQ(stored_name(app, w.train), "");
    EXPECT_TRUE(app.game()->status_text.has_value());
}

}  // namespace
}  // namespace kelbo::game
