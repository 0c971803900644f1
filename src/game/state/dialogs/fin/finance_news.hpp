#pragma once
// The texts of the finance notices (mergers, chairmanships, takeovers,
// margin calls, dividend cuts) and the lines of a vote's tally.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/dialogs/notices/notice.hpp"

namespace kelbo::game {

struct App;

// Empty for a notice of another kind.
std::string finance_news_text(const App& app, const Notice& notice);

// The side in favour, then the side against.
std::vector<std::string> vote_tally(const App& app, const notice::VoteSide& in_favour,
                                    const notice::VoteSide& against);
// A blank line, the heading, one line per voter, the other investors and
// the total.
std::vector<std::string> vote_table_rows(const App& app, std::string_view heading,
                                         const notice::VoteSide& side);

// Each "%s" replaced in turn by the next argument, removed once they run
// out; the arguments are copied as they are, never read as patterns.
std::string fill_percent_s(std::string_view text, std::span<const std::string> args);

}  // namespace kelbo::game
