#pragma once
// The services around the notices that later screens own: the finance
// texts and votes, the message summary and the campaign medals. Each body gives its answer in
// the least form that keeps its callers correct and is marked with what is
// missing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/exe_tables.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/notice.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

struct App;

// The first paragraph of a text on one line, trimmed.
std::string message_summary_line(std::string_view text);
// A classic text with its escaped line feeds ("\n" written as two
// characters) made real.
std::string lng_unescape(std::string_view text);

// One row per holder of each side, then the other investors and the total.
std::vector<std::string> vote_tally(const App& app, const notice::VoteSide& in_favour,
                                    const notice::VoteSide& against);
// The texts of the finance notices (kinds 9 to 16).
std::string finance_news_text(const App& app, const Notice& notice);
// Pushes the dialogs of the votes that wait for the local player.
void open_pending_votes(App& app);

// What a finance dialog shows: a heading, paragraphs and its buttons.
struct FinanceButton {
    std::string label;
    std::uint32_t id = 0;
    bool enabled = true;
    friend bool operator==(const FinanceButton&, const FinanceButton&) = default;
};
struct FinanceView {
    std::string heading;
    std::vector<std::string> paragraphs;
    std::vector<FinanceButton> buttons;
    friend bool operator==(const FinanceView&, const FinanceView&) = default;
};
std::optional<FinanceView> draw_finance_dialog(const App& app, const Dialog& dialog);

}  // namespace kelbo::game
