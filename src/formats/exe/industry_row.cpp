/*
 * Decodes one 144-byte row of the industry type table into production slots and two lists of input
 * bytes; decode_industry_type_row fetches the row from the executable, while industry_row_decode
 * works on bytes already at hand.
 */
#include "formats/exe/industry_row.hpp"

#include <algorithm>

namespace kelbo::formats {

namespace {

constexpr std::size_t CLASSIC_SLOT_LEN = 32;
constexpr std::size_t INPUT_LISTS_AT = 128;

// The slot is packed without padding, so some floats sit at unaligned offsets. Input a takes bytes
// 10..20, and input b repeats the same layout 11 bytes later, at 21..31.
IndustrySlot slot_decode(ByteView s) {
    // The caller hands a whole 32-byte slot; every offset lies inside it.
    return IndustrySlot{
        .amount_a = *load_f32(s, 12),
        .demand_a = *load_f32(s, 17),
        .cargo_a = s[10],
        .units_a = s[11],
        .stock_a = s[16],
        .amount_b = *load_f32(s, 23),
        .demand_b = *load_f32(s, 28),
        .cargo_b = s[21],
        .units_b = s[22],
        .stock_b = s[27],
        .slot_rate = *load_f32(s, 6),
        .first_year = *load_i16(s, 0),
        .last_year = *load_i16(s, 2),
        .fixed_rate = s[4],
        .output_cargo = s[5],
    };
}

}  // namespace

IndustryTypeRow industry_row_decode(std::span<const std::uint8_t, INDUSTRY_ROW_LEN> row) {
    IndustryTypeRow out;
    for (std::size_t k = 0; k < INDUSTRY_SLOT_COUNT; ++k)
        out.slots[k] = slot_decode(ByteView(row).subspan(CLASSIC_SLOT_LEN * k, CLASSIC_SLOT_LEN));
    std::copy_n(row.begin() + INPUT_LISTS_AT, 8, out.input_cargo.begin());
    std::copy_n(row.begin() + INPUT_LISTS_AT + 8, 8, out.input_demand.begin());
    return out;
}

ExeResult<IndustryTypeRow> decode_industry_type_row(const ExeImage& exe, std::uint32_t set,
                                                    std::uint32_t type) {
    // The type must stay below 53: type 53 in set 0 has the address of type 0 in set 1.
    auto row = exe.read_bytes(industry_row_va(set, type), INDUSTRY_ROW_LEN);
    if (!row) return std::unexpected(row.error());
    return industry_row_decode(row->first<INDUSTRY_ROW_LEN>());
}

}  // namespace kelbo::formats
