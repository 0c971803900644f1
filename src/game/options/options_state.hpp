#pragma once
// The Options window's own state while it is open over any screen: its tab,
// the Keys tab's selection and key capture, and the row scroll.

#include <cstdint>
#include <string>
#include <vector>

#include "game/options/option_rows.hpp"
#include "game/settings/keys.hpp"

namespace kelbo::game {

// The Keys tab's capture: none, waiting for a key, or a key that other
// actions hold waiting for a second press (its binding text and those actions).
struct KeyCapture {
    enum class Kind : std::uint8_t { Idle, Capturing, Conflict };
    Kind kind = Kind::Idle;
    std::string binding;            // Conflict
    std::vector<KeyAction> others;  // Conflict, in id order

    static KeyCapture idle() { return {}; }
    static KeyCapture capturing() { return {Kind::Capturing, {}, {}}; }
    bool is_idle() const { return kind == Kind::Idle; }
    friend bool operator==(const KeyCapture&, const KeyCapture&) = default;
};

struct OptionsState {
    KeyCapture capture;
    bool add_mode = false;  // the capture adds a key rather than replacing the action's keys
    KeyAction capture_action = KeyAction::Pause;
    std::uint64_t selected_key = 0;  // the Keys list's row
    std::uint64_t scroll = 0;        // first row shown on the row and Fixes tabs
    OptionsTab tab = OptionsTab::Display;
    friend bool operator==(const OptionsState&, const OptionsState&) = default;
};

}  // namespace kelbo::game
