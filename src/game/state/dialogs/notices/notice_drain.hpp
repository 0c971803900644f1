#pragma once
// The frame's drain of the simulation's notices.

namespace kelbo::game {

struct App;

// Turns every notice of the running game into its history entry, sound and
// pop-up, ends a finished scenario once, and shows a pending choice on top;
// true when a briefing message was among the notices. Nothing outside a
// game, and no rebuild when there was nothing to show.
bool drain_notices(App& app);

}  // namespace kelbo::game
