/*
 * Lays out the start-up error as a panel of three labels and decides when it may go away. All
 * state lives in the StartupMessage: its texts, scale and size feed the widget tree, which is
 * built anew when the size changes. The caller has to report the first shown frame, because until
 * then neither time nor keys and clicks end the message, and only a close request does.
 */
#include "game/window/startup_message.hpp"

#include <algorithm>
#include <utility>

#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t kMessageBackdrop = 0xff1e1610;
constexpr std::uint32_t kMessagePanel = 0xff2c2119;
constexpr std::uint32_t kMessageTitle = 0xff8095ea;
constexpr std::uint32_t kMessageBody = 0xffc8c0b9;

void build_message_tree(StartupMessage& message) {
    // Sizes here are in units before scaling, so the pixel size is divided by the scale. A 1280 x
    // 720 window at 200 percent is 640 x 360 units, which gives a panel 616 wide and, held at the
    // upper limit, 320 high. The lower limits win over a smaller window.
    const float s = static_cast<float>(message.ui_scale) / 100.0f;
    const float pw =
        std::clamp(static_cast<float>(message.window_width) / s - 24.0f, 240.0f, 720.0f);
    const float ph =
        std::clamp(static_cast<float>(message.window_height) / s - 24.0f, 160.0f, 320.0f);
    const float pad = 20.0f;
    const float iw = pw - 2.0f * pad;
    ui::UiTree tree(message.ui_scale);
    tree.add_root(ui::Panel{{ui::PanelFillKind::Solid, kMessageBackdrop}},
                  ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
    const auto panel = tree.add_root(ui::Panel{{ui::PanelFillKind::Solid, kMessagePanel}},
                                     ui::Placement{0, 0, pw, ph, ui::Anchor::Centre});
    tree.add_child(panel,
                   ui::Label{message.title, ui::text_style(4, 24.0f), kMessageTitle, false,
                             ui::TextAlign::Left},
                   ui::Placement{pad, pad, iw, 30.0f, ui::Anchor::TopLeft});
    const float hint_h = 22.0f;
    const float body_y = pad + 40.0f;
    // The text takes what the title and the hint leave: 210 units in a panel 320 high, and 50 in
    // the lowest one of 160. The floor of 20 guards the height should those measures change.
    tree.add_child(
        panel,
        ui::Label{message.text, ui::text_style(8, 15.0f), kMessageBody, true, ui::TextAlign::Left},
        ui::Placement{pad, body_y, iw, std::max(ph - body_y - pad - hint_h - 8.0f, 20.0f),
                      ui::Anchor::TopLeft});
    tree.add_child(panel,
                   ui::Label{message.hint, ui::text_style(8, 13.0f), kMessageBody, false,
                             ui::TextAlign::Right},
                   ui::Placement{pad, ph - pad - hint_h, iw, hint_h, ui::Anchor::TopLeft});
    // The layout takes physical pixels, unlike the placements above; the tree was given the scale
    // at its creation.
    tree.layout(message.window_width, message.window_height);
    message.tree = std::move(tree);
}

}  // namespace

StartupMessage startup_message(std::string text, const Lang& lang, std::uint32_t width,
                               std::uint32_t height, std::uint32_t ui_scale) {
    StartupMessage message;
    message.text = std::move(text);
    message.hint = tr(lang, "Press a key or click to close.");
    message.title = tr(lang, "kelbo cannot start");
    message.ui_scale = ui_scale;
    message.window_width = std::max<std::uint32_t>(width, 1);
    message.window_height = std::max<std::uint32_t>(height, 1);
    // Comes last, since the tree is built from the texts, scale and size set above.
    build_message_tree(message);
    return message;
}

void resize_startup_message(StartupMessage& message, std::uint32_t width, std::uint32_t height) {
    width = std::max<std::uint32_t>(width, 1);
    height = std::max<std::uint32_t>(height, 1);
    // Compared after raising zero to 1, so repeated reports of a 0 x 0 window do not rebuild the
    // tree.
    if (width == message.window_width && height == message.window_height) return;
    message.window_width = width;
    message.window_height = height;
    build_message_tree(message);
}

void startup_message_event(StartupMessage& message, const WindowEvent& event) {
    namespace we = window_event;
    if (std::holds_alternative<we::CloseRequested>(event)) {
        message.dismissed = true;
        return;
    }
    // Input that came before the message could be seen does not close it.
    if (!message.shown_until) return;
    // Repeats and releases do not count, so a key held down since before the message does not
    // close it.
    if (const auto* key = std::get_if<we::Key>(&event); key && key->pressed && !key->repeat)
        message.dismissed = true;
    if (const auto* button = std::get_if<we::MouseButton>(&event); button && button->pressed)
        message.dismissed = true;
}

void startup_message_shown(StartupMessage& message, std::chrono::steady_clock::time_point now) {
    // Later frames leave the time alone; otherwise each redraw would push the end back and the
    // message would stay.
    if (!message.shown_until) message.shown_until = now + STARTUP_MESSAGE_TIME;
}

bool startup_message_done(const StartupMessage& message,
                          std::chrono::steady_clock::time_point now) {
    return message.dismissed || (message.shown_until && now >= *message.shown_until);
}

}  // namespace kelbo::game
