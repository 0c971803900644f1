#pragma once
// The Fixes tab's bits: which bits it shows and a switch starts from, who
// may change them, and storing and sending a new set.

#include <cstdint>

#include "sim/saves/ruleset.hpp"

namespace kelbo::game {

struct App;

// In a game the running world's bits (in a network game the bits this
// machine last sent, until the batch carrying them comes back); otherwise
// the settings' bits, a value past the known fixes counting as none.
std::uint64_t shown_fix_bits(const App& app);

// A guest of a network game sees the host's fixes but cannot change them.
bool fixes_read_only(const App& app);

// The bits become the settings' ruleset and, in a game, go to the running
// world through the one road of commands; a settings save is queued and
// the interface rebuilt. Nothing for a guest.
void set_fix_bits(App& app, std::uint64_t bits);

// Fix `index` (0..14) switched from the shown bits.
void toggle_fix(App& app, std::uint32_t index);

}  // namespace kelbo::game
