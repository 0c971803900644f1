#pragma once
// The static game data taken once from the installed classic executable:
// speed factors, cargo, industry, car and engine type tables, parameter
// blocks of the economy and the trains, the track-piece tables, the data
// image and the town-growth tables. Copies are deep; every running game
// owns one.

#include <array>
#include <cstdint>
#include <vector>

#include "formats/exe/cargo_row.hpp"
#include "formats/exe/data_image.hpp"
#include "formats/exe/engine_row.hpp"
#include "formats/exe/exe.hpp"
#include "formats/exe/growth_tables.hpp"
#include "formats/exe/industry_row.hpp"
#include "formats/exe/track_tables.hpp"

namespace kelbo::formats {

inline constexpr std::size_t CELL_ROW_COUNT = 350;

// One row of the classic car type table, as far as the game uses it.
struct CarTypeEntry {
    std::int16_t empty_value = 0;   // row bytes 24..25
    std::int16_t loaded_value = 0;  // row bytes 26..27
    // Row byte 46: 0 the locomotive row of an engine, 1 its second row (the
    // tender), any other value a car.
    std::uint8_t kind = 0;
    std::int8_t engine_index = 0;  // row byte 47, for kinds 0 and 1
    std::uint8_t cargo = 0;        // row byte 48
    friend bool operator==(const CarTypeEntry&, const CarTypeEntry&) = default;
};

// One 16-byte row of the classic table at 0x550550 (bytes 6..10 unused).
struct CellRow {
    std::uint16_t word0 = 0;      // bytes 0..1
    std::array<bool, 4> flags{};  // bytes 2..5, each non-zero
    // Byte 2 as stored: the rules editor offers an effect only when it is 1.
    std::uint8_t selectable = 0;
    bool flag11 = false;       // byte 11 non-zero
    std::uint16_t word12 = 0;  // bytes 12..13
    std::uint16_t word14 = 0;  // bytes 14..15
    friend bool operator==(const CellRow&, const CellRow&) = default;
};

// Where the game speeds' time factors (11 floats, by speed 0..10) lie.
inline constexpr std::uint32_t SPEED_FACTORS_VA = 0x536508;

struct ExeTables {
    // Defined in the source: a file that copies, moves or drops one calls
    // them instead of compiling them again.
    ExeTables();
    ExeTables(const ExeTables&);
    ExeTables(ExeTables&&) noexcept;
    ExeTables& operator=(const ExeTables&);
    ExeTables& operator=(ExeTables&&) noexcept;
    ~ExeTables();

    std::array<float, 11> speed_factors{};  // by game speed 0..10
    std::vector<CargoRow> cargo_types;
    std::array<std::vector<IndustryTypeRow>, INDUSTRY_SET_COUNT> industry_types;
    std::vector<CarTypeEntry> car_types;
    // As stored in the executable (no link bytes, no year correction), with
    // the weight totals of their car rows.
    std::vector<EngineTypeRow> engine_types;
    std::array<float, 11> engine_class_factors{};
    std::array<float, 3> purchase_factors_a{};
    std::array<float, 3> purchase_factors_b{};
    std::array<std::uint32_t, 10> params_550524{};
    std::array<std::uint32_t, 6> params_55050c{};
    std::array<std::uint32_t, 5> params_5504bc{};
    std::array<std::uint32_t, 11> params_550448{};
    std::array<std::uint32_t, 11> params_55041c{};
    std::array<float, 5> economy_factors{};  // by economy state
    TrackTables track_tables;
    // The 20 words of the five rows at 0x550074 in row order, then the 5
    // words at 0x5504D0.
    std::array<std::uint32_t, 25> params_550074{};
    std::array<std::int32_t, 8> town_bonus_amounts{};
    DataImage data_image;
    // Frames of each anim sprite, by sprite number. Built empty, so an anim
    // object ends at its first step; every network peer must hold the same
    // list, since the counts decide when anim records are freed.
    std::vector<std::int32_t> anim_frame_counts;
    std::vector<CellRow> cell_rows;
    GrowthTables growth;
    friend bool operator==(const ExeTables&, const ExeTables&) = default;
};

// Reads every table in a fixed order; the first failing read ends the load
// and its error is returned unchanged.
ExeResult<ExeTables> load_exe_tables(const ExeImage& exe);

// Gives each engine the loaded values of its car rows as its weight: the
// locomotive row (car entry 0 when no row names the engine) plus the second
// row when it has one. Car rows naming an engine outside the list are ignored.
void engine_weight_link(std::vector<EngineTypeRow>& engines, const std::vector<CarTypeEntry>& cars);

}  // namespace kelbo::formats
