#pragma once
// Collectors of the short runs of ids and values kept in the classic records:
// the company and person rosters of the state block, cost-modifier
// percentages, building weights, share holdings and word tables of the
// classic data image. Each collects the values k = start .. end - 1 of a run
// of consecutive little-endian values into a list of max(end - start, 0)
// elements.

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::sim {

// Roster limits of the state block.
inline constexpr std::int64_t ROSTER_LIMIT = 36;
inline constexpr std::int64_t PLAYER_LIST_LIMIT = 32;

// The roster counts: the u32 at state byte 577 (companies) or 653 (persons)
// read as signed and limited to 0..limit; 0 when the block is too short.
std::int64_t state_company_count(formats::ByteView state, std::int64_t limit = ROSTER_LIMIT);
std::int64_t state_person_count(formats::ByteView state, std::int64_t limit = ROSTER_LIMIT);

// Company ids: the u16 at state byte 581 + 2k.
std::vector<std::uint64_t> state_roster_companies(formats::ByteView state, std::int64_t start,
                                                  std::int64_t end);
std::vector<std::int32_t> state_roster_companies_i32(formats::ByteView state, std::int64_t start,
                                                     std::int64_t end);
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

// Words of the classic data image, read through its `u8_at` / `u32_at`
// readers (any image type whose readers give std::expected<value, error>);
// the first failing read is the result.

// The i32 at address va + 4k.
template <typename Image>
auto data_image_i32_run(const Image& image, std::uint32_t va, std::int64_t start, std::int64_t end)
    -> std::expected<std::vector<std::int32_t>, typename decltype(image.u32_at(va))::error_type> {
    std::vector<std::int32_t> out;
    if (end <= start) return out;
    out.reserve(static_cast<std::size_t>(end - start));
    for (std::int64_t k = start; k < end; ++k) {
        auto v = image.u32_at(static_cast<std::uint32_t>(va + 4 * k));
        if (!v) return std::unexpected(v.error());
        out.push_back(static_cast<std::int32_t>(*v));
    }
    return out;
}

// The byte pairs (p, q) at address va + 2k as p + 256 q, only for pairs with
// p != 0 (q is read only then), so the list can be shorter than the range.
template <typename Image>
auto data_image_byte_pairs(const Image& image, std::uint32_t va, std::int64_t start,
                           std::int64_t end)
    -> std::expected<std::vector<std::uint16_t>, typename decltype(image.u8_at(va))::error_type> {
    std::vector<std::uint16_t> out;
    if (end <= start) return out;
    out.reserve(static_cast<std::size_t>(end - start));
    for (std::int64_t k = start; k < end; ++k) {
        const auto at = static_cast<std::uint32_t>(va + 2 * k);
        auto p = image.u8_at(at);
        if (!p) return std::unexpected(p.error());
        if (*p == 0) continue;
        auto q = image.u8_at(at + 1);
        if (!q) return std::unexpected(q.error());
        out.push_back(static_cast<std::uint16_t>(*p + 256 * *q));
    }
    return out;
}

}  // namespace kelbo::sim
