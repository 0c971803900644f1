#pragma once
// A start-up error shown in the window before it closes. A player who
// started the game from a desktop has no terminal to read standard error
// from, so the window keeps the message on screen for a few seconds, or
// until a key or a click, and only then ends the run with the same status.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "game/settings/lang.hpp"
#include "game/window/window_events.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

// How long the message stays once it was first drawn, without any input.
inline constexpr std::chrono::seconds STARTUP_MESSAGE_TIME{6};

struct StartupMessage {
    std::string text;   // the error, as standard error gets it
    std::string title;  // these two in the player's language
    std::string hint;   // how to close the window
    std::uint32_t ui_scale = 100;
    ui::UiTree tree{100};
    std::uint32_t window_width = 1, window_height = 1;  // physical pixels
    // Set when the first frame with the message was shown.
    std::optional<std::chrono::steady_clock::time_point> shown_until;
    bool dismissed = false;  // a key, a click or a close request after it was shown
};

// The message screen for a window of width x height pixels at the UI scale.
StartupMessage startup_message(std::string text, const Lang& lang, std::uint32_t width,
                               std::uint32_t height, std::uint32_t ui_scale);

// A new window size (each side at least 1): laid out again.
void resize_startup_message(StartupMessage& message, std::uint32_t width, std::uint32_t height);

// Input ends the message only once it has been seen; a close request ends it
// at once.
void startup_message_event(StartupMessage& message, const WindowEvent& event);

// Called after a frame with the message was shown at `now`: starts its time.
void startup_message_shown(StartupMessage& message, std::chrono::steady_clock::time_point now);

// Whether the window may close now.
bool startup_message_done(const StartupMessage& message, std::chrono::steady_clock::time_point now);

}  // namespace kelbo::game
