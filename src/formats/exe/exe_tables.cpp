/*
 * Fills an ExeTables from fixed addresses of a parsed executable. load_exe_tables runs the reads
 * in sequence, passing each result through take or take_words, which store the value or record the
 * error that ends the load. Tables of rows go through read_rows with a decoder for each row type.
 * Engine weights are the one value computed across tables, so that step comes after both the car
 * and the engine rows are loaded. The result is returned only when every read has succeeded.
 */
#include "formats/exe/exe_tables.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "formats/exe/image_addresses.hpp"

namespace kelbo::formats {

namespace {

constexpr std::uint32_t ENGINE_CLASS_FACTORS_VA = 0x55C52C;
constexpr std::uint32_t PURCHASE_FACTORS_A_VA = 0x552AE8;
constexpr std::uint32_t PURCHASE_FACTORS_B_VA = 0x552AF4;
constexpr std::uint32_t PARAMS_5504BC_VA = 0x5504BC;
constexpr std::uint32_t PARAMS_550448_VA = 0x550448;
constexpr std::uint32_t PARAMS_55041C_VA = 0x55041C;
constexpr std::uint32_t ECONOMY_FACTORS_VA = 0x550494;
constexpr std::uint32_t PARAMS_550074_ROW_LEN = 16;
constexpr std::uint32_t PARAMS_550074_ROW_COUNT = 5;
constexpr std::uint32_t CELL_ROWS_VA = 0x550550;
constexpr std::size_t CELL_ROW_LEN = 16;

// Reads rows base + len * i for i = 0..count-1 in order and hands each to its
// decoder; the first row that is not backed ends the collection.
template <std::size_t Len, typename Decode>
auto read_rows(const ExeImage& exe, std::uint32_t base, std::size_t count, Decode decode)
    -> ExeResult<
        std::vector<decltype(decode(std::declval<std::span<const std::uint8_t, Len>>()))>> {
    std::vector<decltype(decode(std::declval<std::span<const std::uint8_t, Len>>()))> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each row is looked up on its own, so a table may span sections as long as no single row
        // straddles a boundary.
        auto row = exe.read_bytes(base + static_cast<std::uint32_t>(Len * i), Len);
        if (!row) return std::unexpected(row.error());
        // The view holds exactly Len bytes here; first<Len>() turns it into the fixed-length span
        // the decoder takes.
        rows.push_back(decode(row->template first<Len>()));
    }
    return rows;
}

CarTypeEntry car_entry_decode(std::span<const std::uint8_t, CAR_ROW_LEN> row) {
    const ByteView b(row);
    // The engine byte is read as signed, so a stored 0xFF becomes -1, which engine_weight_link
    // skips.
    return CarTypeEntry{
        .empty_value = *load_i16(b, 24),
        .loaded_value = *load_i16(b, 26),
        .kind = row[46],
        .engine_index = static_cast<std::int8_t>(row[47]),
        .cargo = row[48],
    };
}

// Needs the full 16 bytes, because the loads are dereferenced unchecked. Byte 2 is kept twice: as
// the first flag, where any non-zero value counts, and unchanged in selectable.
CellRow cell_row_decode(ByteView r) {
    return CellRow{
        .word0 = *load_u16(r, 0),
        .flags = {r[2] != 0, r[3] != 0, r[4] != 0, r[5] != 0},
        .selectable = r[2],
        .flag11 = r[11] != 0,
        .word12 = *load_u16(r, 12),
        .word14 = *load_u16(r, 14),
    };
}

// Moves a successful read into `out`; keeps the first error otherwise.
template <typename T, typename U>
bool take(ExeResult<T>&& r, U& out, ExeError& error) {
    // On failure out keeps its old value. The bool result lets calls be chained with &&.
    if (!r) {
        error = r.error();
        return false;
    }
    out = std::move(*r);
    return true;
}

template <typename T, std::size_t N>
bool take_words(ExeResult<std::array<std::uint32_t, N>>&& r, std::array<T, N>& out,
                ExeError& error) {
    // The words are read as integers first and then reinterpreted bit by bit, not converted:
    // 0x3F800000 becomes the float 1.0.
    std::array<std::uint32_t, N> words{};
    if (!take(std::move(r), words, error)) return false;
    out = words_as<T>(words);
    return true;
}

}  // namespace

void engine_weight_link(std::vector<EngineTypeRow>& engines,
                        const std::vector<CarTypeEntry>& cars) {
    std::vector<std::optional<std::size_t>> first(engines.size());
    std::vector<std::optional<std::size_t>> second(engines.size());
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const CarTypeEntry& car = cars[i];
        // The sign is tested before the cast, so a negative index is never used as a position in
        // the lists.
        if (car.engine_index < 0 || static_cast<std::size_t>(car.engine_index) >= engines.size())
            continue;
        const auto e = static_cast<std::size_t>(car.engine_index);
        // When several rows name the same engine with the same kind, the last one in table order
        // wins.
        if (car.kind == 0) first[e] = i;
        if (car.kind == 1) second[e] = i;
    }
    // The bounds check matters for an empty car list, where the fallback to entry 0 below would
    // otherwise read past the end; the weight is then 0.
    auto loaded = [&](std::size_t i) -> std::int32_t {
        return i < cars.size() ? cars[i].loaded_value : 0;
    };
    for (std::size_t j = 0; j < engines.size(); ++j) {
        // With a first row loaded at 40 and a second at 20 the weight is 60; without a second row
        // it is 40. The sum replaces any earlier weight, so linking again does not add up.
        std::int32_t total = loaded(first[j].value_or(0));
        if (second[j]) total += loaded(*second[j]);
        engines[j].engine_weight = total;
    }
}

ExeResult<ExeTables> load_exe_tables(const ExeImage& exe) {
    ExeTables t;
    ExeError error;
    // The chain stops at the first failing read, so error holds that failure and no later read can
    // overwrite it. Reordering the reads can change which error is reported.
    const bool ok =
        take_words(exe.read_record44(SPEED_FACTORS_VA), t.speed_factors, error) &&
        take(read_rows<CARGO_ROW_LEN>(exe, CARGO_TABLE_VA, CARGO_COUNT, cargo_row_decode),
             t.cargo_types, error) &&
        take(read_rows<INDUSTRY_ROW_LEN>(exe, industry_row_va(0, 0), INDUSTRY_TYPE_COUNT,
                                         industry_row_decode),
             t.industry_types[0], error) &&
        take(read_rows<INDUSTRY_ROW_LEN>(exe, industry_row_va(1, 0), INDUSTRY_TYPE_COUNT,
                                         industry_row_decode),
             t.industry_types[1], error) &&
        take(read_rows<CAR_ROW_LEN>(exe, CAR_TABLE_VA, CAR_ROW_COUNT, car_entry_decode),
             t.car_types, error) &&
        take(read_rows<ENGINE_ROW_LEN>(exe, ENGINE_TABLE_VA, ENGINE_ROW_COUNT,
                                       [](std::span<const std::uint8_t, ENGINE_ROW_LEN> row) {
                                           // Rows are stepped by their full 58 bytes, but only the
                                           // first 41 are passed on for decoding.
                                           return EngineTypeRow::decode(
                                               row.first<ENGINE_ROW_DECODED_LEN>());
                                       }),
             t.engine_types, error);
    if (!ok) return std::unexpected(error);

    // Decoding left every weight at 0; this needs both lists complete.
    engine_weight_link(t.engine_types, t.car_types);

    const bool ok2 =
        take_words(exe.read_record44(ENGINE_CLASS_FACTORS_VA), t.engine_class_factors, error) &&
        take_words(exe.read_record12(PURCHASE_FACTORS_A_VA), t.purchase_factors_a, error) &&
        take_words(exe.read_record12(PURCHASE_FACTORS_B_VA), t.purchase_factors_b, error) &&
        take(exe.read_record40(), t.params_550524, error) &&
        take(exe.read_record24(), t.params_55050c, error) &&
        take(exe.read_record20(PARAMS_5504BC_VA), t.params_5504bc, error) &&
        take(exe.read_record44(PARAMS_550448_VA), t.params_550448, error) &&
        take(exe.read_record44(PARAMS_55041C_VA), t.params_55041c, error) &&
        take_words(exe.read_record20(ECONOMY_FACTORS_VA), t.economy_factors, error) &&
        take(load_track_tables(exe), t.track_tables, error);
    if (!ok2) return std::unexpected(error);

    // The trailing five words are read first, as one block; each row word is
    // read alone.
    std::array<std::uint32_t, 5> tail{};
    if (!take(exe.read_record20(FINANCE_TRIPLE_VA), tail, error)) return std::unexpected(error);
    for (std::uint32_t r = 0; r < PARAMS_550074_ROW_COUNT; ++r) {
        for (std::uint32_t w = 0; w < 4; ++w) {
            // The same r and w give the address and the slot: row 2, word 3 lies 44 bytes into the
            // block and goes to index 11.
            const std::uint32_t va = FINANCE_BLOCK_VA + PARAMS_550074_ROW_LEN * r + 4 * w;
            if (!take(exe.read_u32(va), t.params_550074[4 * r + w], error))
                return std::unexpected(error);
        }
    }
    // The five rows of four words fill indexes 0 to 19, so the tail takes 20 to 24 and completes
    // the array.
    std::copy(tail.begin(), tail.end(), t.params_550074.begin() + 20);

    for (std::uint32_t i = 0; i < t.town_bonus_amounts.size(); ++i) {
        std::uint32_t word = 0;
        if (!take(exe.read_u32(TOWN_BONUS_VA + 4 * i), word, error)) return std::unexpected(error);
        t.town_bonus_amounts[i] = static_cast<std::int32_t>(word);
    }

    // The link fields filled in by this step do not reach engine_types or car_types, which were
    // decoded from the executable itself.
    if (!take(build_data_image(exe), t.data_image, error)) return std::unexpected(error);

    // Unlike read_rows, this asks for all 350 rows as one run of 5600 bytes, so the whole table
    // must lie within a single section.
    auto cells = exe.read_bytes(CELL_ROWS_VA, CELL_ROW_LEN * CELL_ROW_COUNT);
    if (!cells) return std::unexpected(cells.error());
    t.cell_rows.reserve(CELL_ROW_COUNT);
    for (std::size_t i = 0; i < CELL_ROW_COUNT; ++i)
        t.cell_rows.push_back(cell_row_decode(cells->subspan(CELL_ROW_LEN * i, CELL_ROW_LEN)));

    if (!take(load_growth_tables(exe), t.growth, error)) return std::unexpected(error);
    return t;
}

ExeTables::ExeTables() = default;
ExeTables::ExeTables(const ExeTables&) = default;
ExeTables::ExeTables(ExeTables&&) noexcept = default;
ExeTables& ExeTables::operator=(const ExeTables&) = default;
ExeTables& ExeTables::operator=(ExeTables&&) noexcept = default;
ExeTables::~ExeTables() = default;

}  // namespace kelbo::formats
