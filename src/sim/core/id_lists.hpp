#pragma once
// Collectors of the short runs of ids and values kept in the classic records:
// the company and person rosters of the state block, cost-modifier
// percentages, building weights, share holdings and word tables of the
// classic data image. Each collects the values k = start .. end - 1 of a run
// of consecutive little-endian values into a list of max(end - start, 0)
// elements.

#include <cstdint>
#include <optional>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/exe/data_image.hpp"

namespace kelbo::sim {

// Roster limits of the state block.
inline constexpr std::int64_t ROSTER_LIMIT = 36;
inline constexpr std::int64_t PLAYER_LIST_LIMIT = 32;

// The roster counts: the u32 at state byte 577 (companies) or 653 (persons)
// read as signed and limited to 0..limit and to the ids the block holds; 0
// when the block is too short. The person roster holds at most 32 ids: its
// ids end at state byte 720, and the bytes after them (the unnamed-company
// count, the message flag) are no ids.
std::int64_t state_company_count(formats::ByteView state, std::int64_t limit = ROSTER_LIMIT);
std::int64_t state_person_count(formats::ByteView state, std::int64_t limit = PLAYER_LIST_LIMIT);

// Company ids: the u16 at state byte 581 + 2k.
std::vector<std::uint64_t> state_roster_companies(formats::ByteView state, std::int64_t start,
                                                  std::int64_t end);
std::vector<std::int32_t> state_roster_companies_i32(formats::ByteView state, std::int64_t start,
                                                     std::int64_t end);
// Company id k of the same run, read alone: for the look-ups that ask for
// one slot, or scan for one company, many times a month.
std::uint64_t state_roster_company(formats::ByteView state, std::int64_t k);
// Person ids: the u16 at state byte 657 + 2k.
std::vector<std::uint64_t> state_roster_persons(formats::ByteView state, std::int64_t start,
                                                std::int64_t end);
std::vector<std::uint16_t> state_roster_persons_u16(formats::ByteView state, std::int64_t start,
                                                    std::int64_t end);

// Cost-modifier percentages: the i16 at state byte 734 + 2k, 0 beyond the
// end of the block.
std::vector<std::int16_t> state_modifier_run(formats::ByteView state, std::int64_t start,
                                             std::int64_t end);
// A territory's cost percentages: the i16 at record byte 88 + 2k.
std::vector<std::int16_t> territory_modifier_run(formats::ByteView territory, std::int64_t start,
                                                 std::int64_t end);
// A place's building weights: the u16 at record byte 74 + 2k as i16. None when
// the record is too short for the whole run.
std::optional<std::vector<std::int16_t>> record_u16_run(formats::ByteView place, std::int64_t start,
                                                        std::int64_t end);
// The shares a person holds of roster company k: the i32 at record byte 467 + 4k.
std::vector<std::int32_t> person_holdings(formats::ByteView person, std::int64_t start,
                                          std::int64_t end);

// The record members above read a value that lies beyond the end of their
// bytes as 0: callers keep their ranges inside the records, and a damaged
// record must not be read out of bounds.

// Words of the classic data image, read through its bounds-checked readers.
// The i32 at classic address va + 4k; none when a value lies outside the
// data image.
std::optional<std::vector<std::int32_t>> data_image_i32_run(const formats::DataImage& image,
                                                            std::uint32_t va, std::int64_t start,
                                                            std::int64_t end);

// The byte pairs (p, q) at classic address va + 2k as p + 256 q, only for
// pairs with p != 0 (q is read only then), so the list can be shorter than
// the range; none when a byte read lies outside the data image.
std::optional<std::vector<std::uint16_t>> data_image_byte_pairs(const formats::DataImage& image,
                                                                std::uint32_t va,
                                                                std::int64_t start,
                                                                std::int64_t end);

}  // namespace kelbo::sim
