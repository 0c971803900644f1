/*
 * Reads runs of numbers out of raw state, record and image bytes into vectors. Most readers go
 * through collect, which puts 0 for an element it cannot read and so keeps positions aligned with
 * the requested range. The others return no list at all when part of the run is unreadable. Ranges
 * are half open, and an empty or reversed one gives an empty list.
 */
#include "sim/core/id_lists.hpp"

#include <algorithm>

#include "formats/map/map_blocks.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::sim {

using formats::ByteView;

namespace {

using formats::StateBlock;

// Collects the values at base + width * k, k = start .. end - 1, each read as
// Raw (0 when it lies outside the bytes) and stored as Elem.
template <typename Elem, typename Layout, typename Raw>
std::vector<Elem> collect(ByteView bytes, formats::FieldRow<Layout, Raw> row, std::int64_t start,
                          std::int64_t end) {
    // The result has exactly end - start elements. A negative k is never used as an index and
    // yields 0, so a range from -1 to 2 gives a 0 followed by elements 0 and 1.
    std::vector<Elem> out;
    if (end <= start) return out;
    out.reserve(static_cast<std::size_t>(end - start));
    for (std::int64_t k = start; k < end; ++k) {
        std::optional<Raw> v;
        if (k >= 0) v = formats::load_le<Raw>(bytes, row[static_cast<std::size_t>(k)].at);
        out.push_back(static_cast<Elem>(v.value_or(Raw{0})));
    }
    return out;
}

// The count limited also to the ids the block holds: a count past them would
// read the state bytes after the run as ids.
std::int64_t roster_count(ByteView state, formats::Field<StateBlock, std::int32_t> count,
                          formats::FieldRow<StateBlock, std::uint16_t> ids, std::int64_t limit) {
    const auto n = formats::load_le<std::int32_t>(state, count.at).value_or(0);
    // The size test comes first because the subtraction is unsigned and would wrap on a block that
    // ends before the ids. Ten bytes from the start of the ids hold five of them.
    const auto held = state.size() > ids.at ? static_cast<std::int64_t>(state.size() - ids.at) / 2
                                            : std::int64_t{0};
    // A negative stored count becomes 0. The limit must not be negative, since clamp requires its
    // lower bound not to exceed the upper one.
    return std::clamp<std::int64_t>(n, 0, std::min(limit, held));
}

}  // namespace

std::int64_t state_company_count(ByteView state, std::int64_t limit) {
    return roster_count(state, StateBlock::company_count, StateBlock::company_ids, limit);
}

std::int64_t state_person_count(ByteView state, std::int64_t limit) {
    return roster_count(state, StateBlock::person_count, StateBlock::person_ids, limit);
}

// Does not look at the stored count: an end beyond state_company_count returns whatever the
// following bytes hold.
std::vector<std::uint64_t> state_roster_companies(ByteView state, std::int64_t start,
                                                  std::int64_t end) {
    return collect<std::uint64_t>(state, StateBlock::company_ids, start, end);
}

// Gives the same value as one element of state_roster_companies without building a vector; 0
// stands for a negative or unreadable position.
std::uint64_t state_roster_company(ByteView state, std::int64_t k) {
    if (k < 0) return 0;
    return formats::load_le<std::uint16_t>(state,
                                           StateBlock::company_ids[static_cast<std::size_t>(k)].at)
        .value_or(0);
}

std::vector<std::int32_t> state_roster_companies_i32(ByteView state, std::int64_t start,
                                                     std::int64_t end) {
    return collect<std::int32_t>(state, StateBlock::company_ids, start, end);
}

std::vector<std::uint64_t> state_roster_persons(ByteView state, std::int64_t start,
                                                std::int64_t end) {
    return collect<std::uint64_t>(state, StateBlock::person_ids, start, end);
}

std::vector<std::uint16_t> state_roster_persons_u16(ByteView state, std::int64_t start,
                                                    std::int64_t end) {
    return collect<std::uint16_t>(state, StateBlock::person_ids, start, end);
}

std::vector<std::int16_t> state_modifier_run(ByteView state, std::int64_t start, std::int64_t end) {
    return collect<std::int16_t>(state, StateBlock::modifiers, start, end);
}

std::vector<std::int16_t> territory_modifier_run(ByteView territory, std::int64_t start,
                                                 std::int64_t end) {
    return collect<std::int16_t>(territory, TerritoryRecord::modifiers, start, end);
}

std::optional<std::vector<std::int16_t>> record_u16_run(ByteView place, std::int64_t start,
                                                        std::int64_t end) {
    // Checked only for a non-empty range, so an empty one succeeds even with a negative start.
    if (end > start) {
        if (start < 0) return std::nullopt;
        // The position of element end is where the run stops, so one comparison covers all
        // elements and collect has no gap to fill with 0.
        const auto last_end = PlaceRecord::type_affinity[static_cast<std::size_t>(end)].at;
        if (last_end > place.size()) return std::nullopt;
    }
    return collect<std::int16_t>(place, PlaceRecord::type_affinity, start, end);
}

std::vector<std::int32_t> person_holdings(ByteView person, std::int64_t start, std::int64_t end) {
    return collect<std::int32_t>(person, PersonRecord::holdings, start, end);
}

std::optional<std::vector<std::int32_t>> data_image_i32_run(const formats::DataImage& image,
                                                            std::uint32_t va, std::int64_t start,
                                                            std::int64_t end) {
    std::vector<std::int32_t> out;
    if (end <= start) return out;
    out.reserve(static_cast<std::size_t>(end - start));
    for (std::int64_t k = start; k < end; ++k) {
        // The sum is formed in 64 bits and then cut to 32, so a negative k reads below va. One
        // unreadable word discards the whole list.
        auto v = image.u32_at(static_cast<std::uint32_t>(va + 4 * k));
        if (!v) return std::nullopt;
        out.push_back(static_cast<std::int32_t>(*v));
    }
    return out;
}

std::optional<std::vector<std::uint16_t>> data_image_byte_pairs(const formats::DataImage& image,
                                                                std::uint32_t va,
                                                                std::int64_t start,
                                                                std::int64_t end) {
    // Pairs whose first byte is 0 are left out, so the list may be shorter than end - start and
    // its positions need not match k.
    std::vector<std::uint16_t> out;
    if (end <= start) return out;
    out.reserve(static_cast<std::size_t>(end - start));
    for (std::int64_t k = start; k < end; ++k) {
        const auto at = static_cast<std::uint32_t>(va + 2 * k);
        auto p = image.u8_at(at);
        if (!p) return std::nullopt;
        // Tested before the second byte is read, so a skipped pair cannot fail on it.
        if (*p == 0) continue;
        auto q = image.u8_at(at + 1);
        if (!q) return std::nullopt;
        // Low byte first: 5 followed by 2 gives 5 + 256 * 2 = 517. The largest pair gives 65535,
        // which still fits.
        out.push_back(static_cast<std::uint16_t>(*p + 256 * *q));
    }
    return out;
}

}  // namespace kelbo::sim
