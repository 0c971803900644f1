#pragma once
// How the monthly state check of a network game is computed and compared.
// Every peer hashes the same parts of its state in the same order into eight
// sections; two peers whose digests differ have drifted, and the desync
// report names the differing sections and, when both kept a copy of the
// save, the differing fields. (DailySnapshot::take is defined here too.)

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "sim/network/digest.hpp"

namespace kelbo::sim {

struct World;

inline constexpr std::size_t STATE_DIGEST_WIRE_LEN = 64;

// Section bits, one per field group of the digest.
inline constexpr std::uint8_t DIGEST_RNG = 1;
inline constexpr std::uint8_t DIGEST_COMPANIES = 2;
inline constexpr std::uint8_t DIGEST_PERSONS = 4;
inline constexpr std::uint8_t DIGEST_TRAINS = 8;
inline constexpr std::uint8_t DIGEST_INDUSTRIES = 16;
inline constexpr std::uint8_t DIGEST_STATIONS = 32;
inline constexpr std::uint8_t DIGEST_OTHER = 64;
inline constexpr std::uint8_t DIGEST_CLOCK_ROSTER = 128;

// The seat identity word of a person record is not compared between peers,
// since each peer's player configures it for itself; nor are the state block
// bytes of `StateBlock::uncompared`.

// The tile mark bit that is derived from the view and not compared.
inline constexpr std::uint8_t TILE_UNCOMPARED_MARK = 0x20;

// The digest of the World's state; `map` is the Sim's map when a Sim is
// loaded. Changes nothing.
StateDigest compute_state_digest(const World& world, const formats::Map* map);

// One bit per differing section.
std::uint8_t digest_diff_bits(const StateDigest& a, const StateDigest& b);

// The most field lines one desync report lists; a last line counts the
// fields beyond them.
inline constexpr std::size_t SAVE_DIFF_LIMIT = 200;

// The lines of the desync report; the session's own snapshot first. With
// both saves kept, one line per differing field that no note explains, at
// most SAVE_DIFF_LIMIT of them, then "... and N more fields differ" when
// there are more.
std::vector<std::string> digest_diff_report(const DailySnapshot& mine, const DailySnapshot& theirs);

// The 64-byte block that the network messages carry, field by field.
std::array<std::uint8_t, STATE_DIGEST_WIRE_LEN> digest_to_wire(const StateDigest& digest);
// None unless `wire` is exactly 64 bytes long.
std::optional<StateDigest> digest_from_wire(formats::ByteView wire);

// The names of the set section bits, in bit order 1, 2, 4 ... 128.
std::vector<std::string> digest_section_names(std::uint8_t bits);

// A range of record bytes [begin, end) left out of a pool's hash.
struct RecordSkip {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Continues the running FNV-1a hash `h` over one pool: its counts, with links
// its head and tail, every record (id and bytes, less the skip range for
// records long enough to hold it), the free bitmap and, with links, the list
// order and the link arrays.
std::uint64_t hash_slot_pool(std::uint64_t h, const formats::SlotPool& pool,
                             std::optional<RecordSkip> skip, bool with_links);

// The copy of `map` that a daily snapshot keeps: the values the digest leaves
// out are zeroed so that the field comparison shows only counted
// differences.
formats::Map normalised_save_copy(const formats::Map& map);

}  // namespace kelbo::sim
