#pragma once
// Panning the map view by the keys: each key pans for the time it is held,
// counted in the frames that see it held, so that a hold of a given length
// pans the same distance at any frame rate; and every press pans at least a
// short step, so that a tap pressed and released between two frames (at a
// low frame rate) still moves the view.

#include <cstdint>
#include <map>
#include <set>

#include "game/settings/key_names.hpp"
#include "game/settings/keys.hpp"

namespace kelbo::game {

// The least time a press of a pan key pans the view for.
inline constexpr float PAN_TAP_MS = 100.0f;

// A press of a pan key not yet wholly paid out in pan time.
struct PanKeyPress {
    float panned_ms = 0.0f;  // the time this press has panned so far
    bool released = false;   // let go since the last frame
};

// By key code.
using PanKeyPresses = std::map<std::uint8_t, PanKeyPress>;

// Milliseconds each direction pans in one frame.
struct PanTimes {
    float left = 0.0f;
    float right = 0.0f;
    float up = 0.0f;
    float down = 0.0f;
};

// Whether some binding of a pan action names the key.
bool is_pan_key(const KeyMap& keys, KeyCode key);

// A press of the key: a new press, or a repeat of one still held, which
// changes nothing. A key pressed again before the frame saw its release
// carries on the same press.
void pan_key_pressed(PanKeyPresses& presses, std::uint8_t key);
void pan_key_released(PanKeyPresses& presses, std::uint8_t key);

// The pan times of a frame of `dt_ms`: a held key pans the whole frame; a
// press let go since the last frame pans what it still owes of
// `PAN_TAP_MS`. Each direction takes the longest of its keys' times. The
// released presses are then forgotten, and so are those whose key is no
// longer held without a release (the window lost the focus).
PanTimes take_pan_times(PanKeyPresses& presses, const KeyMap& keys,
                        const std::set<std::uint8_t>& held, float dt_ms);

}  // namespace kelbo::game
