#pragma once
// The ruleset: the 64-bit word of gameplay fixes in force, the table of the
// fixes this version knows, and the 24-byte footer that carries the word
// behind a saved game.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

// The fixes in force: bit i set = fix i. 0 is the classic behaviour.
struct Ruleset {
    std::uint64_t bits = 0;
    friend bool operator==(const Ruleset&, const Ruleset&) = default;
};

inline constexpr std::uint64_t KNOWN_FIX_MASK = 0x7fff;
inline constexpr std::size_t FIX_COUNT = 15;

// Bits the simulation tests by name.
inline constexpr std::uint64_t FIX_MERGER_PERMISSION = 1ull << 1;
inline constexpr std::uint64_t FIX_STATION_FEE_OWN_STATION = 1ull << 2;
inline constexpr std::uint64_t FIX_STATION_FEE_UNOWNED = 1ull << 3;
inline constexpr std::uint64_t FIX_STATION_REVENUE_EFFECT = 1ull << 4;
inline constexpr std::uint64_t FIX_TERRITORY_RIGHTS_PER_KIND = 1ull << 10;
inline constexpr std::uint64_t FIX_TRAINS_MIDNIGHT_MINUTE = 1ull << 11;
inline constexpr std::uint64_t FIX_BROKEN_TRAIN_DECELERATION = 1ull << 12;
inline constexpr std::uint64_t FIX_OVERHEAD_AVERAGE = 1ull << 14;

struct GameplayFix {
    std::string_view key;
    std::string_view label;
    std::string_view description;
    std::string_view reference;
    std::uint8_t bit;
    bool gameplay;  // true = "Gameplay", false = "Internal"
};

// One row per known bit, in bit order.
extern const std::array<GameplayFix, FIX_COUNT> GAMEPLAY_FIXES;

struct RulesetError {
    enum class Kind : std::uint8_t { UnknownFixes, UnknownId, Malformed };
    Kind kind = Kind::Malformed;
    std::uint64_t unknown_bits = 0;  // UnknownFixes
    std::string id;                  // UnknownId

    static RulesetError unknown_fixes(std::uint64_t bits) { return {Kind::UnknownFixes, bits, {}}; }
    static RulesetError unknown_id(std::string key) { return {Kind::UnknownId, 0, std::move(key)}; }
    static RulesetError malformed() { return {Kind::Malformed, 0, {}}; }

    std::string message() const;
    friend bool operator==(const RulesetError&, const RulesetError&) = default;
};

inline constexpr std::size_t RULESET_FOOTER_LEN = 24;
inline constexpr std::string_view RULESET_FOOTER_MAGIC = "KB3CRULE";

// A saved game split into its classic body and the fix bits of its footer
// (0 when it has none). The body views the caller's bytes.
struct SplitSave {
    formats::ByteView body;
    std::uint64_t bits = 0;
};

// Takes the footer off a whole saved-game file. Only the tail is inspected:
// a file that ends in the magic carries a footer.
std::expected<SplitSave, RulesetError> split_ruleset_footer(formats::ByteView file);

// Appends the footer for `bits` to a file image; bits 0 append nothing, so a
// classic game is written exactly as the classic game writes it.
void append_ruleset_footer(formats::Bytes& image, std::uint64_t bits);

}  // namespace kelbo::sim
