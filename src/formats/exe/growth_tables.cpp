/*
 * Collects the town growth tables from the executable into one GrowthTables value.
 * load_growth_tables reads the growth rows first, then a word and a type byte per building design,
 * then the small factor tables. The first read that fails ends the load with its error, so a
 * caller gets a whole record or none.
 */
#include "formats/exe/growth_tables.hpp"

#include <bit>

#include "formats/exe/image_addresses.hpp"

namespace kelbo::formats {

namespace {

// A word just before each building row, and the row's first byte: the
// industry type the building design belongs to.
constexpr std::uint32_t BUILDING_WORD_VA = BUILDING_TABLE_VA - 9;
constexpr std::uint32_t BUILDING_TYPE_VA = BUILDING_TABLE_VA;
constexpr std::uint32_t TABLE_A_VA = 0x53A464;
constexpr std::uint32_t TABLE_B_VA = 0x53A48C;
// The position decides the target: entry 0 ends up in table_c0, entry 4 in table_c4.
constexpr std::array<std::uint32_t, 5> TABLE_C_VA{PLACE_NAMING_RADIUS_VA, CITY_RADIUS_VA,
                                                  TOWN_BONUS_VA, 0x5504E4, 0x5504F8};

// Bytes 16..19 are signed limits, so 0xFF reads as -1. Designated initialisers must follow the
// member order, which is why size_points from bytes 10..11 stands last.
GrowthRow growth_row_decode(ByteView r) {
    // The caller hands a whole 39-byte row; every offset lies inside it.
    GrowthRow row{
        .weight_pct = *load_i32(r, 2),
        .first_year = *load_i32(r, 12),
        .ground_min = static_cast<std::int8_t>(r[16]),
        .ground_max = static_cast<std::int8_t>(r[17]),
        .relief_min = static_cast<std::int8_t>(r[18]),
        .relief_max = static_cast<std::int8_t>(r[19]),
        .size_points = *load_u16(r, 10),
    };
    // The 19 flags fill bytes 20..38, up to the row's last byte; a non-zero byte counts as
    // allowed.
    for (std::size_t t = 0; t < row.allowed_terrain.size(); ++t)
        row.allowed_terrain[t] = r[20 + t] != 0;
    return row;
}

}  // namespace

ExeResult<GrowthTables> load_growth_tables(const ExeImage& exe) {
    GrowthTables t;
    t.rows.reserve(GROWTH_ROW_COUNT);
    for (std::uint32_t k = 0; k < GROWTH_ROW_COUNT; ++k) {
        auto row = exe.read_bytes(GROWTH_ROWS_VA + static_cast<std::uint32_t>(GROWTH_ROW_LEN) * k,
                                  GROWTH_ROW_LEN);
        if (!row) return std::unexpected(row.error());
        t.rows.push_back(growth_row_decode(*row));
    }

    t.building_words.reserve(BUILDING_TYPE_COUNT);
    t.building_types.reserve(BUILDING_TYPE_COUNT);
    for (std::uint32_t k = 0; k < BUILDING_TYPE_COUNT; ++k) {
        // From design 1 on, this word lies inside the preceding 340-byte row, at its bytes
        // 331..334.
        auto word = exe.read_u32(BUILDING_WORD_VA + BUILDING_ROW_LEN * k);
        if (!word) return std::unexpected(word.error());
        t.building_words.push_back(*word);
        auto type = exe.read_bytes(BUILDING_TYPE_VA + BUILDING_ROW_LEN * k, 1);
        if (!type) return std::unexpected(type.error());
        t.building_types.push_back((*type)[0]);
    }

    auto a = exe.read_bytes(TABLE_A_VA, 4 * t.table_a.size());
    if (!a) return std::unexpected(a.error());
    for (std::size_t i = 0; i < t.table_a.size(); ++i)
        t.table_a[i] = *load_f32(*a, 4 * i);

    auto b = exe.read_u32s(TABLE_B_VA, t.table_b.size());
    if (!b) return std::unexpected(b.error());
    for (std::size_t i = 0; i < t.table_b.size(); ++i)
        t.table_b[i] = std::bit_cast<float>((*b)[i]);

    // Raw words are gathered first because the five blocks hold both integers and floats; they get
    // their types below.
    std::array<std::array<std::uint32_t, 5>, 5> c{};
    for (std::size_t i = 0; i < c.size(); ++i) {
        auto block = exe.read_record20(TABLE_C_VA[i]);
        if (!block) return std::unexpected(block.error());
        c[i] = *block;
    }
    t.table_c0 = words_as<std::int32_t>(c[0]);
    t.table_c1 = words_as<std::int32_t>(c[1]);
    t.table_c2 = c[2];
    t.table_c3 = words_as<float>(c[3]);
    t.table_c4 = words_as<float>(c[4]);
    return t;
}

}  // namespace kelbo::formats
