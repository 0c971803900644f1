#pragma once
// The seat tokens network hosts granted this player, kept in the saves
// folder so that a player who closed the program can take its seat back
// later. The file is readable by its owner only and holds nothing else:
// for each host, its address as typed and the token's 32 bytes.

#include <expected>
#include <filesystem>
#include <map>
#include <string>

#include "formats/bytes.hpp"
#include "game/saves/write_atomic.hpp"
#include "sim/network/seat_token.hpp"

namespace kelbo::game {

using SeatTokens = std::map<std::string, sim::SeatToken>;

// The file's name in the saves folder.
inline constexpr std::string_view SEAT_TOKENS_FILE = "seats.dat";
// The longest address kept.
inline constexpr std::size_t SEAT_ADDRESS_MAX = 255;

// The tokens of the file's bytes: each entry is the address's length (one
// byte, at least 1), the address and the token. Reading stops at the first
// entry that is cut short; the whole entries before it count.
SeatTokens read_seat_tokens(formats::ByteView bytes);
// The bytes of the tokens, in address order; addresses longer than
// SEAT_ADDRESS_MAX are left out.
formats::Bytes seat_tokens_bytes(const SeatTokens& tokens);

// The tokens kept in the saves folder; none when the file is missing or
// cannot be read.
SeatTokens load_seat_tokens(const std::filesystem::path& saves_dir);
// Replaces the folder's file whole, readable by its owner only.
std::expected<void, FileError> store_seat_tokens(const std::filesystem::path& saves_dir,
                                                 const SeatTokens& tokens);

}  // namespace kelbo::game
