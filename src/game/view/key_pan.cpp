/*
 * Turns key presses into pan time for each direction. Press and release events only mark entries
 * in the shared press map; take_pan_times, meant to run once a frame after them, reads the map
 * together with the held keys and then settles it.
 */
#include "game/view/key_pan.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kelbo::game {

namespace {

constexpr std::array<KeyAction, 4> PAN_ACTIONS = {KeyAction::PanLeft, KeyAction::PanRight,
                                                  KeyAction::PanUp, KeyAction::PanDown};

const std::vector<KeyBinding>& bindings_of(const KeyMap& keys, KeyAction action) {
    return keys.bindings[static_cast<std::size_t>(action)];
}

}  // namespace

bool is_pan_key(const KeyMap& keys, KeyCode key) {
    return std::ranges::any_of(PAN_ACTIONS, [&](KeyAction action) {
        return std::ranges::any_of(bindings_of(keys, action),
                                   [&](const KeyBinding& b) { return b.key == key; });
    });
}

void pan_key_pressed(PanKeyPresses& presses, std::uint8_t key) {
    // Creates the entry with no time panned when there is none; an existing one keeps its
    // panned_ms.
    presses[key].released = false;
}

void pan_key_released(PanKeyPresses& presses, std::uint8_t key) {
    if (const auto it = presses.find(key); it != presses.end()) it->second.released = true;
}

PanTimes take_pan_times(PanKeyPresses& presses, const KeyMap& keys,
                        const std::set<std::uint8_t>& held, float dt_ms) {
    const float frame = dt_ms > 0.0f ? dt_ms : 0.0f;  // not a number pans nothing
    const auto time_of = [&](std::uint8_t key) {
        // Being held wins over a recorded release, so such a key pans the frame and not the rest
        // of a tap.
        if (held.contains(key)) return frame;
        const auto it = presses.find(key);
        if (it == presses.end() || !it->second.released) return 0.0f;
        // A press that has panned 30 ms still owes 70; one that has panned 100 or more owes
        // nothing.
        return std::max(PAN_TAP_MS - it->second.panned_ms, 0.0f);
    };
    const auto direction = [&](KeyAction action) {
        float longest = 0.0f;
        for (const KeyBinding& b : bindings_of(keys, action))
            longest = std::max(longest, time_of(static_cast<std::uint8_t>(b.key)));
        return longest;
    };
    // Worked out before the loop below, which adds this frame to panned_ms and erases the released
    // presses that time_of still has to read.
    const PanTimes times{direction(KeyAction::PanLeft), direction(KeyAction::PanRight),
                         direction(KeyAction::PanUp), direction(KeyAction::PanDown)};
    for (auto it = presses.begin(); it != presses.end();) {
        if (held.contains(it->first) && !it->second.released) {
            it->second.panned_ms += frame;
            ++it;
        } else {
            it = presses.erase(it);
        }
    }
    return times;
}

}  // namespace kelbo::game
