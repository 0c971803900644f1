/*
 * Reads runs of little-endian values from raw record bytes at fixed offsets. The public readers
 * differ in offset, stored width and element type, and all go through one template that keeps the
 * list length equal to the range. The roster readers do not look at the stored count, so a caller
 * takes the range's end from the count functions first.
 */
#include "sim/id_lists.hpp"

#include <algorithm>

namespace kelbo::sim {

using formats::ByteView;

namespace {

// Byte offsets from the start of the state, territory, place or person record. The 36 company ids
// take 72 bytes from 581 and end right at 653, so a company index of 36 would already read the
// person count.
constexpr std::size_t COMPANY_COUNT_AT = 577;
constexpr std::size_t COMPANY_IDS_AT = 581;
constexpr std::size_t PERSON_COUNT_AT = 653;
constexpr std::size_t PERSON_IDS_AT = 657;
constexpr std::size_t MODIFIERS_AT = 734;
constexpr std::size_t TERRITORY_MODIFIERS_AT = 88;
constexpr std::size_t PLACE_WEIGHTS_AT = 74;
constexpr std::size_t PERSON_HOLDINGS_AT = 467;

// Collects the values at base + width * k, k = start .. end - 1, each read as
// Raw (0 when it lies outside the bytes) and stored as Elem.
template <typename Elem, typename Raw>
std::vector<Elem> collect(ByteView bytes, std::size_t base, std::int64_t start, std::int64_t end) {
    std::vector<Elem> out;
    // This must come before the reserve: a negative length cast to an unsigned size would ask for
    // a huge allocation.
    if (end <= start) return out;
    out.reserve(static_cast<std::size_t>(end - start));
    for (std::int64_t k = start; k < end; ++k) {
        // A negative k never reaches the cast to size_t, where it would wrap. It still adds a 0,
        // so element i always belongs to k = start + i.
        std::optional<Raw> v;
        if (k >= 0)
            v = formats::load_le<Raw>(bytes, base + sizeof(Raw) * static_cast<std::size_t>(k));
        out.push_back(static_cast<Elem>(v.value_or(Raw{0})));
    }
    return out;
}

std::int64_t roster_count(ByteView state, std::size_t at, std::int64_t limit) {
    // Read as signed, so a count with its top bit set becomes 0, while 40 under a limit of 36
    // becomes 36. The limit must not be negative, as clamp needs ordered bounds.
    const auto n = formats::load_i32(state, at).value_or(0);
    return std::clamp<std::int64_t>(n, 0, limit);
}

}  // namespace

std::int64_t state_company_count(ByteView state, std::int64_t limit) {
    return roster_count(state, COMPANY_COUNT_AT, limit);
}

std::int64_t state_person_count(ByteView state, std::int64_t limit) {
    return roster_count(state, PERSON_COUNT_AT, limit);
}

std::vector<std::uint64_t> state_roster_companies(ByteView state, std::int64_t start,
                                                  std::int64_t end) {
    return collect<std::uint64_t, std::uint16_t>(state, COMPANY_IDS_AT, start, end);
}

std::vector<std::int32_t> state_roster_companies_i32(ByteView state, std::int64_t start,
                                                     std::int64_t end) {
    return collect<std::int32_t, std::uint16_t>(state, COMPANY_IDS_AT, start, end);
}

std::vector<std::uint64_t> state_roster_persons(ByteView state, std::int64_t start,
                                                std::int64_t end) {
    return collect<std::uint64_t, std::uint16_t>(state, PERSON_IDS_AT, start, end);
}

std::vector<std::uint16_t> state_roster_persons_u16(ByteView state, std::int64_t start,
                                                    std::int64_t end) {
    return collect<std::uint16_t, std::uint16_t>(state, PERSON_IDS_AT, start, end);
}

std::vector<std::int16_t> state_modifier_run(ByteView state, std::int64_t start, std::int64_t end) {
    return collect<std::int16_t, std::int16_t>(state, MODIFIERS_AT, start, end);
}

std::vector<std::int16_t> territory_modifier_run(ByteView territory, std::int64_t start,
                                                 std::int64_t end) {
    return collect<std::int16_t, std::int16_t>(territory, TERRITORY_MODIFIERS_AT, start, end);
}

std::optional<std::vector<std::int16_t>> record_u16_run(ByteView place, std::int64_t start,
                                                        std::int64_t end) {
    // An empty range gives an empty list, not none, even for a record too short to hold weights.
    if (end > start) {
        if (start < 0) return std::nullopt;
        // A run ending at 3 needs 74 + 6 = 80 bytes; a record of 79 gives none instead of a zero
        // in the last place.
        const auto last_end = PLACE_WEIGHTS_AT + 2 * static_cast<std::uint64_t>(end);
        if (last_end > place.size()) return std::nullopt;
    }
    return collect<std::int16_t, std::uint16_t>(place, PLACE_WEIGHTS_AT, start, end);
}

// The index k is a roster slot, so a range here lines up with the same range of
// state_roster_companies.
std::vector<std::int32_t> person_holdings(ByteView person, std::int64_t start, std::int64_t end) {
    return collect<std::int32_t, std::int32_t>(person, PERSON_HOLDINGS_AT, start, end);
}

}  // namespace kelbo::sim
