#pragma once
// When the window draws a new frame. A frame whose picture would be the last
// one's again is left out, so that a game at rest (paused, nothing moving,
// no input) draws nothing and the loop sleeps until an event comes or it is
// time to look at the App's timers again; any window event, a change of the
// interface (a notice's pop-up, the status bar's texts), of the view or of
// what the map shows draws at once. The animation of the map's ground
// follows the game's clock: it stands while the game is paused, as the
// trains do.

#include <chrono>
#include <cstdint>
#include <optional>

#include "render/camera.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// How long a loop at rest sleeps at most before it runs the App's update
// again (its timers, the folder dialog's answer), in milliseconds.
inline constexpr std::uint32_t REST_WAKE_MS = 50;

// What the last frame drawn showed: the interface as it was drawn, and the
// rest of what its picture came from.
struct ShownFrame {
    ui::UiTree tree{100};
    std::optional<render::Camera> camera;  // of the game shown, if any
    float blend = 1.0f;
    std::uint32_t anim_tick = 0;
    std::uint32_t width = 0, height = 0;
};

// What the frame about to be drawn would show, taken before it is drawn.
ShownFrame shown_frame(const App& app, std::uint32_t anim_tick, std::uint32_t width,
                       std::uint32_t height);

// Whether a frame must be drawn: none drawn yet, window events came since
// the last, the App holds work for the frame (a map scene, moving objects,
// interface images), or the picture's inputs differ from those shown.
bool frame_needed(const App& app, const std::optional<ShownFrame>& shown, bool events,
                  std::uint32_t anim_tick, std::uint32_t width, std::uint32_t height);

// Whether the animation stands: a game is shown whose clock is paused
// (outside the editor and network games, whose frames run on).
bool animation_stands(const App& app);

// The animation's clock: the time it has run, advanced by each frame's
// time unless the animation stands; the counter the map's animation shows
// counts its whole 125 ms steps.
struct AnimationClock {
    std::chrono::nanoseconds run{0};
    void advance(std::chrono::nanoseconds frame, bool stands) {
        if (!stands && frame.count() > 0) run += frame;
    }
    std::uint32_t tick() const {
        return static_cast<std::uint32_t>(run / std::chrono::milliseconds(125));
    }
};

}  // namespace kelbo::game
