#pragma once
// The one table of widget-id ranges: every id a screen draws lies in the
// range of exactly one entry, and an activated id goes to that entry's
// handler. A screen names its ids once, in its own header, and registers
// their range here; a test holds the table to no two ranges sharing an id
// and to every id drawn on any screen having an owner.

#include <cstdint>
#include <span>
#include <string_view>

namespace kelbo::game {

struct App;

struct ScreenRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;  // inclusive
    std::string_view screen;
    // Takes the id while the screen is up; false, or no handler, leaves it
    // to the shared steps, which still route the ranges without a handler
    // of their own by the order of the screens (front end, in-game dialogs,
    // panels).
    bool (*handle)(App& app, std::uint32_t id) = nullptr;
};

// The entries in ascending order of their ranges.
std::span<const ScreenRange> screen_ranges();

// The entry whose range holds the id; none for an id no screen owns.
const ScreenRange* screen_range_of(std::uint32_t id);

}  // namespace kelbo::game
