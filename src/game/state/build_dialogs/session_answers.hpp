#pragma once
// A network game's answers to the player's own construction commands: once
// the session applied a station or a train purchase in the host's order, the
// window that opens at once in a game alone opens for what was really built,
// or the refusal shows.

namespace kelbo::game {

struct App;

// Answers every awaited command that the session applied since the last
// frame, or that waited too long; nothing outside a network game. Called
// once a frame after the session's poll; never waits.
void answer_session_commands(App& app);

}  // namespace kelbo::game
