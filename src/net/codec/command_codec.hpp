#pragma once
// The bytes of one world command inside a message. A tag byte says which
// command follows (the variant's position plus 2; a speed change takes 1 when
// absolute and 2 when relative); construction and financial commands add a
// code byte from one shared code space, then every field in a fixed order
// and width. There is no length prefix: the tag and code fix the size.
//
// Field values are not judged here (the simulation checks them when it
// applies a command), and the 31-byte names travel as they are, bytes that
// are not UTF-8 included.

#include <expected>
#include <string_view>

#include "net/codec/net_error.hpp"
#include "net/codec/wire.hpp"
#include "sim/world/command.hpp"

namespace kelbo::net {

inline constexpr std::string_view UNKNOWN_COMMAND_TAG = "unknown command tag";
inline constexpr std::string_view UNKNOWN_CONSTRUCTION_COMMAND = "unknown construction command";
inline constexpr std::string_view UNKNOWN_FINANCIAL_COMMAND = "unknown financial command";
inline constexpr std::string_view UNKNOWN_RULESET_BITS = "unknown ruleset bits";

// Appends the command's tag, code and fields.
void encode_command(const sim::WorldCommand& command, NetWriter& out);

// Reads one command at the cursor and leaves the cursor after its last byte;
// whether more bytes follow is the enclosing message's business.
std::expected<sim::WorldCommand, NetError> decode_command(NetCursor& in);

}  // namespace kelbo::net
