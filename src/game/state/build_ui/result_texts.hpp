#pragma once
// The sentences of construction refusals: the dispatcher's codes 0..19 and
// the build tools' own checks 20..23.

#include <cstdint>
#include <string>

namespace kelbo::game {

struct App;
struct Lang;

// The classic text number of code 13 (not enough money) by action.
inline constexpr std::uint32_t MONEY_TEXT_TRACK = 396;
inline constexpr std::uint32_t MONEY_TEXT_STATION = 394;
inline constexpr std::uint32_t MONEY_TEXT_BULLDOZE = 1126;

// Code 13 reads the classic text `money_text` of the action; 0 means the
// action has none, and the English sentence stands.
std::string command_refusal_text(const Lang& lang, std::uint8_t code, std::uint32_t money_text);
std::string command_refusal_text(const App& app, std::uint8_t code, std::uint32_t money_text);
std::string build_refusal_text(const App& app, std::uint8_t code);

// The name of the hovered tile's territory: empty without a game, a Sim or
// a hovered tile; "Territory N" where no record names it.
std::string hovered_territory_name(const App& app);

}  // namespace kelbo::game
