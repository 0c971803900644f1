// The Save/Load browser on screen: the dimmed screen beneath, the framed
// window with its title, the list of saves, the preview of the selected one
// (on windows wide enough), the name field of save mode, the message line
// and the three buttons.

#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/info/dates.hpp"
#include "game/info/money.hpp"
#include "game/saves/save_name.hpp"
#include "game/saves/saved_at.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t BROWSER_DIM = 0xaa000000;
constexpr std::uint32_t BROWSER_TEXT = 0xffd0e9f2;
constexpr std::uint32_t BROWSER_NOTE = 0xff8eaab4;
constexpr std::uint32_t BROWSER_HEADING = 0xff6ac2e6;
constexpr std::uint32_t BROWSER_ERROR = 0xff60b0ff;
constexpr std::uint32_t BROWSER_WELL = 0xd00c0f0c;
// Up to this width the window has no room for the preview beside the list.
constexpr float BROWSER_NARROW = 640;

// A computed extent, never below one unit: the toolkit stretches a node of
// zero or less over its parent.
float extent(float value) {
    return std::max(value, 1.0f);
}

ui::Label browser_label(std::string text, std::uint8_t size_class, float size, std::uint32_t color,
                        ui::TextAlign align = ui::TextAlign::Left) {
    return ui::Label{std::move(text), ui::text_style(size_class, size), color, false, align};
}

// The thumbnail with every pixel opaque, as the Picture widget takes it.
ui::SharedPixels opaque_pixels(const SaveThumbnail& image) {
    // Turns each three-byte pixel into four with full alpha, so 300 bytes become 400. The loop
    // bound drops an incomplete pixel at the end instead of reading past it. The result is shared,
    // so the widget can keep it after this function returns.
    std::vector<std::uint8_t> rgba;
    rgba.reserve(image.pixels.size() / 3 * 4);
    for (std::size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        rgba.insert(rgba.end(), {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], 0xff});
    }
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba));
}

// The detail rows of the selected entry's preview, as the front end's
// load list shows them too.
std::vector<std::string> detail_rows(const App& app, const SavesBrowserState& b) {
    // A selection past the end counts as none, since the stored index isn't bounded when it is
    // set.
    const SaveListEntry* selected =
        b.selection && *b.selection < b.entries.size() ? &b.entries[*b.selection] : nullptr;
    return save_detail_rows(app.lang, b.preview.meta, b.preview.map_name, selected);
}

// Layout worked out once per drawing and shared by the helpers below, so that the list, preview
// and buttons agree on their edges. Lengths are in units after the UI scale, inside the window
// frame.
struct BrowserFrame {
    float w = 1, h = 1, s = 1;
    float a = 11;      // row text size
    float top = 0;     // of the list
    float bottom = 0;  // of the button row
    float name_h = 0;  // of the name row; 0 in load mode
    float list_w = 1, list_h = 1;
    bool wide = false;
};

BrowserFrame browser_frame(const App& app, const SavesBrowserState& b) {
    // The scale is a percentage: 1600 pixels at 200 are 800 units. The floors of 1 keep the
    // division off zero.
    const float factor = static_cast<float>(std::max(app.ui_scale, 1u)) / 100.0f;
    const float width = static_cast<float>(std::max(app.window_width, 1u)) / factor;
    const float height = static_cast<float>(std::max(app.window_height, 1u)) / factor;
    BrowserFrame f;
    // Leaves 8 units free on each side of the centred window until it reaches 860 by 600.
    f.w = extent(std::min(width - 16, 860.0f));
    f.h = extent(std::min(height - 16, 600.0f));
    // The scale is 1 at a height of 560 and about 1.07 at the full 600. Below some 347 units it
    // stays at 0.62 and the contents stop shrinking with the window.
    f.s = std::clamp(f.h / 560.0f, 0.62f, 1.15f);
    f.a = std::max(std::round(17 * f.s), 11.0f);
    // The title starts at 12.6 and is 34 * s high; the 8 is the gap beneath it. These must match
    // the title's placement in draw_saves_browser.
    f.top = 34 * f.s + 12.6f + 8;
    f.bottom = f.h - 14.4f - 36 * f.s;
    f.name_h = b.load_mode ? 0 : 34 * f.s;
    f.wide = f.w > BROWSER_NARROW;
    // With the preview beside it the list takes 52% of the width inside the two 18-unit margins,
    // so 428 of 824 in a window 860 wide. draw_preview repeats this formula to find its own left
    // edge.
    f.list_w = extent(f.wide ? 0.52f * (f.w - 36) : f.w - 36);
    // What remains after the name row, a message line of 24 * s and 14 units of gaps. The message
    // space is reserved even without a message, so the list doesn't jump when one appears.
    f.list_h = extent(f.bottom - f.top - f.name_h - 24 * f.s - 14);
    return f;
}

void draw_preview(ui::UiTree& tree, ui::NodeIndex window, const App& app,
                  const SavesBrowserState& b, const BrowserFrame& f) {
    // The 50 is the two 18-unit margins plus the gap of 14 to the list, which makes the panel end
    // 18 units short of the window's edge.
    const float pw = extent(f.w - 0.52f * (f.w - 36) - 50);
    const ui::NodeIndex panel =
        tree.add_child(window, ui::Panel{{ui::PanelFillKind::Solid, BROWSER_WELL}},
                       {18 + 0.52f * (f.w - 36) + 14, f.top, pw, f.list_h, ui::Anchor::TopLeft});
    float y = 8;
    // Zero sizes are turned away because both are divisors below.
    if (const auto& image = b.preview.thumbnail; image && image->width > 0 && image->height > 0) {
        const float iw = static_cast<float>(image->width);
        const float ih = static_cast<float>(image->height);
        // One factor for both directions keeps the proportions. The picture must fit the panel
        // less 8 units a side and 45% of its height, or 60 if that is more. A 100 by 100 picture
        // in a panel 381 wide and 400 high gets min(3.65, 1.8) = 1.8 and is drawn 180 high.
        const float k = std::min((pw - 16) / iw, std::max(0.45f * f.list_h, 60.0f) / ih);
        if (k > 0) {
            tree.add_child(
                panel, ui::Picture{opaque_pixels(*image), image->width, image->height, 0},
                {(pw - k * iw) / 2, 8, extent(k * iw), extent(k * ih), ui::Anchor::TopLeft});
            // The top inset of 8 plus a gap of 10 before the first text row.
            y = k * ih + 18;
        }
    }
    const float size = std::round(0.92f * f.a);
    const float row_h = std::round(1.45f * f.a);
    for (std::string& text : detail_rows(app, b)) {
        // A row that doesn't fit whole ends the list, so the least important details should come
        // last.
        if (y + row_h > f.list_h) break;
        tree.add_child(panel, browser_label(std::move(text), 8, size, BROWSER_TEXT),
                       {10, y, extent(pw - 16), row_h, ui::Anchor::TopLeft});
        y += row_h;
    }
}

// Whether the typed name would replace one of the own saves listed.
bool overwrites(const SavesBrowserState& b) {
    // Compares the cleaned name, the same form save_from_browser writes, so "  name" and the file
    // it would really replace are judged alike.
    const std::string stem = sanitize_save_name(b.name);
    return std::any_of(b.entries.begin(), b.entries.end(),
                       [&](const SaveListEntry& e) { return !e.original && e.save.name == stem; });
}

void draw_buttons(ui::UiTree& tree, ui::NodeIndex window, const App& app,
                  const SavesBrowserState& b, const BrowserFrame& f) {
    const Lang& lang = app.lang;
    // The width shrinks less than the rest, never below 127.5, so the captions keep some room in a
    // small window.
    const float bw = 150 * std::max(f.s, 0.85f);
    const float bh = extent(36 * f.s);
    ui::TextStyle style = ui::text_style(2);
    style.size = std::max(std::round(style.size * std::max(f.s, 0.8f)), 10.0f);
    const bool row_in_list = b.selection && *b.selection < b.entries.size();
    std::string accept;
    bool accept_enabled = false;
    if (b.load_mode) {
        accept = tr(lang, "Load");
        accept_enabled = row_in_list;
    } else {
        accept = tr(lang, overwrites(b) ? "Overwrite" : "Save");
        // The same test with which save_from_browser refuses a name; the two should change
        // together so that an enabled button does something.
        accept_enabled = !trim_white_space(b.name).empty();
    }
    tree.add_child(window,
                   ui::Button{accept, ui::kNoShortcut, style, SAVES_ACCEPT_ID, accept_enabled},
                   {18, f.bottom, bw, bh, ui::Anchor::TopLeft});
    // Mirrors the first check in delete_sequence. The bound is tested first, which makes the
    // dereference valid.
    const bool deletable = row_in_list && !b.entries[*b.selection].original;
    // The caption follows delete_armed, so it asks for confirmation exactly while the next press
    // would delete.
    tree.add_child(window,
                   ui::Button{tr(lang, b.delete_armed ? "Really delete?" : "Delete"),
                              ui::kNoShortcut, style, SAVES_DELETE_ID, deletable},
                   {18 + bw + 8, f.bottom, bw, bh, ui::Anchor::TopLeft});
    tree.add_child(window,
                   ui::Button{tr(lang, "Cancel"), ui::kNoShortcut, style, SAVES_CANCEL_ID, true},
                   {f.w - 18 - bw, f.bottom, bw, bh, ui::Anchor::TopLeft});
}

}  // namespace

void draw_saves_browser(App& app, ui::UiTree& tree) {
    const SavesBrowserState& b = app.saves_browser;
    const Lang& lang = app.lang;
    const BrowserFrame f = browser_frame(app, b);
    // Added before the window so that it lies beneath it. The zero extents go with the Fill
    // anchor, which covers the whole screen.
    tree.add_root(ui::Panel{{ui::PanelFillKind::Solid, BROWSER_DIM}},
                  {0, 0, 0, 0, ui::Anchor::Fill});
    const ui::NodeIndex window = tree.add_root(ui::Panel{{ui::PanelFillKind::Frame, 0}},
                                               {0, 0, f.w, f.h, ui::Anchor::Centre});

    ui::TextStyle title_style = ui::text_style(3);
    title_style.size = std::max(std::round(title_style.size * f.s), 12.0f);
    title_style.shadow = true;
    tree.add_child(window,
                   ui::Label{tr(lang, b.load_mode ? "Load Game" : "Save Game"), title_style,
                             BROWSER_TEXT, false, ui::TextAlign::Centre},
                   {18, 12.6f, extent(f.w - 36), extent(34 * f.s), ui::Anchor::TopLeft});

    // Keeps up to five rows visible above the selected one: row 12 starts the list at 7, row 3 at
    // 0. The comparison also stops the unsigned subtraction from wrapping.
    const std::size_t first = b.selection && *b.selection >= 5 ? *b.selection - 5 : 0;
    const ui::NodeIndex list =
        tree.add_child(window,
                       ui::List{b.selection, save_browser_labels(b.entries, lang), first,
                                ui::text_style(8, f.a), std::round(1.55f * f.a), SAVES_LIST_ID},
                       {18, f.top, f.list_w, f.list_h, ui::Anchor::TopLeft});
    // Save mode, where typing edits the name, leaves the focus as it was.
    if (b.load_mode) tree.focused = list;
    if (b.entries.empty())
        tree.add_child(window,
                       browser_label(tr(lang, "No saved games yet."), 8, f.a, BROWSER_NOTE,
                                     ui::TextAlign::Centre),
                       {18, f.top + f.list_h / 2 - 12, f.list_w, 24, ui::Anchor::TopLeft});
    if (f.wide) draw_preview(tree, window, app, b, f);

    // A running vertical position: the name row moves it down in save mode, while in load mode the
    // message comes directly under the list.
    float next = f.top + f.list_h + 6;
    if (!b.load_mode) {
        const float n = extent(f.name_h);
        ui::Label caption = browser_label(tr(lang, "Name"), 8, f.a, BROWSER_TEXT);
        caption.style.shadow = true;
        tree.add_child(window, std::move(caption), {18, next, 70, n, ui::Anchor::TopLeft});
        const ui::NodeIndex field =
            tree.add_child(window, ui::Panel{{ui::PanelFillKind::Solid, BROWSER_WELL}},
                           {94, next, extent(f.list_w - 76), n, ui::Anchor::TopLeft});
        // The underscore is a drawn cursor only and never becomes part of b.name.
        tree.add_child(field, browser_label(b.name + "_", 8, f.a, BROWSER_HEADING),
                       {8, 0, extent(f.list_w - 90), n, ui::Anchor::TopLeft});
        next += f.name_h + 4;
    }
    if (b.message)
        tree.add_child(window,
                       browser_label(*b.message, 8, std::round(0.9f * f.a),
                                     b.message_is_error ? BROWSER_ERROR : BROWSER_HEADING),
                       {18, next, f.list_w, extent(24 * f.s), ui::Anchor::TopLeft});
    draw_buttons(tree, window, app, b, f);
}

}  // namespace kelbo::game
