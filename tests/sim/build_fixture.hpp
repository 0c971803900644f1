#pragma once
// A World over a small land map for the construction tests: the pools with
// the construction records' sizes, a data image whose track tables know
// every shape and whose cost factors are 1, and helpers for companies,
// persons, stations, places and track pieces.

#include <cstdint>
#include <memory>

#include "formats/exe/data_image.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/exe/image_addresses.hpp"
#include "formats/exe/industry_row.hpp"
#include "formats/map/map.hpp"
#include "sim/build/context.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/claim_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/world/world.hpp"
#include "support/data_image_builder.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim::testing {

// Every terrain and economy factor 1.0; bridge prices 1000 * (index + 1).
inline test::DataImageBuilder build_data() {
    test::DataImageBuilder d;
    for (std::uint32_t k = 0; k < 19; ++k)
        d.set_f32(formats::TERRAIN_FACTORS_VA + formats::TERRAIN_FACTORS_STRIDE * k, 1.0f);
    for (std::uint32_t k = 0; k < 5; ++k)
        d.set_f32(formats::COST_FACTORS_VA + 4 * k, 1.0f);
    for (std::uint32_t k = 0; k < 12; ++k)
        d.set_i32(formats::TRACK_PIECE_COSTS_VA + 4 * k, 1000 * (k + 1));
    return d;
}

// An engine that runs: top speed 40, power 1000, two days to full speed,
// with car type 1 as its own car (no cargo) and car type 2 the passenger car
// of 1800..1900; full throttle is 100 and a speed of 1.0 runs 0.01 of a
// route slot a minute.
inline void set_running_engine(test::DataImageBuilder& d, std::uint32_t engine) {
    const std::uint32_t e = formats::engine_row_va(engine);
    d.set_i32(e + 12, 20000).set_i32(e + 20, 40).set_i32(e + 24, 1000).set_i32(e + 28, 2);
    d.set_u8(e + 44, 1);
    d.set_u8(formats::car_row_va(1) + CarTypeRow::engine_type.at,
             static_cast<std::uint8_t>(engine));
    d.set_u8(formats::car_row_va(1) + CarTypeRow::cargo.at, formats::NO_CARGO);
    d.set_u16(formats::car_row_va(2) + CarTypeRow::first_year.at, 1800);
    d.set_u16(formats::car_row_va(2) + CarTypeRow::last_year.at, 1900);
    d.set_f32(formats::DATA_IMAGE_BASE + TrainConstants::throttle_scale.at, 0.01f);
    const std::uint32_t dps =
        formats::DATA_IMAGE_BASE + TrainConstants::distance_per_speed_minute.at;
    d.set_u32(dps, 0x47AE147B).set_u32(dps + 4, 0x3F847AE1);
}

inline formats::Map build_map(std::uint32_t w, std::uint32_t h) {
    formats::Map m = tile_map(w, h);
    m.version = formats::MAP_VERSION_2348;
    m.layout.version = formats::MAP_VERSION_2348;
    m.header.resize(formats::HeaderBlock::size);
    m.state.resize(formats::StateBlock::size);
    m.trailer.resize(formats::TRAILER_LEN);
    m.pool(formats::MapPool::TrackPieces).record_size = TrackRecord::size;
    m.pool(formats::MapPool::Companies).record_size = CompanyRecord::size;
    m.pool(formats::MapPool::Persons).record_size = PersonRecord::size;
    m.pool(formats::MapPool::Stations).record_size = StationRecord::size;
    m.pool(formats::MapPool::Objects).record_size = IndustryRecord::size;
    m.pool(formats::MapPool::Trains).record_size = TrainRecord::size;
    m.pool(formats::MapPool::Places).record_size = PlaceRecord::size;
    m.pool(formats::MapPool::Territories).record_size = TerritoryRecord::size;
    m.pool(formats::MapPool::Pool70).record_size = CarRecord::size;
    m.pool(formats::MapPool::Pool58).record_size = LinkRecord::size;
    m.pool(formats::MapPool::Pool80).record_size = TrackClaimRecord::size;
    return m;
}

struct BuildWorld {
    World world;

    explicit BuildWorld(std::uint32_t w = 16, std::uint32_t h = 12,
                        const test::DataImageBuilder& data = build_data()) {
        auto tables = std::make_shared<formats::ExeTables>();
        tables->data_image = data.image();
        world = World::build(build_map(w, h), tables, 1, 2);
    }
    Sim& sim() { return *world.sim; }
    formats::Map& map() { return world.sim->map; }

    template <typename Layout>
    std::int32_t add() {
        return static_cast<std::int32_t>(
            *pool_alloc(map(), Layout::pool, formats::Bytes(Layout::size, 0)));
    }
    template <typename Layout>
    RecordSpan<Layout> rec(std::int32_t id) {
        return *find_record_mut<Layout>(map(), id);
    }
    // A company with the cash and all track rights; its chairman is human
    // when `human`.
    std::int32_t add_company(double cash, bool human = false) {
        const std::int32_t id = add<CompanyRecord>();
        auto c = rec<CompanyRecord>(id);
        c.set(CompanyRecord::company_id, id);
        c.set(CompanyRecord::balance[0], cash);
        c.set(CompanyRecord::all_track_rights, 1);
        c.set(CompanyRecord::all_train_rights, 1);
        for (std::size_t t = 0; t < CompanyRecord::territory_blocks; ++t)
            c.set(CompanyRecord::territory_rights[t], 0x0F);
        if (human) {
            const std::int32_t p = add<PersonRecord>();
            rec<PersonRecord>(p).set(PersonRecord::human, 1);
            rec<CompanyRecord>(id).set(CompanyRecord::chairman, p);
        }
        return id;
    }
    // A piece on the tile with the directions, owner and flags.
    std::int32_t lay(std::int32_t x, std::int32_t y, std::uint8_t dirs, std::uint8_t owner = 0,
                     std::uint8_t flags = 0) {
        const std::int32_t id = add<TrackRecord>();
        auto p = rec<TrackRecord>(id);
        p.set(TrackRecord::dirs, dirs);
        p.set(TrackRecord::owner, owner);
        p.set(TrackRecord::track_flags, flags);
        formats::Tile& t = tile_at(map(), x, y);
        t.bytes[7] = static_cast<std::uint8_t>(id);
        t.bytes[8] = static_cast<std::uint8_t>(id >> 8);
        t.bytes[2] |= 0x20;
        return id;
    }
    // A station at the tile whose building belongs to the place.
    std::int32_t add_station(std::int32_t x, std::int32_t y, std::int32_t owner = 0,
                             std::uint16_t place = 0) {
        const std::int32_t b = add<IndustryRecord>();
        rec<IndustryRecord>(b).set(IndustryRecord::place, place);
        const std::int32_t s = add<StationRecord>();
        auto r = rec<StationRecord>(s);
        r.set(StationRecord::station_x, x);
        r.set(StationRecord::station_y, y);
        r.set(StationRecord::owner, owner);
        r.set(StationRecord::building, b);
        return s;
    }
    std::int32_t add_place(std::int16_t x, std::int16_t y, std::uint8_t kind,
                           std::int32_t bonus = 0) {
        const std::int32_t id = add<PlaceRecord>();
        auto p = rec<PlaceRecord>(id);
        p.set(PlaceRecord::id, static_cast<std::uint16_t>(id));
        p.set(PlaceRecord::x, static_cast<std::uint16_t>(x));
        p.set(PlaceRecord::y, static_cast<std::uint16_t>(y));
        p.set(PlaceRecord::kind, kind);
        p.set(PlaceRecord::connection_bonus, bonus);
        return id;
    }
};

// A view and a context over the World's Sim for one test operation.
struct OpenContext {
    BuildWorld& w;
    TrainStepView view;
    OpContext ctx;
    explicit OpenContext(BuildWorld& bw)
        : w(bw),
          view(TrainStepView::open(bw.sim(), bw.world, bw.world.clock)),
          ctx(OpContext::open(view)) {}
    ~OpenContext() { view.close(w.sim()); }
};

}  // namespace kelbo::sim::testing
