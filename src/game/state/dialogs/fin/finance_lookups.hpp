#pragma once
// The lookups and texts the finance dialogs share: the acting person, the
// other companies, names and record words that read as empty or 0 when the
// game or the record is gone, the refusal texts and the message box.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/dialogs/fin/finance_dialog.hpp"
#include "sim/fincmd/fincmd.hpp"

namespace kelbo::sim {
struct World;
}

namespace kelbo::game {

struct App;

// The managers the classic texts name, from text 1456 + 2 x index.
inline constexpr std::int32_t FINANCE_MANAGER_COUNT = 40;

// The local player's person when that person is human.
std::optional<std::uint32_t> local_player_id(const App& app);

// The active companies in pool order but `excluded`; records of 369 bytes
// or less cannot say whether they are active and are left out.
std::vector<std::int32_t> other_active_companies(const App& app, std::int32_t excluded);

std::size_t bond_count(const sim::World& world, std::int32_t company);

// The names of the records ("-" for a missing record or an empty name);
// empty without a game, a world or the classic data.
std::string company_name_or_empty(const App& app, std::int32_t company);
std::string player_name_or_empty(const App& app, std::int32_t person);

// The company's cash; 0 without a game, a world or the record.
double company_record_cash(const App& app, std::int32_t company);
// The little-endian u32 of the company record at a field's byte position;
// 0 without a running game, a simulation or the record.
std::uint32_t company_record_u32(const App& app, std::uint32_t company, std::size_t position);

// A message box with no title, the text and one OK.
void show_message_box(App& app, std::string text);

// "\n" written as two characters becomes a line feed; white space is
// trimmed at both ends.
std::string lng_unescape(std::string_view text);

// The message of a refusal with its numbers filled in.
std::string finance_refusal_text(const App& app, const sim::FinanceReject& reject);

// The top dialog replaced in place by a finance dialog, then a rebuild.
void replace_top_finance_dialog(App& app, const FinanceDialog& payload);

}  // namespace kelbo::game
