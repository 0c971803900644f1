#pragma once
// The common machinery of the in-game dialogs: the entry point that dims the
// game screen and draws the top dialog by its kind, the standard frame (513
// units wide, growing by rows of 46), the message box built on it, the row of
// up to three buttons under the frame and the wrapping of dialog texts.
//
// Sizes are logical units before the dialog's own scale g; W and H are the
// window in logical units.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/dialogs/dialog.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// The content rectangle of a frame relative to its root, the root, the scale
// g, the top of the button row and the number of 46-unit rows.
struct DialogFrame {
    float x = 0, y = 0, w = 0, h = 0;
    ui::NodeIndex root = 0;
    float scale = 1;
    float button_y = 0;
    std::uint32_t rows = 0;
};

struct RowButton {
    std::string label;
    std::uint32_t id = 0;
};

// The window in logical units.
struct WindowUnits {
    float w = 1;
    float h = 1;
};
WindowUnits window_units(const App& app);

// min(max(H / 620, 1), 2) x 0.95: how far the dialogs grow with the window.
float dialog_fit(float window_height);
// The rows a text of that many lines wants and the rows that fit the
// window, both saturated at 0.
std::uint32_t dialog_rows_wanted(std::size_t lines, float estimated_scale);
std::uint32_t dialog_rows_fitting(float window_height);

// The colours of the dialogs' texts.
inline constexpr std::uint32_t DIALOG_TEXT_COLOUR = 0xffc8eaf4;
inline constexpr std::uint32_t DIALOG_BUTTON_LABEL_COLOUR = 0xff0c1c2a;
inline constexpr std::uint32_t DIALOG_BACKDROP_COLOUR = 0x96000000;
// A refusal or an error inside a dialog.
inline constexpr std::uint32_t DIALOG_REFUSAL_COLOUR = 0xff7a8cf0;

// The widget ids the dialogs share: 700 closes the top dialog; a message
// box's buttons are 710 + index.
inline constexpr std::uint32_t DIALOG_CLOSE_ID = 700;
inline constexpr std::uint32_t MESSAGE_BUTTON_FIRST_ID = 710;

// Draws the top dialog of a running game over a dimming backdrop; nothing
// without a game or with an empty stack.
void draw_dialog(App& app, ui::UiTree& tree);

ui::NodeIndex add_dialog_backdrop(ui::UiTree& tree);
DialogFrame add_dialog_frame(const App& app, ui::UiTree& tree, std::uint32_t rows);
// A message box; with `field`, a name field under its text holding the
// typed text.
void message_box(const App& app, ui::UiTree& tree, const std::string& title,
                 const std::string& text, const std::vector<MessageButton>& buttons,
                 const std::string* field = nullptr);
// A dialog's name field: a dark box at `box`, the typed text and the cursor
// after it in `style`, one `line` high, inset by the frame's `scale`.
void add_name_field(ui::UiTree& tree, ui::NodeIndex parent, ui::Placement box,
                    const std::string& typed, const ui::TextStyle& style, float scale, float line);
void button_row(const App& app, ui::UiTree& tree, const DialogFrame& frame,
                const std::vector<RowButton>& buttons);
// A text box of dialog text filling the frame's content rectangle.
void add_dialog_text(ui::UiTree& tree, const DialogFrame& frame, std::vector<std::string> lines);

// The heading and an empty line, then each paragraph's lines at the
// characters that fit the width at that font size.
std::vector<std::string> wrap_text_lines(std::string_view heading,
                                         const std::vector<std::string>& paragraphs, float width,
                                         float font_size);

// How many characters of that font size fit the width, saturated at 0.
std::uint64_t chars_per_line(float width, float font_size);

}  // namespace kelbo::game
