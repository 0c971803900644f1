#pragma once
// A scripted player: reaches the App only through the window's own input
// entry points (pointer moves, button presses and releases, keys with their
// typed text, frame updates with elapsed time), finding each button by its
// widget id in the App's tree and each map tile by where the camera projects
// it. Nothing here calls a screen's function or a World command.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "game/app/app.hpp"
#include "game/view/overview.hpp"

namespace kelbo::game::play {

// The widget ids a player meets on the way, as the screens number them.
namespace ids {
inline constexpr std::uint32_t MENU_SINGLE_PLAYER = 400;
inline constexpr std::uint32_t SINGLE_NEW_SCENARIO = 412;
inline constexpr std::uint32_t SINGLE_LOAD_SCENARIO = 413;
inline constexpr std::uint32_t SETUP_MAPS = 450;
inline constexpr std::uint32_t SETUP_OK = 442;
inline constexpr std::uint32_t DIALOG_OK = 700;   // the briefing's OK, a dialog's close
inline constexpr std::uint32_t MESSAGE_OK = 710;  // a message box's first button
inline constexpr std::uint32_t TOOL_TRACK = 300;
inline constexpr std::uint32_t TOOL_STATION = 301;
inline constexpr std::uint32_t TOOL_BULLDOZE = 302;
inline constexpr std::uint32_t TOOL_TRAINS = 304;
inline constexpr std::uint32_t TOOL_FILE = 307;
inline constexpr std::uint32_t PAUSE = 20;
inline constexpr std::uint32_t SPEED_UP = 21;
inline constexpr std::uint32_t ZOOM_IN = 313;
inline constexpr std::uint32_t BULLDOZER_ONE_TILE = 5060;  // the bulldozer's smallest size
inline constexpr std::uint32_t FILE_SAVE = 741;
inline constexpr std::uint32_t FILE_MAIN_MENU = 743;
inline constexpr std::uint32_t PANEL_CLOSE = 5199;  // a build panel's Close or Cancel
inline constexpr std::uint32_t PURCHASE = 5152;     // the engine purchase's Purchase
inline constexpr std::uint32_t TRAIN_STOPS = 5160;  // the train window's stops
inline constexpr std::uint32_t SAVES_LIST = 9000;
inline constexpr std::uint32_t SAVES_ACT = 9001;  // Save, or Load
}  // namespace ids

// The widget id of a node, for the kinds that carry one.
inline std::optional<std::uint32_t> widget_id(const ui::Widget& w) {
    return std::visit(
        [](const auto& v) -> std::optional<std::uint32_t> {
            if constexpr (requires { v.id; })
                return v.id;
            else
                return std::nullopt;
        },
        w);
}

// The shown node with the widget id, the topmost when several carry it.
inline std::optional<ui::NodeIndex> find_widget(const ui::UiTree& tree, std::uint32_t id) {
    std::optional<ui::NodeIndex> found;
    for (const auto& [root, node] : tree.visible_nodes())
        if (widget_id(tree.node(node).widget) == id) found = node;
    return found;
}

inline bool widget_enabled(const ui::UiTree& tree, ui::NodeIndex node) {
    return std::visit(
        [](const auto& v) {
            if constexpr (requires { v.enabled; })
                return v.enabled;
            else
                return true;
        },
        tree.node(node).widget);
}

// The text a Button or Label shows; empty for other kinds.
inline std::string widget_text(const ui::UiTree& tree, ui::NodeIndex node) {
    return std::visit(
        [](const auto& v) -> std::string {
            if constexpr (requires { v.text; })
                return std::string(v.text);
            else if constexpr (requires { v.label; })
                return std::string(v.label);
            else
                return {};
        },
        tree.node(node).widget);
}

// The rows of a shown list; empty when there is none.
inline std::vector<std::string> list_rows(const ui::UiTree& tree, std::uint32_t id) {
    const auto node = find_widget(tree, id);
    if (!node) return {};
    const auto* list = std::get_if<ui::List>(&tree.node(*node).widget);
    return list ? list->items : std::vector<std::string>{};
}

// Physical pixels of the centre of a node's laid-out rectangle.
inline std::pair<float, float> widget_centre(const ui::UiTree& tree, ui::NodeIndex node) {
    const ui::UiRect& r = tree.rects.at(node);
    const float k = static_cast<float>(tree.scale) / 100.0f;
    return {(r.x + r.w / 2) * k, (r.y + r.h / 2) * k};
}

// Every shown text of the tree, one a line: what the player can read.
inline std::string screen_texts(const ui::UiTree& tree) {
    std::string out;
    for (const auto& [root, node] : tree.visible_nodes())
        if (std::string t = widget_text(tree, node); !t.empty()) out += t + "\n";
    return out;
}

// Every shown widget with an id: "id text", one a line, for a failure's
// message.
inline std::string screen_widgets(const ui::UiTree& tree) {
    std::string out;
    for (const auto& [root, node] : tree.visible_nodes())
        if (const auto id = widget_id(tree.node(node).widget); id && *id != 0) {
            out += std::to_string(*id) + " " + widget_text(tree, node);
            if (const auto* list = std::get_if<ui::List>(&tree.node(node).widget))
                for (const std::string& row : list->items)
                    out += " [" + row + "]";
            out += "\n";
        }
    return out;
}

// Whether some shown text holds the words.
inline bool screen_shows(const ui::UiTree& tree, std::string_view words) {
    return screen_texts(tree).find(words) != std::string::npos;
}

struct Player {
    App& app;
    float dt_ms = 16.0f;  // one frame's time

    void frame() { app.update(dt_ms); }
    void frames(std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i)
            frame();
    }

    void move_to(std::pair<float, float> at) {
        app.on_cursor_moved(at.first, at.second);
        frame();
    }
    void press(bool primary = true) {
        app.on_mouse_button(primary, true);
        frame();
    }
    void release(bool primary = true) {
        app.on_mouse_button(primary, false);
        frame();
    }
    void click_at(std::pair<float, float> at) {
        move_to(at);
        press();
        release();
    }

    // Clicks the shown, enabled widget; false (with the screen's texts in
    // the failure) when the player could not see it.
    [[nodiscard]] bool click(std::uint32_t id) {
        const auto node = find_widget(app.ui, id);
        if (!node) {
            ADD_FAILURE() << "no widget " << id << " on the screen, which shows:\n"
                          << screen_texts(app.ui);
            return false;
        }
        if (!widget_enabled(app.ui, *node)) {
            ADD_FAILURE() << "widget " << id << " (" << widget_text(app.ui, *node)
                          << ") is greyed; the screen shows:\n"
                          << screen_texts(app.ui);
            return false;
        }
        click_at(widget_centre(app.ui, *node));
        return true;
    }

    // Clicks a row of a shown list, scrolled into view by the list itself.
    [[nodiscard]] bool click_row(std::uint32_t id, std::size_t row) {
        const auto node = find_widget(app.ui, id);
        const auto* list = node ? std::get_if<ui::List>(&app.ui.node(*node).widget) : nullptr;
        if (!list || row >= list->items.size() || row < list->first_row) {
            ADD_FAILURE() << "no row " << row << " in list " << id << "; the screen shows:\n"
                          << screen_widgets(app.ui);
            return false;
        }
        const ui::UiRect& r = app.ui.rects.at(*node);
        const float k = static_cast<float>(app.ui.scale) / 100.0f;
        const float y =
            r.y + 1.0f + (static_cast<float>(row - list->first_row) + 0.5f) * list->row_height;
        click_at({(r.x + r.w / 2) * k, y * k});
        return true;
    }

    // A key press and release; the press carries the typed text.
    void key(KeyCode code, std::optional<std::string> text = std::nullopt) {
        app.on_key(code, true, false, text);
        app.on_key(code, false, false, std::nullopt);
        frame();
    }

    // Types the text as key presses, each with its character.
    void type(std::string_view text) {
        for (const char c : text) {
            const std::string ch(1, c);
            key(key_for(c), ch);
        }
    }

    static KeyCode key_for(char c) {
        if (c >= 'a' && c <= 'z')
            return static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + (c - 'a'));
        if (c >= 'A' && c <= 'Z')
            return static_cast<KeyCode>(static_cast<int>(KeyCode::KeyA) + (c - 'A'));
        if (c >= '0' && c <= '9')
            return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (c - '0'));
        switch (c) {
            case ' ':
                return KeyCode::Space;
            case '/':
                return KeyCode::Slash;
            case '\\':
                return KeyCode::Backslash;
            case '.':
                return KeyCode::Period;
            case '-':
                return KeyCode::Minus;
            case '_':
                return KeyCode::Minus;
            case ',':
                return KeyCode::Comma;
            case ':':
                return KeyCode::Semicolon;
            default:
                return KeyCode::Quote;
        }
    }

    // The window point over the centre of a map tile, where the camera
    // shows it now.
    std::pair<float, float> tile(std::int32_t x, std::int32_t y) const {
        const GameSession& g = *app.game();
        const ScreenPoint p = project_tile(g.camera, app.window_width, app.window_height,
                                           g.world.sim->map, x + 0.5f, y + 0.5f);
        return {p.sx, p.sy};
    }

    void click_tile(std::int32_t x, std::int32_t y) { click_at(tile(x, y)); }

    // A press on one tile, the pointer carried over the way in steps, and a
    // release on the other.
    void drag_tiles(std::pair<std::int32_t, std::int32_t> from,
                    std::pair<std::int32_t, std::int32_t> to) {
        const auto a = tile(from.first, from.second);
        const auto b = tile(to.first, to.second);
        move_to(a);
        press();
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            move_to({a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t});
        }
        release();
    }
};

}  // namespace kelbo::game::play
