#pragma once
// The player's railroad founded from the Start New Company dialog and
// renamed from the Company Name/Logo dialog: the proposal the founding
// dialog opens with, the typed name, the founding with its refusal texts,
// the name and logo change, and the annual report's announcement.
//
// Founding and renaming travel as world commands (through the network
// session in a network game); the refusal shown beforehand comes from the
// rules' own read-only check on the local World.

#include <cstdint>
#include <optional>
#include <string>

#include "game/settings/key_names.hpp"
#include "game/state/dialogs/dialog.hpp"

namespace kelbo::game {

struct App;

// Widget ids of the two dialogs.
inline constexpr std::uint32_t CAPITAL_PLAYER_DOWN_ID = 720;
inline constexpr std::uint32_t CAPITAL_PLAYER_UP_ID = 721;
inline constexpr std::uint32_t CAPITAL_OUTSIDE_DOWN_ID = 722;
inline constexpr std::uint32_t CAPITAL_OUTSIDE_UP_ID = 723;
inline constexpr std::uint32_t CAPITAL_PLAYER_BAR_ID = 724;
inline constexpr std::uint32_t CAPITAL_OUTSIDE_BAR_ID = 725;
inline constexpr std::uint32_t FOUND_COMPANY_ID = 726;
inline constexpr std::uint32_t LOGO_PREVIOUS_ID = 11100;
inline constexpr std::uint32_t LOGO_NEXT_ID = 11101;
inline constexpr std::uint32_t COMPANY_INFO_OK_ID = 11102;

inline constexpr std::int32_t FOUNDING_MONEY_MIN = 100'000;
inline constexpr std::size_t COMPANY_NAME_MAX_BYTES = 30;
inline constexpr std::uint8_t LOGO_LAST = 40;

// The text of a founding refusal code.
std::string founding_refusal_text(const App& app, std::uint8_t code);
// The top Start New Company dialog's message becomes the text (rebuilt);
// dropped when another dialog is on top.
void set_founding_message(App& app, std::string text);
// The Start New Company dialog the local player would be offered (not
// pushed); none outside a game, without a Sim or without a person.
std::optional<StartCompanyDialog> propose_company(App& app);
// Founds the company of the top Start New Company dialog.
void found_company(App& app);
// The command line's founding: the proposal with this name (printable
// ASCII only, at most 30 bytes), pushed and founded at once. Nothing when
// the local player already has a company.
void open_start_company_dialog(App& app, const std::string& name);

// A Company Name/Logo dialog for the company; a logo above 40 starts at 40.
CompanyNameLogoDialog company_name_logo_dialog(std::uint32_t company, std::string name,
                                               std::uint32_t logo);
// The logo dialog's buttons: previous, next and OK.
void company_logo_action(App& app, std::uint32_t id);
// The keys of the two dialogs, offered every key press first; true when
// taken.
bool company_name_dialog_key(App& app, KeyCode key, const std::optional<std::string>& text);

// At the turn of a year: the history entry and the report of the year that
// ended for the company the panels show.
void announce_annual_report(App& app, std::int32_t year);

// The typing rule for a company name: printable ASCII only, at most 30
// bytes.
std::string company_name_typed(std::string_view text);

}  // namespace kelbo::game
