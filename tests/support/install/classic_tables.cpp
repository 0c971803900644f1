#include "support/install/classic_tables.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "formats/exe/cargo_row.hpp"
#include "formats/exe/data_image.hpp"
#include "formats/exe/footprint.hpp"
#include "formats/exe/growth_tables.hpp"
#include "formats/exe/image_addresses.hpp"
#include "formats/exe/industry_row.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/build/sites/improve.hpp"
#include "sim/finance/manager.hpp"
#include "sim/track/rules.hpp"
#include "sim/trains/type_rows.hpp"

namespace kelbo::support {

namespace {

using test::ExeImageBuilder;
using TC = sim::TrainConstants;

constexpr std::uint32_t at(std::size_t offset) {
    return formats::DATA_IMAGE_BASE + static_cast<std::uint32_t>(offset);
}

void set_f32s(ExeImageBuilder& exe, std::uint32_t va, std::span<const float> values,
              std::uint32_t stride = 4) {
    for (std::size_t k = 0; k < values.size(); ++k)
        exe.set_f32(va + stride * static_cast<std::uint32_t>(k), values[k]);
}

void set_i32s(ExeImageBuilder& exe, std::uint32_t va, std::span<const std::int32_t> values) {
    for (std::size_t k = 0; k < values.size(); ++k)
        exe.set_i32(va + 4 * static_cast<std::uint32_t>(k), values[k]);
}

// ------------------------------------------------------------ track shapes

// The pieces track can form, by the set of directions a tile joins: the
// stub of a track end, straight through, a bend of 45 degrees, a switch off
// a straight, a wye, and the two crossings. Each is entered as (shape class,
// variant); 99 marks a set no piece has, such as a bend of 90 degrees. The
// table for the ends of a route holds the same pieces.
constexpr std::uint8_t NO_PIECE = 99;
constexpr std::uint32_t PIECE_BY_SHAPE_VA = 0x536594;
constexpr std::uint32_t SHAPE_BY_CORNERS_VA = 0x5369E8;
constexpr std::uint32_t SHAPE_CLASSES = 21;

struct Shape {
    std::uint8_t cls = NO_PIECE, variant = 0;
};

constexpr std::uint8_t bit(std::uint32_t d) {
    return static_cast<std::uint8_t>(1u << (d & 7));
}

Shape shape_of(std::uint8_t mask) {
    for (std::uint32_t d = 0; d < 8; ++d) {
        const auto v = static_cast<std::uint8_t>(d & 3);
        const auto half = static_cast<std::uint8_t>(d / 4);
        const std::uint8_t straight = bit(d) | bit(d + 4);
        if (d < 4 && mask == straight) return {0, v};
        if (mask == (bit(d) | bit(d + 3))) return {static_cast<std::uint8_t>(1 + half), v};
        if (d < 4)
            for (std::uint8_t k = 0; k < 4; ++k) {
                constexpr std::uint32_t branches[4] = {1, 3, 5, 7};
                if (mask == (straight | bit(d + branches[k])))
                    return {static_cast<std::uint8_t>(3 + k), v};
            }
        if (mask == (bit(d) | bit(d + 3) | bit(d + 5)))
            return {static_cast<std::uint8_t>(7 + half), v};
        if (d < 2 && mask == (straight | bit(d + 2) | bit(d + 6))) return {9, v};
        if (d < 4 && mask == (straight | bit(d + 1) | bit(d + 5))) return {10, v};
        if (mask == bit(d)) return {static_cast<std::uint8_t>(11 + half), v};
    }
    return {};
}

void write_track_shapes(ExeImageBuilder& exe) {
    std::vector<bool> used(SHAPE_CLASSES * 4, false);
    for (std::uint32_t m = 0; m < 256; ++m)
        for (const std::uint32_t va :
             {formats::TRACK_SHAPE_BY_DIRS_VA, formats::TRACK_SHAPE_BY_DIRS_B_VA}) {
            const Shape s = shape_of(static_cast<std::uint8_t>(m));
            exe.set_u8(va + 2 * m, s.cls).set_u8(va + 2 * m + 1, s.variant);
            if (s.cls != NO_PIECE) used[4u * s.cls + s.variant] = true;
        }
    // A diagonal passing a tile's corner draws a corner piece on it: every
    // set of the four corners has one.
    for (std::uint32_t m = 0; m < 256; ++m) {
        const bool corner = m != 0 && m < 16;
        const auto cls = static_cast<std::uint8_t>(corner ? 13 + (m >> 2) : NO_PIECE);
        exe.set_u8(SHAPE_BY_CORNERS_VA + 2 * m, cls)
            .set_u8(SHAPE_BY_CORNERS_VA + 2 * m + 1, static_cast<std::uint8_t>(m & 3));
        if (corner) used[4u * cls + (m & 3)] = true;
    }
    std::uint8_t piece = 0;
    for (std::uint32_t k = 0; k < used.size(); ++k)
        exe.set_u8(PIECE_BY_SHAPE_VA + k, used[k] ? piece++ : NO_PIECE);
}

// ------------------------------------------------------- construction prices

// Bridges by kind (0 none, 1 wooden, 2 stone, 3 iron, then two heavier
// spans), double and single track.
constexpr std::array<std::int32_t, 12> BRIDGE_PRICES{24000, 16000, 36000,  24000, 60000,  40000,
                                                     90000, 60000, 120000, 80000, 150000, 100000};
// What the ground asks of track work, by terrain type: clear land at par,
// forest, hills and marsh dearer, mountains and water the most.
constexpr std::array<float, 19> TERRAIN_FACTORS{1.2f,  1.0f,  1.0f, 1.05f, 1.05f, 1.0f, 1.1f,
                                                1.15f, 1.2f,  1.5f, 1.6f,  1.8f,  1.1f, 1.3f,
                                                1.3f,  1.25f, 1.4f, 2.0f,  2.5f};
// Construction costs by economy state, from depression to boom.
constexpr std::array<float, 5> COST_FACTORS{0.8f, 0.9f, 1.0f, 1.1f, 1.25f};
// Electrifying a tile of track.
constexpr std::int32_t ELECTRIC_COST = 2000;
// Tiles a station reaches, by size.
constexpr std::array<std::int32_t, 3> STATION_REACH{2, 4, 8};

void write_construction(ExeImageBuilder& exe) {
    set_i32s(exe, formats::TRACK_PIECE_COSTS_VA, BRIDGE_PRICES);
    set_f32s(exe, formats::TERRAIN_FACTORS_VA, TERRAIN_FACTORS, formats::TERRAIN_FACTORS_STRIDE);
    set_f32s(exe, formats::COST_FACTORS_VA, COST_FACTORS);
    exe.set_i32(formats::PLANNER_COST_VA, ELECTRIC_COST);
    set_i32s(exe, formats::STATION_REACH_VA, STATION_REACH);
}

// --------------------------------------------------------------- the economy

constexpr std::uint32_t ECONOMY_FACTORS_VA = 0x550494;
// Industry output by economy state.
constexpr std::array<float, 5> PRODUCTION_FACTORS{0.6f, 0.8f, 1.0f, 1.2f, 1.4f};
// The share value's weights of ten times earnings, revenue, thirty times
// dividends and book value for a company in its first five years (mature
// companies weigh them 1, 1, 1, 1): a young one is valued by its books.
constexpr std::array<std::array<std::int32_t, 4>, 5> AGE_WEIGHTS{{
    {0, 1, 0, 3},
    {1, 2, 0, 3},
    {2, 2, 1, 2},
    {2, 1, 1, 1},
    {1, 1, 1, 1},
}};
// The stock market's mood by economy state.
constexpr std::array<float, 5> MARKET_FACTORS{0.6f, 0.8f, 1.0f, 1.2f, 1.4f};
// Town growth targets by economy state, of cities and of regions.
constexpr std::uint32_t CITY_TARGETS_VA = 0x5504E4, REGION_TARGETS_VA = 0x5504F8;
constexpr std::array<float, 5> GROWTH_TARGETS{0.5f, 0.75f, 1.0f, 1.25f, 1.5f};

// Delivery payments: by the delivery station's demand level, for cargo no
// one there takes (by difficulty, then the same for a human company), by
// economy state, and by the revenue levels of human and computer companies
// (level 5 pays the base rate, each step 5 per cent).
constexpr std::uint32_t PAY_BY_DEMAND_VA = 0x550524, PAY_UNWANTED_VA = 0x55050C,
                        PAY_BY_ECONOMY_VA = 0x5504BC, PAY_HUMAN_LEVEL_VA = 0x550448,
                        PAY_COMPUTER_LEVEL_VA = 0x55041C;
constexpr std::array<float, 10> PAY_BY_DEMAND{0.3f, 0.4f, 0.5f, 0.6f, 0.7f,
                                              0.8f, 0.9f, 1.0f, 1.1f, 1.2f};
constexpr std::array<float, 6> PAY_UNWANTED{0.3f, 0.25f, 0.2f, 0.25f, 0.2f, 0.15f};
constexpr std::array<float, 5> PAY_BY_ECONOMY{0.8f, 0.9f, 1.0f, 1.1f, 1.2f};

std::array<float, 11> revenue_levels() {
    std::array<float, 11> v{};
    for (std::size_t l = 0; l < v.size(); ++l)
        v[l] = 1.0f + 0.05f * (static_cast<float>(l) - 5.0f);
    return v;
}

// Places: the radius that names them and the radius squared they claim, by
// size; the bonuses a town offers for a first delivery.
constexpr std::array<std::int32_t, 5> NAMING_RADIUS{4, 6, 8, 10, 12};
constexpr std::array<std::int32_t, 5> CLAIM_RADIUS_SQUARED{9, 16, 25, 36, 49};
constexpr std::array<std::int32_t, 8> TOWN_BONUSES{5000,  10000, 15000, 25000,
                                                   40000, 60000, 80000, 100000};
// Town growth: by twice the size plus the pass, and by trend.
constexpr std::uint32_t GROWTH_BY_SIZE_VA = 0x53A464, GROWTH_BY_TREND_VA = 0x53A48C;
constexpr std::array<float, 10> GROWTH_BY_SIZE{1.0f, 0.5f, 1.2f, 0.6f, 1.4f,
                                               0.7f, 1.6f, 0.8f, 1.8f, 0.9f};
constexpr std::array<float, 9> GROWTH_BY_TREND{0.2f, 0.5f, 1.0f, 1.5f, 2.0f,
                                               2.5f, 3.0f, 3.5f, 4.0f};

// The engine purchase screen's two triples.
constexpr std::uint32_t PURCHASE_A_VA = 0x552AE8, PURCHASE_B_VA = 0x552AF4;
constexpr std::array<float, 3> PURCHASE_FACTORS{0.8f, 1.0f, 1.2f};

void write_economy(ExeImageBuilder& exe) {
    set_f32s(exe, ECONOMY_FACTORS_VA, PRODUCTION_FACTORS);
    for (std::uint32_t a = 0; a < AGE_WEIGHTS.size(); ++a)
        set_i32s(exe, formats::FINANCE_BLOCK_VA + 16 * a, AGE_WEIGHTS[a]);
    set_f32s(exe, formats::FINANCE_TRIPLE_VA, MARKET_FACTORS);
    set_f32s(exe, CITY_TARGETS_VA, GROWTH_TARGETS);
    set_f32s(exe, REGION_TARGETS_VA, GROWTH_TARGETS);
    set_f32s(exe, PAY_BY_DEMAND_VA, PAY_BY_DEMAND);
    set_f32s(exe, PAY_UNWANTED_VA, PAY_UNWANTED);
    set_f32s(exe, PAY_BY_ECONOMY_VA, PAY_BY_ECONOMY);
    set_f32s(exe, PAY_HUMAN_LEVEL_VA, revenue_levels());
    set_f32s(exe, PAY_COMPUTER_LEVEL_VA, revenue_levels());
    set_i32s(exe, formats::PLACE_NAMING_RADIUS_VA, NAMING_RADIUS);
    set_i32s(exe, formats::CITY_RADIUS_VA, CLAIM_RADIUS_SQUARED);
    set_i32s(exe, formats::TOWN_BONUS_VA, TOWN_BONUSES);
    set_f32s(exe, GROWTH_BY_SIZE_VA, GROWTH_BY_SIZE);
    set_f32s(exe, GROWTH_BY_TREND_VA, GROWTH_BY_TREND);
    set_f32s(exe, PURCHASE_A_VA, PURCHASE_FACTORS);
    set_f32s(exe, PURCHASE_B_VA, PURCHASE_FACTORS);
}

// ------------------------------------------------------------------- cargos

struct Cargo {
    std::uint8_t id;
    std::int32_t base;  // a carload's pay at full value
    std::int32_t days;  // full-value days, also how long a load keeps
    float distance_weight;
    std::int16_t first_year;
    std::int16_t town_until;        // last year a town of 4..7 weight asks for it
    std::int16_t large_town_until;  // and a town of 8 or more
    float town_demand;
    std::int32_t storage_bit;  // the improvement bit that halves its waiting
};
constexpr std::int16_t NEVER = 0, ALWAYS = 9999;
constexpr std::array<Cargo, 20> CARGOS{{
    {CARGO_PASSENGERS, 2500, 30, 0.9f, 1800, ALWAYS, ALWAYS, 1.0f, 16},
    {CARGO_MAIL, 3000, 20, 1.0f, 1800, ALWAYS, ALWAYS, 0.6f, 8},
    {2, 2000, 20, 0.8f, 1800, NEVER, NEVER, 0.0f, 0},  // troops
    {CARGO_GRAIN, 1500, 40, 0.5f, 1800, NEVER, NEVER, 0.0f, 0},
    {4, 1800, 25, 0.6f, 1800, NEVER, NEVER, 0.0f, 0},    // livestock
    {5, 1700, 20, 0.6f, 1800, NEVER, ALWAYS, 0.3f, 0},   // produce
    {6, 1900, 12, 0.7f, 1800, NEVER, ALWAYS, 0.3f, 0},   // milk
    {7, 2100, 20, 0.6f, 1800, NEVER, ALWAYS, 0.3f, 0},   // meat
    {8, 2000, 25, 0.6f, 1800, ALWAYS, ALWAYS, 0.4f, 0},  // food
    {9, 1600, 50, 0.5f, 1800, NEVER, NEVER, 0.0f, 0},    // cotton
    {10, 2200, 50, 0.5f, 1800, NEVER, ALWAYS, 0.2f, 0},  // textiles
    {11, 1500, 50, 0.5f, 1800, NEVER, NEVER, 0.0f, 0},   // wool
    {CARGO_LOGS, 1200, 60, 0.4f, 1800, NEVER, NEVER, 0.0f, 0},
    {CARGO_LUMBER, 1600, 60, 0.5f, 1800, NEVER, NEVER, 0.0f, 0},
    {14, 1800, 50, 0.5f, 1830, NEVER, NEVER, 0.0f, 0},  // paper
    {CARGO_COAL, 1300, 80, 0.4f, 1800, NEVER, ALWAYS, 0.3f, 0},
    {16, 1300, 80, 0.4f, 1800, NEVER, NEVER, 0.0f, 0},  // iron ore
    {CARGO_GOODS, 2600, 30, 0.7f, 1800, ALWAYS, ALWAYS, 0.5f, 0},
    {18, 2000, 60, 0.5f, 1840, NEVER, NEVER, 0.0f, 0},  // steel
    {19, 1700, 60, 0.5f, 1860, NEVER, NEVER, 0.0f, 0},  // oil
}};

void write_cargos(ExeImageBuilder& exe) {
    for (const Cargo& c : CARGOS) {
        const std::uint32_t row = formats::CARGO_TABLE_VA + formats::CARGO_ROW_LEN * c.id;
        exe.set_i32(row, c.base).set_i32(row + 4, c.days);
        exe.set_f32(row + 12, c.distance_weight).set_i16(row + 16, c.first_year);
        exe.set_i16(row + formats::CARGO_TOWN_SMALL_UNTIL, c.town_until);
        exe.set_i16(row + formats::CARGO_TOWN_LARGE_UNTIL, c.large_town_until);
        exe.set_f32(row + formats::CARGO_TOWN_FACTOR, c.town_demand);
        exe.set_i32(row + 28, c.storage_bit);
    }
}

// --------------------------------------------------------------------- cars

// The cars of the cargos above: five-letter code, weight empty and loaded
// (tons), length, the purchase list's picture.
struct Car {
    std::uint32_t row;
    std::string_view code;
    std::uint8_t cargo;
    std::int16_t empty, loaded;
    std::uint16_t length;
    std::uint16_t picture;
};
constexpr std::array<Car, 12> CARS{{
    {10, "PASSC", CARGO_PASSENGERS, 14, 18, 40, 3},
    {11, "MAILC", CARGO_MAIL, 12, 16, 36, 4},
    {12, "TROOP", 2, 14, 20, 40, 3},
    {13, "GRAIN", CARGO_GRAIN, 10, 30, 32, 5},
    {14, "STOCK", 4, 10, 24, 32, 6},
    {15, "REEFR", 8, 14, 28, 34, 7},
    {16, "BOXCR", CARGO_GOODS, 12, 30, 34, 8},
    {17, "LOGCR", CARGO_LOGS, 8, 34, 34, 9},
    {18, "FLATC", CARGO_LUMBER, 8, 30, 34, 9},
    {19, "HOPPR", CARGO_COAL, 10, 40, 30, 5},
    {20, "OREHP", 16, 10, 44, 28, 5},
    {21, "TANKR", 19, 12, 36, 32, 7},
}};
constexpr std::uint8_t CAR_CLASS_CAR = sim::CarTypeRow::class_kind2;

void write_cars(ExeImageBuilder& exe) {
    using R = sim::CarTypeRow;
    for (const Car& c : CARS) {
        const std::uint32_t row = formats::car_row_va(c.row);
        exe.set_car_row(c.row, CAR_CLASS_CAR, -1, c.loaded);
        exe.set_i16(row + R::empty_value.at, c.empty);
        exe.set_u16(row + R::length.at, c.length).set_u16(row + R::side_picture.at, c.picture);
        exe.set_u16(row + R::first_year.at, 1800).set_u16(row + R::last_year.at, 2100);
        exe.set_u8(row + R::cargo.at, c.cargo);
    }
}

// ---------------------------------------------------------- building types

std::uint32_t building_row(std::uint32_t type) {
    return formats::BUILDING_TABLE_VA + formats::BUILDING_ROW_LEN * type;
}

// A footprint cell by its tile offset from the building's placement tile
// (east and south positive): cell (c - dy, c - dx) covers that tile when the
// footprint's centre cell is (c, c).
void footprint_cell(ExeImageBuilder& exe, std::uint32_t type, std::int32_t centre, std::int32_t dx,
                    std::int32_t dy, std::uint16_t flags) {
    exe.set_u16(formats::footprint_cell_va(type, static_cast<std::uint32_t>(centre - dy),
                                           static_cast<std::uint32_t>(centre - dx)),
                flags);
}

constexpr std::uint16_t CELL_BUILT = 0x01, CELL_PLATFORM = 0x04, CELL_TRACK = 0x10,
                        CELL_SURVEY = 0x20;

// A station: its track tile runs across its direction d, the station house
// stands beside it on side d, and a larger station adds houses along the
// track and platforms on the lead-out tiles.
void write_station_type(ExeImageBuilder& exe, std::uint32_t size, std::uint32_t d) {
    const std::uint32_t type = station_type(size, d);
    const std::uint32_t row = building_row(type);
    exe.set_u8(row, 0).set_u8(row + 1, static_cast<std::uint8_t>(size));
    exe.set_u8(row + 2, static_cast<std::uint8_t>(d));
    exe.set_i32(row - 9, STATION_PRICES[size]);
    const std::int32_t sx = sim::DIR_DX[d], sy = sim::DIR_DY[d];
    const std::int32_t ax = sim::DIR_DX[(d + 2) & 7], ay = sim::DIR_DY[(d + 2) & 7];
    auto cell = [&](std::int32_t dx, std::int32_t dy, std::uint16_t flags) {
        footprint_cell(exe, type, 2, dx, dy, flags);
    };
    cell(0, 0, CELL_TRACK);
    cell(sx, sy, CELL_BUILT | CELL_SURVEY);
    if (size >= 1) {
        cell(sx + ax, sy + ay, CELL_BUILT);
        cell(ax, ay, CELL_PLATFORM);
    }
    if (size >= 2) {
        cell(sx - ax, sy - ay, CELL_BUILT);
        cell(-ax, -ay, CELL_PLATFORM);
    }
}

// A town building: one tile for a house, two by two for a town hall or a
// shop, placed at its north-west tile; its price is what buying it would
// cost.
void write_town_type(ExeImageBuilder& exe, std::uint32_t type, std::uint8_t kind, std::int32_t side,
                     std::int32_t price) {
    const std::uint32_t row = building_row(type);
    exe.set_u8(row, kind);
    exe.set_i32(row - 9, price);
    for (std::int32_t dy = 0; dy < side; ++dy)
        for (std::int32_t dx = 0; dx < side; ++dx)
            footprint_cell(exe, type, 0, -dx, -dy, CELL_BUILT);
}

// The industries of the example game's kinds: their building types.
struct IndustryType {
    std::uint32_t type;
    std::uint8_t kind;
    std::int32_t price;
};
constexpr std::array<IndustryType, 8> INDUSTRY_TYPES{{
    {24, 3, 180000},  // lumber mill
    {33, 1, 60000},   // grain farm
    {34, 1, 60000},
    {35, 1, 60000},
    {36, 1, 60000},
    {52, 4, 250000},  // coal mine
    {68, 2, 80000},   // logging camp
    {38, 5, 220000},  // textile mill
}};

void write_building_types(ExeImageBuilder& exe) {
    for (std::uint32_t size = 0; size < STATION_SIZES; ++size)
        for (std::uint32_t d = 0; d < 8; ++d)
            write_station_type(exe, size, d);
    for (std::uint32_t t = HOUSE_FIRST; t <= HOUSE_LAST; ++t)
        write_town_type(exe, t, KIND_HOUSE, 1, 8000 + 1000 * static_cast<std::int32_t>(t % 4));
    for (std::uint32_t t = TOWN_HALL_FIRST; t <= COMMERCE_LAST; ++t)
        write_town_type(exe, t, KIND_TOWN_BUILDING, 2, t <= TOWN_HALL_LAST ? 60000 : 40000);
    for (const IndustryType& i : INDUSTRY_TYPES)
        write_town_type(exe, i.type, i.kind, 2, i.price);
}

// ------------------------------------------------------------ industry kinds

// One output slot of an industry kind in the executable's row layout.
struct Slot {
    std::uint8_t output = formats::NO_CARGO;
    float rate = 0;
    bool fixed = true;
    std::uint8_t input = formats::NO_CARGO;
    std::uint8_t units = 0;
    float amount = 0, demand = 0;
    std::int16_t first_year = 1800, last_year = 2100;
};

void write_slot(ExeImageBuilder& exe, std::uint32_t row, std::uint32_t k, const Slot& s) {
    const std::uint32_t va = row + 32 * k;
    exe.set_i16(va, s.first_year).set_i16(va + 2, s.last_year);
    exe.set_u8(va + 4, s.fixed ? 1 : 0).set_u8(va + 5, s.output).set_f32(va + 6, s.rate);
    exe.set_u8(va + 10, s.input).set_u8(va + 11, s.units).set_f32(va + 12, s.amount);
    exe.set_f32(va + 17, s.demand);
    exe.set_u8(va + 21, formats::NO_CARGO);
}

struct Kind {
    std::uint8_t kind;
    std::array<Slot, 4> slots;
};

// Houses make passengers and mail (their rates are the map's economy
// setting's), the larger town buildings more of both, the example game's
// industries their raw goods and what the mills make of them.
const std::array<Kind, 7>& industry_kinds() {
    static const std::array<Kind, 7> kinds{{
        {KIND_HOUSE,
         {Slot{.output = CARGO_PASSENGERS, .rate = 0.6f}, Slot{},
          Slot{.output = CARGO_MAIL, .rate = 0.5f},
          Slot{.output = CARGO_PASSENGERS, .rate = 0.4f, .first_year = 1900}}},
        {KIND_TOWN_BUILDING,
         {Slot{.output = CARGO_PASSENGERS, .rate = 2.0f}, Slot{.output = CARGO_MAIL, .rate = 1.5f},
          Slot{}, Slot{}}},
        {1, {Slot{.output = CARGO_GRAIN, .rate = 4.0f}, Slot{}, Slot{}, Slot{}}},
        {2, {Slot{.output = CARGO_LOGS, .rate = 3.0f}, Slot{}, Slot{}, Slot{}}},
        {3,
         {Slot{.output = CARGO_LUMBER,
               .rate = 1.0f,
               .fixed = false,
               .input = CARGO_LOGS,
               .units = 1,
               .amount = 1.0f,
               .demand = 8.0f},
          Slot{}, Slot{}, Slot{}}},
        {4, {Slot{.output = CARGO_COAL, .rate = 5.0f}, Slot{}, Slot{}, Slot{}}},
        {5,
         {Slot{.output = 10,
               .rate = 1.0f,
               .fixed = false,
               .input = 9,
               .units = 1,
               .amount = 1.0f,
               .demand = 6.0f},
          Slot{}, Slot{}, Slot{}}},
    }};
    return kinds;
}

void write_industry_kinds(ExeImageBuilder& exe) {
    for (std::uint32_t set = 0; set < formats::INDUSTRY_SET_COUNT; ++set) {
        for (std::uint32_t kind = 0; kind < formats::INDUSTRY_TYPE_COUNT; ++kind)
            for (std::uint32_t k = 0; k < formats::INDUSTRY_SLOT_COUNT; ++k)
                write_slot(exe, formats::industry_row_va(set, kind), k, Slot{.first_year = 0});
        for (const Kind& kind : industry_kinds())
            for (std::uint32_t k = 0; k < kind.slots.size(); ++k)
                write_slot(exe, formats::industry_row_va(set, kind.kind), k, kind.slots[k]);
    }
}

// Town growth: how much of a town's new building each kind makes, from
// which year, on which ground and relief, and what it adds to the place.
void write_growth_rows(ExeImageBuilder& exe) {
    struct Growth {
        std::uint8_t kind;
        std::int32_t weight_pct;
        std::uint16_t size_points;
    };
    for (const Growth g : {Growth{KIND_HOUSE, 70, 1}, Growth{KIND_TOWN_BUILDING, 30, 4}}) {
        const std::uint32_t row = formats::GROWTH_ROWS_VA + formats::GROWTH_ROW_LEN * g.kind;
        exe.set_u8(row + formats::GROWTH_ROW_TRADE_FLAG, 0);
        exe.set_i32(row + 2, g.weight_pct).set_u16(row + 10, g.size_points);
        exe.set_i32(row + 12, 1800);
        exe.set_u8(row + 16, 0).set_u8(row + 17, 12).set_u8(row + 18, 0).set_u8(row + 19, 2);
        for (std::uint32_t t = 0; t < formats::TERRAIN_TYPE_COUNT; ++t)
            exe.set_u8(row + 20 + t, t != formats::TERRAIN_WATER && (t < 9 || t > 11) ? 1 : 0);
    }
    // The industries may be bought by companies.
    for (const std::uint8_t kind : {1, 2, 3, 4, 5}) {
        const std::uint32_t row = formats::GROWTH_ROWS_VA + formats::GROWTH_ROW_LEN * kind;
        exe.set_u8(row + formats::GROWTH_ROW_TRADE_FLAG, 1).set_i32(row + 12, 1800);
    }
}

// --------------------------------------------------------- station improvements

void write_improvements(ExeImageBuilder& exe) {
    for (const ClassicImprovement& i : CLASSIC_IMPROVEMENTS) {
        const std::uint32_t va = sim::improvement_row_va(i.index);
        exe.set_i32(va + sim::IMPROVEMENT_PRICE, i.price);
        exe.set_i32(va + sim::IMPROVEMENT_FIRST_YEAR, i.first_year);
        exe.set_i32(va + sim::IMPROVEMENT_LAST_YEAR, i.last_year);
        exe.set_i32(va + sim::IMPROVEMENT_AI_FLAG, 1);
        exe.set_u32(va + sim::IMPROVEMENT_EXCLUSION, i.exclusion);
    }
}

// ------------------------------------------------------------ train motion

// The car positions on a piece, in 64ths of a tile: where a car entering
// from direction d starts on each of the three lanes (the middle of single
// track, then the two lanes of double), and its step per unit of distance.
void write_piece_geometry(ExeImageBuilder& exe) {
    constexpr std::array<std::int32_t, 8> EDGE_X{32, 63, 63, 63, 32, 0, 0, 0};
    constexpr std::array<std::int32_t, 8> EDGE_Y{0, 0, 32, 63, 63, 63, 32, 0};
    constexpr double DIAGONAL = std::numbers::sqrt2 / 2;
    constexpr std::int32_t LANE = 8;
    for (std::uint32_t d = 0; d < 8; ++d) {
        const double dx = -sim::DIR_DX[d], dy = -sim::DIR_DY[d];
        const double len = (d & 1) ? std::numbers::sqrt2 : 1.0;
        exe.set_f32(at(TC::step_x[d].at), static_cast<float>(dx / len));
        exe.set_f32(at(TC::step_y[d].at), static_cast<float>(dy / len));
        // The lanes lie across the way of travel.
        const std::int32_t ox = -sim::DIR_DY[d], oy = sim::DIR_DX[d];
        const std::int32_t lane = (d & 1) ? static_cast<std::int32_t>(LANE * DIAGONAL) : LANE;
        for (std::uint32_t v = 0; v < 3; ++v) {
            const std::int32_t side = v == 0 ? 0 : v == 1 ? 1 : -1;
            const std::int32_t x = std::clamp(EDGE_X[d] + side * lane * ox, 0, 63);
            const std::int32_t y = std::clamp(EDGE_Y[d] + side * lane * oy, 0, 63);
            exe.set_i32(at(TC::start_x[3 * d + v].at), x);
            exe.set_i32(at(TC::start_y[3 * d + v].at), y);
        }
        // Trains keep to the lane on their own side.
        exe.set_u8(at(TC::lane_variant[d].at), static_cast<std::uint8_t>(d < 4 ? 1 : 2));
        // A bend to the right has its short lane on variants 2, to the left
        // on variant 1.
        for (std::uint32_t turn : {3u, 5u}) {
            const std::uint32_t out = (d + turn) & 7;
            exe.set_i32(at(TC::lane_side[(32 * d + 4 * out) & 0xFF].at), turn == 3 ? 1 : 0);
        }
    }
    // The bends' sideways offsets along their length: from the middle of an
    // edge to the far corner, tangent to the way in.
    auto curve = [&](formats::ByteRun<TC> run, std::int32_t from) {
        const std::size_t n = run.len;
        for (std::size_t b = 0; b < n; ++b) {
            const double t = static_cast<double>(b) / static_cast<double>(n - 1);
            exe.set_u8(at(run.at + b),
                       static_cast<std::uint8_t>(std::lround(from + (63 - from) * t * t)));
        }
    };
    curve(TC::curve_plain, 32);
    curve(TC::curve_short, 32 + LANE);
    curve(TC::curve_long, 32 - LANE);
}

// Reliability: the chance factor of an incident by the engine row's index,
// the least reliable first. A roll comes every ten tiles or so: a new engine
// of middling reliability breaks down about once in five years of running.
std::array<float, 11> reliability_factors() {
    std::array<float, 11> v{};
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = 0.0001f - 0.000008f * static_cast<float>(i);
    return v;
}
constexpr std::uint32_t RELIABILITY_VA = 0x55C52C;

void write_train_constants(ExeImageBuilder& exe) {
    // A train at one mile an hour runs 1/100 of a 64th of a tile a minute:
    // at 35 miles an hour some eight tiles a day.
    exe.set_f64(at(TC::distance_per_speed_minute.at), 0.01);
    exe.set_f32(at(TC::throttle_scale.at), 0.01f);
    // Shared constants of the classic code: a half (rounding, the halved
    // dwell of a station's engine shop, a worn engine's speed, the least
    // trip time), one (a house's town weight, the worn condition), two (a
    // town building's weight, the trip time still to be divided).
    exe.set_f64(at(TC::wear_maintenance.at), 0.5);
    exe.set_f64(at(TC::condition_threshold.at), 1.0);
    exe.set_f64(at(TC::trip_time_marker.at), 2.0);
    exe.set_f64(at(TC::dwell_multiplier_floor.at), 0.5);
    exe.set_f32(at(TC::dwell_multiplier_low.at), 1.0f);
    exe.set_f64(at(TC::dwell_factor_bit4.at), 0.75);
    exe.set_f64(at(TC::spread_scale.at), 0.75);
    exe.set_f64(at(TC::track_kind1_speed.at), 0.8);
    exe.set_f64(at(TC::wear_sand.at), 0.3);
    exe.set_f64(at(TC::wear_water.at), 0.4);
    exe.set_f64(at(TC::drift_scale.at), 0.0001);
    exe.set_f64(at(TC::disturbed_interval_a.at), 1.0);
    exe.set_f64(at(TC::disturbed_interval_b.at), 2000.0);
    exe.set_f64(at(TC::rise_factor.at), 1.5);
    exe.set_f64(at(TC::disturbed_factor.at), 2.0);
    exe.set_f32(at(TC::anim_time_per_minute.at), 1.0f / 60.0f);
    exe.set_f32(at(TC::track_priority_threshold.at), 95.0f);
    exe.set_f32(at(TC::trip_time_factor.at), 1.0f / 1440.0f);
    exe.set_f32(at(TC::delivered_unit.at), 1.0f);
    exe.set_f64(at(TC::station_bonus_a.at), 0.1);
    exe.set_f64(at(TC::station_bonus_b.at), 0.2);
    exe.set_f64(at(TC::station_bonus_c.at), 0.3);
    // Goodwill an incident costs, shared out by the company's train count.
    exe.set_f64(at(TC::goodwill_loss_minor.at), 150.0);
    exe.set_f64(at(TC::goodwill_loss_crash.at), 600.0);
    exe.set_f64(at(TC::goodwill_train_exponent.at), 0.5);
    exe.set_f64(at(TC::goodwill_power_offset.at), 1.0);
    // The ranks of the track kinds: plain, slow, fast, special.
    constexpr std::array<std::int32_t, 4> ranks{0, 2, 1, 3};
    for (std::size_t k = 0; k < ranks.size(); ++k)
        exe.set_i32(at(TC::track_kind_rank[k].at), ranks[k]);
    set_f32s(exe, RELIABILITY_VA, reliability_factors());
    write_piece_geometry(exe);
}

// Station supply and demand: the input an industry needs before it asks for
// more, and the demand level's scale and its young-station terms.
// (The input threshold at 184 is the percent factor below.)
void write_supply_constants(ExeImageBuilder& exe) {
    exe.set_f32(at(9652), 3.0f);
    exe.set_f64(at(10072), 0.2);
    exe.set_f64(at(10088), 1.0);
}

// ------------------------------------------------------- managers and personas

// The managers a company may hire: a yearly salary and up to four cost
// categories with the percent they change (negative is cheaper).
void write_managers(ExeImageBuilder& exe) {
    constexpr std::array<std::uint8_t, 8> categories{9, 8, 21, 26, 41, 46, 12, 30};
    for (std::uint32_t m = 0; m < static_cast<std::uint32_t>(sim::MANAGER_COUNT); ++m) {
        const std::uint32_t va = sim::MANAGER_TABLE_VA + sim::MANAGER_ROW_LEN * m;
        exe.set_i32(va, 12000 + 2000 * static_cast<std::int32_t>(m % 20));
        for (std::uint32_t k = 0; k < 2; ++k) {
            exe.set_u8(va + 4 + 2 * k, categories[(m + 3 * k) % categories.size()]);
            exe.set_u8(va + 5 + 2 * k,
                       static_cast<std::uint8_t>(-static_cast<std::int8_t>(5 + (m + k) % 4 * 5)));
        }
    }
}

// The personas of players: a byte, seven ratings (aggressiveness, margin,
// short selling, outside investment, bonds, expansion, industry) and the
// numbers of their name and biography texts.
constexpr std::uint16_t PERSONA_NAME_FIRST = 1539;

void write_personas(ExeImageBuilder& exe) {
    for (std::uint32_t p = 0; p <= formats::PERSONA_LAST; ++p) {
        const std::uint32_t row = formats::PERSONA_ROW_VA + formats::PERSONA_ROW_LEN * p;
        exe.set_u8(row, static_cast<std::uint8_t>(p % 3));
        for (std::uint32_t k = 0; k < 7; ++k)
            exe.set_i32(row + 2 + 4 * k, static_cast<std::int32_t>(40 + (p * 37 + k * 53) % 120));
        exe.set_u16(row + formats::PERSONA_NAME_TEXT,
                    static_cast<std::uint16_t>(PERSONA_NAME_FIRST + 2 * p));
        exe.set_u16(row + formats::PERSONA_DESCRIPTION_TEXT,
                    static_cast<std::uint16_t>(PERSONA_NAME_FIRST + 1 + 2 * p));
    }
}

// A hundredth: the managers' percent factor, the town growth value's scale
// and the least input amount an industry counts.
void write_percent_factor(ExeImageBuilder& exe) {
    exe.set_f64(formats::MANAGER_PERCENT_VA, 0.01);
}

// A new game's persons found their first company after a spread of days
// that their persona's expansion rating shortens.
constexpr std::uint32_t PERSON_TIMER_A_VA = 0x535390, PERSON_TIMER_B_VA = 0x5375D8;

void write_person_timers(ExeImageBuilder& exe) {
    exe.set_f64(PERSON_TIMER_A_VA, 1.0);
    exe.set_f64(PERSON_TIMER_B_VA, 1440.0);
}

}  // namespace

const std::array<ClassicImprovement, 14> CLASSIC_IMPROVEMENTS{{
    {0, 25000, 1800, 2100, 0x7, "Small Station", "A depot with a single platform."},
    {1, 50000, 1800, 2100, 0x6, "Medium Station",
     "A station with a second platform and a wider reach."},
    {2, 100000, 1800, 2100, 0x4, "Large Station", "A terminal whose reach covers a whole town."},
    {3, 60000, 1830, 2100, 0, "Engine Shop", "Engines are looked after while they wait."},
    {4, 30000, 1830, 1900, 0, "Telegraph Office",
     "Trains are dispatched by wire and wait less at the station."},
    {5, 25000, 1830, 1900, 0, "Lunch Counter", "Passengers eat while the train waits."},
    {6, 45000, 1830, 2100, 0, "Restaurant", "Travellers dine at the station."},
    {7, 40000, 1830, 1900, 0, "Saloon", "Travellers stay a little longer in town."},
    {8, 35000, 1830, 1900, 0, "Post Office", "The mail leaves from the platform."},
    {9, 50000, 1830, 1900, 0, "Customs House", "Freight crosses the border with less delay."},
    {10, 20000, 1830, 1900, 0, "Sand Tower", "Engines take on sand for the grades ahead."},
    {11, 15000, 1830, 1900, 0, "Water Tower", "Engines take on water without a detour."},
    {15, 30000, 1830, 2100, 0, "Livestock Pens", "Animals wait in the shade for their train."},
    {16, 60000, 1830, 1900, 0, "Small Hotel", "A night's rest beside the tracks."},
}};

std::string_view classic_car_code(std::uint32_t k) {
    for (const Car& c : CARS)
        if (c.row == k) return c.code;
    return {};
}

std::uint32_t classic_car_row(std::uint8_t cargo) {
    for (const Car& c : CARS)
        if (c.cargo == cargo) return c.row;
    return 0;
}

std::uint32_t classic_industry_building(std::uint8_t kind) {
    for (const IndustryType& i : INDUSTRY_TYPES)
        if (i.kind == kind) return i.type;
    return HOUSE_FIRST;
}

void write_classic_tables(ExeImageBuilder& exe) {
    write_track_shapes(exe);
    write_construction(exe);
    write_economy(exe);
    write_cargos(exe);
    write_cars(exe);
    write_building_types(exe);
    write_industry_kinds(exe);
    write_growth_rows(exe);
    write_improvements(exe);
    write_train_constants(exe);
    write_supply_constants(exe);
    write_managers(exe);
    write_personas(exe);
    write_percent_factor(exe);
    write_person_timers(exe);
}

}  // namespace kelbo::support
