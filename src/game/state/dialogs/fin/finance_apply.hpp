#pragma once
// The finance dialogs' buttons: a confirm button sends the dialog's command,
// the stepping buttons change what the dialog shows, the trading buttons
// trade at once or ask first. Results reach the status line and the event
// history, refusals a message box.

#include <cstdint>
#include <optional>
#include <string>

#include "sim/fincmd/fincmd.hpp"

namespace kelbo::game {

struct App;

// Ids 6000..6011 of the top finance dialog; others are ignored.
void apply_finance_dialog(App& app, std::uint32_t id);

// Checks the command and sends it as the player's world command; a refusal
// is shown. The outcome when it applied here at once; a network game that
// applies it later answers with what the quotes promised.
std::optional<sim::FinanceOutcome> submit_finance_command(App& app,
                                                          const sim::FinanceCommand& command);

// Pops the dialog and reports the text in the history and the status line.
void finish_finance_action(App& app, std::string text);

// Buys or sells a lot of the company's shares for the local player (`flag`:
// on margin or short) and shows the fresh trading dialog.
void trade_shares(App& app, std::int32_t company, bool buy, bool flag);

// The dividend one step down or up: a sixth of it to the nearest 5 cents,
// at least 5 cents; none when raising it is at the board's limit.
std::optional<float> dividend_step(float current, float limit, bool up);

// a mod b in 0..|b|-1.
std::int32_t rem_euclid(std::int32_t a, std::int32_t b);

}  // namespace kelbo::game
