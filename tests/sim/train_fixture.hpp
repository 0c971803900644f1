#pragma once
// A small Sim for the tests of the train operations: a 4 x 4 map with the
// classic record sizes of the pools the trains reach, static tables whose
// car rows and data-image constants a test sets before `finish`, and a
// train maker that chains its cars behind a head car standing at (1, 1).

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/map/map.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/mem.hpp"
#include "support/data_image_builder.hpp"
#include "tile_fixture.hpp"

namespace kelbo::sim::testing {

struct TrainFixture {
    Sim sim;
    World world;
    test::DataImageBuilder image;
    std::shared_ptr<formats::ExeTables> tables = std::make_shared<formats::ExeTables>();

    TrainFixture() {
        sim.map = tile_map(4, 4);
        auto& m = sim.map;
        m.pool(CarRecord::pool).record_size = CarRecord::size;
        m.pool(TrainRecord::pool).record_size = TrainRecord::size;
        m.pool(CompanyRecord::pool).record_size = CompanyRecord::size;
        m.pool(PersonRecord::pool).record_size = PersonRecord::size;
        m.pool(StationRecord::pool).record_size = StationRecord::size;
        m.pool(LotRecord::pool).record_size = LotRecord::size;
        m.state.assign(formats::StateBlock::size, 0);
        m.header.assign(formats::HeaderBlock::size, 0);
        tables->cargo_types.resize(formats::CARGO_COUNT);
        tables->car_types.resize(CarRecord::car_type_count);
    }

    // A car type: its cargo (127 none), car class and the weights.
    void car_type(std::uint8_t type, std::uint8_t cargo, std::uint8_t car_class = 3,
                  std::int16_t empty = 10, std::int16_t loaded = 30) {
        image.set_u8(formats::car_row_va(type) + formats::CAR_KIND, car_class);
        image.set_u8(formats::car_row_va(type) + 48, cargo);
        tables->car_types[type] = {
            .empty_value = empty, .loaded_value = loaded, .kind = car_class, .cargo = cargo};
    }
    void set_f64(std::uint32_t offset, double v) {
        std::uint8_t b[8];
        std::memcpy(b, &v, 8);
        image.set_bytes(formats::DATA_IMAGE_BASE + offset, formats::ByteView(b, 8));
    }
    void set_f32(std::uint32_t offset, float v) {
        image.set_f32(formats::DATA_IMAGE_BASE + offset, v);
    }
    // Installs the tables; call after the rows and constants are set.
    void finish() {
        tables->data_image = image.image();
        sim.tables = tables;
    }

    std::int32_t add(PoolKind kind) {
        const auto size = kind_pool(sim.map, kind).record_size;
        return static_cast<std::int32_t>(*pool_alloc(sim.map, kind, formats::Bytes(size, 0)));
    }
    // A company whose chairman is a new person, human or not.
    std::int32_t company(bool human) {
        const std::int32_t c = add(PoolKind::Company);
        const std::int32_t p = add(PoolKind::Person);
        find_record_mut<PersonRecord>(sim.map, p)->set(PersonRecord::human, human ? 1 : 0);
        find_record_mut<PersonRecord>(sim.map, p)->set(PersonRecord::chaired_company, c);
        find_record_mut<CompanyRecord>(sim.map, c)->set(CompanyRecord::chairman, p);
        return c;
    }
    // An active train of the company with cars of the given types in chain
    // order, the first its head car, standing on the map at (1, 1).
    std::int32_t train(std::int32_t company, const std::vector<std::uint8_t>& types) {
        const std::int32_t t = add(PoolKind::Train);
        auto tr = find_record_mut<TrainRecord>(sim.map, t);
        tr->set(TrainRecord::company, company);
        tr->set(TrainRecord::active, 1);
        std::int32_t prev = 0;
        for (const std::uint8_t type : types) {
            const std::int32_t c = add(PoolKind::Car);
            auto car = find_record_mut<CarRecord>(sim.map, c);
            car->set(CarRecord::car_id, static_cast<std::int16_t>(c));
            car->set(CarRecord::car_type, type);
            car->set(CarRecord::train, static_cast<std::int16_t>(t));
            car->set(CarRecord::tile_x, 1);
            car->set(CarRecord::tile_y, 1);
            if (prev == 0) {
                car->set(CarRecord::marks_tile, 1);
                find_record_mut<TrainRecord>(sim.map, t)->set(TrainRecord::head_car, c);
            } else {
                find_record_mut<CarRecord>(sim.map, prev)
                    ->set(CarRecord::next_car, static_cast<std::int16_t>(c));
                find_record_mut<CarRecord>(sim.map, c)
                    ->set(CarRecord::prev_car, static_cast<std::int16_t>(prev));
            }
            find_record_mut<TrainRecord>(sim.map, t)->set(TrainRecord::tail_car, c);
            prev = c;
        }
        return t;
    }
    std::vector<std::int32_t> cars(std::int32_t train) {
        std::vector<std::int32_t> out;
        for (std::int32_t c = find_record<TrainRecord>(sim.map, train)->get(TrainRecord::head_car);
             c > 0; c = find_record<CarRecord>(sim.map, c)->get(CarRecord::next_car))
            out.push_back(c);
        return out;
    }
    TrainStepView open(std::int32_t clock) { return TrainStepView::open(sim, world, clock); }
};

}  // namespace kelbo::sim::testing
