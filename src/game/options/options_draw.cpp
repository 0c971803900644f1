/*
 * Builds the Options window as widgets in the UI tree, reading the App's settings and state
 * without changing them. draw_options_window measures the screen, adds a shade and a centred
 * panel, and works out the shared measures in OptionsFrame. It then draws the title, tabs and
 * bottom buttons, followed by the body of the open tab. Text, buttons and toggles go through the
 * OptionsFrame helpers, which keep their sizes positive. The numeric id on a control carries its
 * tab, row or choice, so the id ranges have to stay apart.
 */
#include "game/options/options_draw.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/app/app.hpp"
#include "game/options/options_actions.hpp"
#include "game/options/options_fixes.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t OPTIONS_TEXT = 0xffd0e9f2;
constexpr std::uint32_t OPTIONS_HEADING = 0xff6ac2e6;
constexpr std::uint32_t OPTIONS_SECONDARY = 0xff8eaab4;
constexpr std::uint32_t OPTIONS_CONFLICT = 0xff60b0ff;
constexpr std::uint32_t OPTIONS_SHADE = 0xaa000000;
constexpr std::uint32_t OPTIONS_SLIDER_ON = 0xff40b0d8;
constexpr std::uint32_t OPTIONS_SLIDER_OFF = 0xff182c30;
// The slider picture is this many pixels wide and one high, one pixel to a cell, and is stretched
// to its place.
constexpr std::uint32_t OPTIONS_SLIDER_CELLS = 20;
constexpr std::size_t OPTIONS_LANGUAGE_BUTTONS = 32;
// Equals the id stride of 16 per row in draw_option_choice, so the last choice of a row cannot
// share an id with the first of the next row.
constexpr std::size_t OPTIONS_CHOICE_BUTTONS = 16;

// Indexed by the value of OptionsTab, so the order here must follow that enum. The names are also
// the texts handed to tr.
constexpr std::array<std::string_view, OPTIONS_TAB_COUNT> OPTIONS_TAB_NAMES = {
    "Display", "Audio", "Language", "Keys", "Gameplay", "Notices", "Fixes", "Accessibility"};

// A computed width or height: 0 or less would stretch the widget over its
// parent, so never below one unit.
float options_extent(float v) {
    // NaN needs its own test, because std::max(NaN, 1.0f) compares false and would return the NaN.
    return std::isnan(v) ? 1.0f : std::max(v, 1.0f);
}

// The style of a size class at round(size x k), at least `least`.
ui::TextStyle options_style(std::uint8_t size_class, float k, float least) {
    ui::TextStyle style = ui::text_style(size_class);
    style.size = std::max(std::round(style.size * k), least);
    return style;
}

ui::TextStyle options_sized(std::uint8_t size_class, float size) {
    return ui::text_style(size_class, size);
}

// Counts UTF-8 characters rather than bytes by leaving out continuation bytes, which have the form
// 10xxxxxx. A two-byte letter such as é counts once.
std::size_t options_char_count(std::string_view text) {
    return static_cast<std::size_t>(std::ranges::count_if(
        text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The window's scale values and the places every tab shares.
struct OptionsFrame {
    App& app;
    ui::UiTree& tree;
    ui::NodeIndex root;
    // W and H are the panel's size in interface units. s is the scale taken from its height; m and
    // r are the same scale held at 0.8 and 0.85 or more, so that buttons and their text stay
    // usable in a low window.
    float W, H, s, m, r;
    // C is the top of the tab body, A its height and K its width; B is the top of the bottom
    // buttons.
    float C, A, K, B;

    ui::NodeIndex label(std::string text, ui::TextStyle style, std::uint32_t colour,
                        ui::Placement at, bool wrap = false,
                        ui::TextAlign align = ui::TextAlign::Left) {
        at.w = options_extent(at.w);
        at.h = options_extent(at.h);
        return tree.add_child(root, ui::Label{std::move(text), style, colour, wrap, align}, at);
    }
    ui::NodeIndex button(std::string text, ui::TextStyle style, std::uint32_t id, bool enabled,
                         ui::Placement at) {
        at.w = options_extent(at.w);
        at.h = options_extent(at.h);
        return tree.add_child(root,
                              ui::Button{std::move(text), ui::kNoShortcut, style, id, enabled}, at);
    }
    ui::NodeIndex toggle(std::string text, ui::TextStyle style, std::uint32_t id, bool selected,
                         bool enabled, ui::Placement at) {
        at.w = options_extent(at.w);
        at.h = options_extent(at.h);
        return tree.add_child(root, ui::ToggleButton{std::move(text), style, id, selected, enabled},
                              at);
    }
};

// The scroll buttons and the "first-last/count" label beside a list of rows.
void options_scroll_controls(OptionsFrame& f, float top, float height, float width,
                             std::uint64_t scroll, std::uint64_t shown, std::uint64_t count,
                             float label_w) {
    const ui::TextStyle style = options_style(2, f.m, 10);
    f.button("^", style, 8904, true, {f.W - 46, top, width, 28});
    f.button("v", style, 8905, true, {f.W - 46, top + height - 28, width, 28});
    // scroll counts from 0 and the label from 1: scroll 3 with 10 rows shown of 27 reads
    // "4-13/27".
    f.label(fmt::format("{}-{}/{}", scroll + 1, scroll + shown, count), options_sized(2, 11),
            OPTIONS_SECONDARY, {f.W - 54, top + height / 2 - 10, label_w, 20}, false,
            ui::TextAlign::Centre);
}

ui::SharedPixels options_slider_pixels(const OptionNumber& n) {
    // Taken in double, so that the distance between the two limits is not worked out in the
    // option's own number type.
    const double span = static_cast<double>(n.max) - n.min;
    // A range with equal limits would divide by zero, so any span below 2 counts as 1. In a range
    // of 0 to 100 the value 75 fills 15 of the 20 cells.
    const double d = span < 2 ? 1 : span;
    const double filled =
        std::round((static_cast<double>(n.value) - n.min) / d * OPTIONS_SLIDER_CELLS);
    // The clamp comes before the cast, so a value outside its limits shows as an empty or full
    // bar.
    const auto cells =
        static_cast<std::uint32_t>(std::clamp(filled, 0.0, double{OPTIONS_SLIDER_CELLS}));
    auto pixels = std::make_shared<std::vector<std::uint8_t>>();
    pixels->reserve(OPTIONS_SLIDER_CELLS * 4);
    for (std::uint32_t i = 0; i < OPTIONS_SLIDER_CELLS; ++i) {
        const std::uint32_t c = i < cells ? OPTIONS_SLIDER_ON : OPTIONS_SLIDER_OFF;
        // Lowest byte first, so 0xff40b0d8 is stored as d8 b0 40 ff, with the alpha last.
        for (int byte = 0; byte < 4; ++byte)
            pixels->push_back(static_cast<std::uint8_t>(c >> (8 * byte)));
    }
    return pixels;
}

void draw_options_frame(OptionsFrame& f) {
    const Lang& lang = f.app.lang;
    const OptionsState& o = f.app.options;
    f.label(tr(lang, "Options"), options_style(3, f.s, 12), OPTIONS_TEXT,
            {18, 12.6f, f.W - 36, 34 * f.s}, false, ui::TextAlign::Centre);
    // Eight tabs share the width inside the 18 unit margins, each followed by a gap of 6. With W
    // at 800 a tab is 764 / 8 - 6 = 89.5 wide.
    const float tw = std::min((f.W - 36) / 8 - 6, 150.0f);
    const float ts = tw + 6;
    // Centres the row. The last tab needs no gap after it, hence the + 6; with W at 800 the offset
    // is (764 - 764 + 6) / 2 = 3.
    const float offset = ((f.W - 36) - 8 * ts + 6) / 2;
    const float y = 12.6f + 40 * f.s;
    const ui::TextStyle tab_style = options_style(2, f.m, 10);
    for (std::size_t i = 0; i < OPTIONS_TAB_COUNT; ++i)
        f.toggle(tr(lang, OPTIONS_TAB_NAMES[i]), tab_style, static_cast<std::uint32_t>(8010 + i),
                 static_cast<std::size_t>(o.tab) == i, true,
                 {static_cast<float>(i) * ts + 18 + offset, y, tw, 34 * f.s});

    const ui::TextStyle bottom = options_style(2, f.m, 10);
    // The Language tab has no reset button. On the Fixes tab the button stays visible but is
    // disabled while the fixes are read-only.
    if (o.tab != OptionsTab::Language) {
        const bool fixes_locked = o.tab == OptionsTab::Fixes && fixes_read_only(f.app);
        f.button(tr(lang, o.tab == OptionsTab::Keys ? "Reset all keys" : "Reset this tab"), bottom,
                 8001, !fixes_locked, {18, f.B, 190 * f.r, 36 * f.s});
    }
    // Shown only where all three buttons fit: 190 + 190 + 140 = 520 units times r, plus two
    // margins of 18 and two gaps of 10, which make 56.
    if (f.W >= 520 * f.r + 56)
        f.button(tr(lang, "Game folder..."), bottom, 8002, true,
                 {18 + 190 * f.r + 10, f.B, 190 * f.r, 36 * f.s});
    f.button(tr(lang, "Close"), bottom, 8000, true,
             {f.W - 18 - 140 * f.r, f.B, 140 * f.r, 36 * f.s});
}

void draw_language_tab(OptionsFrame& f) {
    const Lang& lang = f.app.lang;
    const float note = std::max(std::round(20 * f.s), 11.0f);
    f.label(tr(lang, "The interface changes language at once."), options_sized(8, note),
            OPTIONS_SECONDARY, {18, f.C, f.K, 28 * f.s});
    const auto languages = language_list(lang);
    // In two columns the buttons fill row by row, so index 3 lands in column 1 of row 1.
    const std::size_t columns = f.K > 560 ? 2 : 1;
    const float q = (f.K - 8) / static_cast<float>(columns);
    const ui::TextStyle style = options_sized(2, std::max(std::round(0.95f * note), 10.0f));
    for (std::size_t i = 0; i < std::min(languages.size(), OPTIONS_LANGUAGE_BUTTONS); ++i) {
        const std::size_t column = columns == 2 ? i % 2 : 0;
        const std::size_t row = columns == 2 ? i / 2 : i;
        f.toggle(languages[i].second, style, static_cast<std::uint32_t>(8820 + i),
                 languages[i].first == lang.locale, true,
                 {18 + static_cast<float>(column) * (q + 8),
                  f.C + 36 * f.s + static_cast<float>(row) * (36 * f.m + 6), q - 8, 36 * f.m});
    }
}

// Returns the line under the key list and sets colour to match the state of the capture. Each path
// sets it, so the caller's starting value does not show through.
std::string key_capture_prompt(const App& app, std::uint32_t& colour) {
    const Lang& lang = app.lang;
    const OptionsState& o = app.options;
    // key_action_labels works on a list, so the single action is wrapped in an array and the first
    // label taken back.
    const KeyAction captured[] = {o.capture_action};
    const std::string label = key_action_labels(captured, lang).front();
    switch (o.capture.kind) {
        case KeyCapture::Kind::Capturing:
            colour = OPTIONS_HEADING;
            return tr_fmt(lang, "Press the new key for \"%1\" (Esc cancels).", {label});
        case KeyCapture::Kind::Conflict: {
            colour = OPTIONS_CONFLICT;
            const std::string others =
                fmt::format("{}", fmt::join(key_action_labels(o.capture.others, lang), ", "));
            // %1 is the key just pressed, %2 the actions that hold it now and %3 the action being
            // bound. A translation may reorder them but must keep the numbers.
            return fill_placeholders(tr(lang,
                                        "%1 is already used by \"%2\". Press it again to "
                                        "move it to \"%3\", or press another key (Esc "
                                        "cancels)."),
                                     {key_binding_label(o.capture.binding), others, label});
        }
        case KeyCapture::Kind::Idle:
            break;
    }
    colour = OPTIONS_SECONDARY;
    return tr(lang,
              "Select an action, then Rebind (Enter) to replace its keys or Add key for "
              "another.");
}

void draw_keys_tab(OptionsFrame& f) {
    const App& app = f.app;
    const OptionsState& o = app.options;
    // The list gets what the prompt and the button row leave of the body, but at least 60 units.
    // The prompt and buttons are placed from list_h, so they move down with it.
    const float list_h = options_extent(std::max(f.A - 36 * f.m - 40 * f.s - 12, 60.0f));
    const float size = std::max(std::round(17 * f.s), 11.0f);
    const auto actions = all_key_actions();
    ui::List list;
    list.items = key_binding_rows(actions, app.config.keys, app.lang);
    list.selection = static_cast<std::size_t>(std::min<std::uint64_t>(o.selected_key, 27));
    // Keeps up to four rows visible above the selection: row 10 makes the list start at row 6.
    // Below row 4 it starts at 0, and the test also stops the unsigned subtraction from wrapping.
    list.first_row = static_cast<std::size_t>(
        std::min<std::uint64_t>(o.selected_key >= 4 ? o.selected_key - 4 : 0, 27));
    list.style = options_sized(8, size);
    list.row_height = std::round(1.55f * size);
    list.id = 8900;
    const ui::NodeIndex node =
        f.tree.add_child(f.root, std::move(list), {18, f.C, options_extent(f.K), list_h});
    // The list holds the focus only while no capture runs, so that navigation keys move its
    // selection. The three buttons below are disabled during a capture for the same state.
    if (o.capture.is_idle()) f.tree.focused = node;

    std::uint32_t colour = OPTIONS_SECONDARY;
    std::string prompt = key_capture_prompt(app, colour);
    f.label(std::move(prompt), options_sized(8, std::round(0.9f * size)), colour,
            {18, f.C + list_h + 4, f.K, 40 * f.s}, true);

    // Three buttons with two gaps of 6 fill the width, up to 220 each. With K at 764 a third would
    // be about 250, so the cap applies.
    const float g = std::min((f.K - 12) / 3, 220.0f);
    const ui::TextStyle style = options_style(2, f.m, 10);
    const std::string_view names[] = {"Rebind", "Add key", "Reset this key"};
    for (std::uint32_t i = 0; i < 3; ++i)
        f.button(tr(app.lang, names[i]), style, 8901 + i, o.capture.is_idle(),
                 {18 + static_cast<float>(i) * (g + 6), f.C + list_h + 40 * f.s + 8, g, 36 * f.m});
}

void draw_fixes_tab(OptionsFrame& f) {
    App& app = f.app;
    const Lang& lang = app.lang;
    // These may be bits already sent to a network game but not yet returned, so a switch shows its
    // new position at once.
    const std::uint64_t bits = shown_fix_bits(app);
    const bool enabled = !fixes_read_only(app);
    const ui::TextStyle preset = options_sized(2, std::max(std::round(12 * f.r), 10.0f));
    f.button(tr(lang, "Faithful (Default)"), preset, 8940, enabled, {18, f.C, 160 * f.r, 28 * f.r});
    f.button(tr(lang, "All Fixes"), preset, 8941, enabled,
             {18 + 160 * f.r + 10, f.C, 160 * f.r, 28 * f.r});

    constexpr std::uint64_t count = sim::FIX_COUNT;
    const float top = f.C + 28 * f.r + 8;
    const float L = f.A - 28 * f.r - 8;
    // As many rows as fit at the least height of 26, from 1 to the number of fixes. NaN is caught
    // first, because converting it to an integer is undefined.
    const auto n = static_cast<std::uint64_t>(
        std::clamp(std::isnan(L) ? 1.0f : std::floor(L / 26), 1.0f, float{count}));
    // Held so that the last page stays full: with 15 fixes and 10 rows, a stored scroll of 9 draws
    // from 5. Only the drawn position is limited; the stored one is left as it is.
    const std::uint64_t scroll = n < count ? std::min(app.options.scroll, count - n) : 0;
    // Rows spread over the free height between 26 and 46 * m units. At m = 1, 400 units for 10
    // rows give 40 each.
    const float u = std::min(46 * f.m, std::max(26.0f, L / static_cast<float>(n)));
    const float d0 = std::min(std::max(0.44f * u, 11.0f), 18.0f);
    float E = f.K - 70 * f.m - 12;
    if (n < count) {
        options_scroll_controls(f, top, L, 24, scroll, n, count, 40);
        // Makes room for the scroll column: the toggles then end at W - 56, just left of the count
        // label at W - 54.
        E -= 34;
    }
    const ui::TextStyle title_style = options_sized(8, std::round(d0));
    const ui::TextStyle text_style = options_sized(1, std::max(std::round(0.76f * d0), 9.0f));
    const ui::TextStyle toggle_style = options_style(2, f.m, 10);
    for (std::uint64_t k = 0; k < n; ++k) {
        // The bit, the table entry and the toggle's id all go by this index, not by the row on
        // screen, so a switch means the same fix at any scroll position.
        const std::uint64_t i = scroll + k;
        const sim::GameplayFix& fix = sim::GAMEPLAY_FIXES[i];
        const bool on = (bits >> i) & 1;
        const float y0 = top + static_cast<float>(k) * u;
        f.label(fmt::format("{}  [{}]", tr(lang, fix.label),
                            tr(lang, fix.gameplay ? "Gameplay" : "Internal")),
                title_style, on ? OPTIONS_TEXT : OPTIONS_SECONDARY, {18, y0, E, 0.52f * u});
        f.label(std::string(fix.description), text_style, OPTIONS_SECONDARY,
                {18, y0 + 0.5f * u, E, 0.45f * u});
        f.toggle(tr(lang, on ? "On" : "Off"), toggle_style, static_cast<std::uint32_t>(8920 + i),
                 on, enabled, {18 + E + 8, y0 + 2, 70 * f.m, u - 6});
    }
}

// Draws the choices side by side as toggles of equal width, with one text size for the whole row,
// chosen so that the longest choice fits.
void draw_option_choice(OptionsFrame& f, const OptionChoice& choice, OptionRow row, float X,
                        float V, float y0, float t, float z0, float v) {
    const std::size_t shown = std::min(choice.choices.size(), OPTIONS_CHOICE_BUTTONS);
    // Counted as at least 1, so an option without choices does not divide by zero; the loops below
    // then draw nothing.
    const float c = static_cast<float>(std::max<std::size_t>(shown, 1));
    const float cw = std::min((V - (c - 1) * 6) / c, 190.0f);
    std::size_t longest = 1;
    for (std::size_t j = 0; j < shown; ++j)
        longest = std::max(longest, options_char_count(choice.choices[j]));
    const float chars = static_cast<float>(longest);
    // The size is estimated from the button width and an average character width. With four
    // choices in 400 units, cw is 95.5, and ten characters allow 83.5 / 7.2 = 11.6, which rounds
    // to 12 if v is no smaller. Beyond four choices the padding and character width are reckoned
    // tighter. The floors of 10 and 9 win over the fit, so very long names may not fit.
    const float size = shown > 4
                           ? std::max(std::round(std::min(z0, (cw - 8) / (0.6f * chars))), 10.0f)
                           : std::round(std::min(v, std::max((cw - 12) / (0.72f * chars), 9.0f)));
    // The id packs row and choice together: choice 3 of row 2 is 8300 + 32 + 3 = 8335.
    for (std::size_t j = 0; j < shown; ++j)
        f.toggle(choice.choices[j], options_sized(2, size),
                 static_cast<std::uint32_t>(8300 + 16 * row + j), j == choice.selected,
                 choice.enabled, {X + static_cast<float>(j) * (cw + 6), y0, cw, t});
}

void draw_option_number(OptionsFrame& f, const OptionNumber& number, OptionRow row, float X,
                        float V, float y0, float t, float u, float v) {
    const float b = std::max(t, 28.0f);
    // The slider takes the width left beside the two buttons and the 120 unit value text, but
    // never less than 40.
    const float S = std::max(V - 2 * b - 120 - 18, 40.0f);
    const ui::TextStyle style = options_sized(2, v);
    // Minus, plus and slider ids start at 8150, 8200 and 8250, with the row added. They stay apart
    // only while row values are below 50.
    f.button("-", style, 8150 + row, true, {X, y0, b, t});
    f.tree.add_child(f.root,
                     ui::Picture{options_slider_pixels(number), OPTIONS_SLIDER_CELLS, 1,
                                 static_cast<std::uint32_t>(8250 + row)},
                     {X + b + 6, y0 + 4, options_extent(S), options_extent(u - 14)});
    f.button("+", style, 8200 + row, true, {X + b + 6 + S + 6, y0, b, t});
    f.label(number.text, style, OPTIONS_HEADING, {X + b + 6 + S + 6 + b + 8, y0, 120, t});
}

// Draws the tabs that are plain lists of settings: a label in the left 40% of the width, and on
// the right a toggle, a row of choices or a number with its slider.
void draw_options_row_tab(OptionsFrame& f) {
    App& app = f.app;
    const OptionsTab tab = app.options.tab;
    const auto rows = option_tab_rows(tab);
    const auto N = static_cast<std::uint64_t>(rows.size());
    // Without rows, shown would be 0 and the row height below would divide by it.
    if (N == 0) return;
    const auto n =
        static_cast<std::uint64_t>(std::max(std::isnan(f.A) ? 1.0f : std::floor(f.A / 26), 1.0f));
    const std::uint64_t scroll = n < N ? std::min(app.options.scroll, N - n) : 0;
    const std::uint64_t shown = std::min(N, n);
    const float u = std::min(46 * f.m, std::max(26.0f, f.A / static_cast<float>(shown)));
    const float z0 = std::min(std::max(0.46f * u, 11.0f), 20.0f);
    const float z = std::round(z0);
    const float v = std::max(std::round(0.9f * z0), 10.0f);
    const float P = 0.4f * f.K;
    const float X = 18 + P + 8;
    float V = f.K - P - 8;
    if (n < N) {
        options_scroll_controls(f, f.C, f.A, 28, scroll, n, N, 44);
        V -= 34;
    }
    const OptionContext context = options_context(app);
    for (std::uint64_t k = 0; k < shown && scroll + k < N; ++k) {
        const OptionRowView view = option_row(rows[scroll + k], app.config, context, app.lang);
        const float y0 = f.C + static_cast<float>(k) * u;
        const float t = u - 6;
        // Looked up before the label is drawn, since a disabled choice also dims its label.
        const auto* choice = std::get_if<OptionChoice>(&view.value);
        f.label(view.label, options_sized(8, z),
                choice && !choice->enabled ? OPTIONS_SECONDARY : OPTIONS_TEXT, {18, y0, P, t});
        if (const auto* toggle = std::get_if<OptionToggle>(&view.value)) {
            f.toggle(tr(app.lang, toggle->on ? "On" : "Off"), options_sized(2, v), 8100 + view.row,
                     toggle->on, true, {X, y0, 120, t});
        } else if (choice) {
            draw_option_choice(f, *choice, view.row, X, V, y0, t, z0, v);
        } else {
            draw_option_number(f, std::get<OptionNumber>(view.value), view.row, X, V, y0, t, u, v);
        }
    }
    const char* note = tab == OptionsTab::Display
                           ? "Window size does not apply in borderless fullscreen, which uses the "
                             "monitor's size."
                       : tab == OptionsTab::Notices
                           ? "A hidden category shows no message line or pop-up; its events stay "
                             "in the event history."
                           : nullptr;
    const float y = f.C + static_cast<float>(shown) * u + 4;
    // The note is drawn only if there is still room under the last row, so it does not run into
    // the bottom buttons.
    if (note && y + 14 < f.C + f.A)
        f.label(tr(app.lang, note), options_sized(8, std::max(std::round(0.8f * z0), 10.0f)),
                OPTIONS_SECONDARY, {18, y, f.K, 20});
}

}  // namespace

void draw_options_window(App& app, ui::UiTree& tree) {
    // ui_scale is a percentage: a window 1600 pixels wide at 200 has 800 units. The lower bound of
    // 1 keeps the division below from dividing by zero.
    const float units = static_cast<float>(std::max(app.ui_scale, 1u)) / 100.0f;
    const float w = static_cast<float>(std::max(app.window_width, 1u)) / units;
    const float h = static_cast<float>(std::max(app.window_height, 1u)) / units;
    const float W = options_extent(std::min(w - 16, 800.0f));
    const float H = options_extent(std::min(h - 16, 620.0f));
    const float s = std::clamp(H / 560, 0.62f, 1.15f);
    // Added before the panel, so that the shade darkens the screen behind the window and not the
    // window itself.
    tree.add_root(ui::Panel{{ui::PanelFillKind::Solid, OPTIONS_SHADE}},
                  {0, 0, 0, 0, ui::Anchor::Fill});
    const ui::NodeIndex root =
        tree.add_root(ui::Panel{{ui::PanelFillKind::Frame, 0}}, {0, 0, W, H, ui::Anchor::Centre});
    OptionsFrame f{app, tree, root,   W, H, s, std::max(s, 0.8f), std::max(s, 0.85f),
                   0,   0,    W - 36, 0};
    // B and C must be set before A, which is the space between them. At H = 560, s is 1, B is
    // 509.6, C is 98.6 and A is 403, enough for 15 rows of 26 units.
    f.B = H - 14.4f - 36 * s;
    f.C = 12.6f + 40 * s + 34 * s + 12 * s;
    f.A = f.B - f.C - 8 * s;
    draw_options_frame(f);
    switch (app.options.tab) {
        case OptionsTab::Language:
            draw_language_tab(f);
            break;
        case OptionsTab::Keys:
            draw_keys_tab(f);
            break;
        case OptionsTab::Fixes:
            draw_fixes_tab(f);
            break;
        default:
            draw_options_row_tab(f);
            break;
    }
}

}  // namespace kelbo::game
