/*
 * Lets the player name a train that set a speed record. The box is known by its button with the
 * NameTrain action, not by a flag, so the key handler works only while such a box is the topmost
 * dialog. Typed text gathers in the box's name; Enter closes the box and sends the rename as a
 * build command, whose refusal goes to the status line.
 */
#include "game/state/dialogs/notices/record_setter.hpp"

#include <algorithm>

#include "game/app/app.hpp"
#include "game/settings/lang.hpp"
#include "game/settings/text_input.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/result_texts.hpp"
#include "sim/world/command.hpp"

namespace kelbo::game {

MessageBoxDialog record_setter_dialog(const Lang& lang, std::int32_t speed, std::uint32_t train) {
    MessageBoxDialog d = message_box_dialog(
        lng_text(lang, 130, "Train Arrival"),
        fill_placeholders(lng_text(lang, 68,
                                   "One of your trains has set a new speed record:\n\n%1 "
                                   "mph\n\nWhat should we name this record setter?"),
                          {std::to_string(speed)}),
        {message_button(lng_text(lang, 451, "OK"), ButtonAction::NameTrain, 0, train)});
    // The train is stored twice: the button carries it as its argument, and the Enter key reads it
    // from this field. Both must name the same train.
    d.train = train;
    return d;
}

bool is_record_setter_dialog(const MessageBoxDialog& d) {
    return std::ranges::any_of(d.buttons, [](const MessageButton& b) {
        return b.action == action_code(ButtonAction::NameTrain);
    });
}

bool is_record_setter_dialog(const Dialog& d) {
    const MessageBoxDialog* box = d.as<MessageBoxDialog>();
    return box && is_record_setter_dialog(*box);
}

bool record_setter_key(App& app, KeyCode key, const std::optional<std::string>& text) {
    GameSession* g = app.game();
    // The empty stack is ruled out before back() is called, which needs at least one dialog.
    if (!g || g->dialogs.empty() || !is_record_setter_dialog(g->dialogs.back())) return false;
    MessageBoxDialog& d = g->dialogs.back().get<MessageBoxDialog>();
    switch (key) {
        case KeyCode::Backspace:
            remove_last_char(d.name);
            app.rebuild_ui();
            return true;
        case KeyCode::Enter:
        case KeyCode::NumpadEnter: {
            // Both values are copied before the pop, because d refers to the dialog that the pop
            // removes.
            const std::uint32_t train = d.train;
            const std::string name = d.name;
            app.pop_dialog();
            name_record_setter(app, train, name);
            return true;
        }
        case KeyCode::Escape:
            app.pop_dialog();
            return true;
        default:
            break;
    }
    // Without text the key is left for others to handle. With text it counts as taken even if
    // nothing could be appended, so typing into a full field does not reach the game behind it.
    if (!text || text->empty()) return false;
    // Every character is one byte of the train's Latin-1 name.
    if (append_within_chars(d.name, *text, sim::TRAIN_NAME_MAX_BYTES)) app.rebuild_ui();
    return true;
}

void name_record_setter(App& app, std::uint32_t train, const std::string& name) {
    if (name.empty() || !app.game()) return;
    // The Latin-1 encoder of the founding request: a replacement character
    // for what Latin-1 cannot hold, the rest of the field 0.
    const sim::Name31 field = sim::FoundCompany::create(0, name, -1, 0, 0).name;
    const std::uint64_t result = submit_build_command(
        app, {sim::build_cmd::TrainName{static_cast<std::int32_t>(train), field}});
    // The reason for a refusal sits in bits 8 to 15 of the result: from 0x0501 the shift and the
    // cast to a byte leave 5.
    if (build_refused(result))
        if (GameSession* g = app.game())
            g->set_status(command_refusal_text(app, static_cast<std::uint8_t>(result >> 8), 0));
}

}  // namespace kelbo::game
