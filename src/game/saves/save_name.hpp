#pragma once
// File stems of saved games: the name a player types becomes a stem that is
// safe on every file system and cannot take the place of a quick save, an
// autosave or a device; autosave stems carry their number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelbo::game {

inline constexpr std::string_view QUICKSAVE_STEM = "quicksave";
inline constexpr std::size_t SAVE_NAME_MAX_CHARS = 60;

// Letters and digits of any script and 14 harmless ASCII marks stay; every
// other character becomes "_".
char32_t save_name_char(char32_t c);

// The stem for a typed name, never empty. A result that is an autosave stem
// or a reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9), in any
// letter case, gets a "_" appended so that a manual save is never pruned as
// an autosave nor names a device. "quicksave" stays as typed: the browser
// writes it as the quick save.
std::string sanitize_save_name(std::string_view typed);

// "autosave-" (exact case) and a decimal u32 with an optional "+".
std::optional<std::uint32_t> parse_autosave_number(std::string_view stem);

// "autosave-" and the number, at least four digits.
std::string autosave_stem(std::uint32_t number);

}  // namespace kelbo::game
