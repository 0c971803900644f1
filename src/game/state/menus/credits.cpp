/*
 * Reads the credits text from the game folder, sorts its lines into styles and scrolls them by key
 * or by time. The lines are loaded on first use and kept in the app, as is the scroll offset. That
 * offset runs from a negative start, which depends on the window, up to the total height of the
 * lines, and both ways of scrolling rebuild the interface.
 */
#include "game/state/menus/credits.hpp"

#include <algorithm>
#include <array>

#include "formats/text/utf8.hpp"
#include "game/app/app.hpp"
#include "game/gamedir/game_folder.hpp"
#include "game/saves/read_file.hpp"

namespace kelbo::game {
namespace {

// A credits file is a page of names; anything near this size is not one.
constexpr std::uint64_t CREDITS_MAX_BYTES = 4u << 20;

// Indexed by line style: 0 blank, 1 title, 2 underlined heading, 3 other heading, 4 plain text.
constexpr std::array<float, 5> CREDITS_LINE_HEIGHTS = {14, 46, 34, 26, 21};

bool credits_screen_open(App& app) {
    const FrontEndState* fe = app.front_end();
    return fe && fe->menu_screen == MENU_CREDITS;
}

// The inner text of a brace heading without its leading "[...]" groups.
std::string credits_heading_text(std::string_view inner) {
    // "[u1][x]Team" becomes "Team"; a bracket that is never closed stays in the text.
    while (inner.starts_with('[')) {
        const auto close = inner.find(']');
        if (close == std::string_view::npos) break;
        inner.remove_prefix(close + 1);
    }
    return std::string(inner);
}

}  // namespace

std::vector<CreditsLine> parse_credits_lines(std::string_view text) {
    std::vector<CreditsLine> lines;
    // Holds until the first brace heading or line ending in a colon: "Game", "Code:", "Someone"
    // get styles 1, 4 and 4. Blank lines do not end it.
    bool title_part = true;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.empty()) {
            lines.emplace_back(0, std::string{});
        } else if (line.size() >= 2 && line.front() == '{' && line.back() == '}') {
            const std::string_view inner = line.substr(1, line.size() - 2);
            // Looked up before the groups are stripped, because the mark is lost afterwards.
            const bool underlined = inner.find("[u1]") != std::string_view::npos;
            lines.emplace_back(underlined ? 2 : 3, credits_heading_text(inner));
            title_part = false;
        } else if (title_part && !line.ends_with(':')) {
            lines.emplace_back(1, std::string(line));
        } else {
            lines.emplace_back(4, std::string(line));
            title_part = false;
        }
    }
    return lines;
}

std::vector<CreditsLine> read_credits_lines(const std::filesystem::path& game_dir) {
    const auto bytes = read_file(game_folder_entry(game_dir, "credits2.lng"), CREDITS_MAX_BYTES);
    if (!bytes) return {};
    return parse_credits_lines(formats::utf8_lossy(formats::ByteView(*bytes)));
}

void load_credits_lines(App& app) {
    // An empty result is stored too, so a file that could not be read is not tried again.
    if (!app.credits.lines) app.credits.lines = read_credits_lines(app.game_dir);
}

float credits_line_height(std::uint8_t style) {
    return style < CREDITS_LINE_HEIGHTS.size() ? CREDITS_LINE_HEIGHTS[style] : 0.0f;
}

float credits_total_height(const std::vector<CreditsLine>& lines) {
    float total = 40;
    for (const auto& [style, text] : lines)
        total += credits_line_height(style);
    return total;
}

float credits_start_offset(std::uint32_t window_height_px, std::uint32_t ui_scale) {
    // Converts to scale 100: 1080 pixels at 150 are 720, so the start is -650. Low windows start
    // at -120.
    const float logical = static_cast<float>(window_height_px) /
                          (static_cast<float>(std::max(ui_scale, 1u)) / 100.0f);
    return -std::max(logical - 70.0f, 120.0f);
}

void scroll_credits(App& app, float delta) {
    load_credits_lines(app);
    const float total = credits_total_height(*app.credits.lines);
    const float start = credits_start_offset(app.window_height, app.ui_scale);
    // The total is at least 40 and the start at most -120, so the bounds never cross. Home relies
    // on this clamp to land on the start.
    app.credits.scroll = std::min(std::max(app.credits.scroll + delta, start), total);
    app.rebuild_ui();
}

bool credits_key(App& app, KeyCode key) {
    if (!credits_screen_open(app)) return false;
    float delta = 0;
    switch (key) {
        case KeyCode::Home:
            delta = -1'000'000.0f;
            break;
        case KeyCode::PageDown:
            delta = 300;
            break;
        case KeyCode::PageUp:
            delta = -300;
            break;
        case KeyCode::ArrowDown:
            delta = 40;
            break;
        case KeyCode::ArrowUp:
            delta = -40;
            break;
        default:
            return false;
    }
    scroll_credits(app, delta);
    return true;
}

void roll_credits(App& app, float dt_ms) {
    load_credits_lines(app);
    const float total = credits_total_height(*app.credits.lines);
    // Moves 34 units per second whatever the frame rate: a frame of 100 ms adds 3.4.
    const float next = app.credits.scroll + 34.0f * dt_ms / 1000.0f;
    // Past the end the roll begins again from the start, whereas scrolling by key stops there.
    app.credits.scroll =
        next > total ? credits_start_offset(app.window_height, app.ui_scale) : next;
    app.rebuild_ui();
}

}  // namespace kelbo::game
