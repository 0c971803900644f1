#pragma once
// Notice records built as the simulation writes them, and a running game
// with the records they name: a company with its chairman, a town, a
// station and a train whose head car stands on a tile.

#include <string>
#include <string_view>
#include <utility>

#include "dispatch/input_fixture.hpp"
#include "formats/bytes.hpp"
#include "formats/exe/data_image.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/world/notice_layout.hpp"

namespace kelbo::game {

inline sim::Notice notice_record(std::uint8_t kind) {
    sim::Notice n;
    n.bytes[0] = kind;
    return n;
}

template <typename Layout, typename T>
void put(sim::Notice& n, formats::Field<Layout, T> field, std::type_identity_t<T> value) {
    formats::RecordFaults faults;
    formats::RecordSpan<Layout>(n.bytes, faults).set(field, value);
}

template <typename Layout>
void put_text(sim::Notice& n, formats::ByteRun<Layout> run, std::string_view text) {
    sim::notice_put_text(n, run, text);
}

template <typename Layout>
std::int32_t add_record(sim::Sim& s) {
    return static_cast<std::int32_t>(*sim::pool_alloc(s.map, Layout::pool, formats::Bytes{}));
}

template <typename Layout>
void put_name(sim::Sim& s, std::int32_t id, formats::ByteRun<Layout> run, std::string_view name) {
    auto r = *sim::find_record_mut<Layout>(s.map, id);
    auto bytes = r.run_mut(run);
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    std::copy_n(name.begin(), std::min(name.size(), bytes.size() - 1), bytes.begin());
}

// The ids of the records the notices of the tests name.
struct NoticeWorld {
    std::int32_t person = 0;
    std::int32_t company = 0;
    std::int32_t place = 0;
    std::int32_t station = 0;
    std::int32_t train = 0;
    std::int32_t second_train = 0;
};

// Marks an industry type tradable in the game's data image, keeping the
// installation's other tables (the building prices) as they are.
inline void allow_trade_of_type(App& app, std::uint32_t industry_type) {
    const formats::ByteView image = app.data_tables->data_image.bytes();
    formats::Bytes bytes(image.begin(), image.end());
    bytes[0x535C39 + 39 * industry_type - formats::DATA_IMAGE_BASE] = 1;
    app.data_tables->data_image = *formats::DataImage::from_bytes(std::move(bytes));
}

// In the running game: "Ann Lee" (human) chairs "Oak Line"; the town
// "Oakton" at (2, 3); the station "Oak Junction" at (5, 6); two trains of
// the company, the second's head car at (3, 4).
inline NoticeWorld add_notice_world(App& app) {
    sim::Sim& s = *app.game()->world.sim;
    NoticeWorld w;
    w.person = add_record<sim::PersonRecord>(s);
    put_name(s, w.person, sim::PersonRecord::name, "Ann Lee");
    w.company = add_record<sim::CompanyRecord>(s);
    put_name(s, w.company, sim::CompanyRecord::name, "Oak Line");
    {
        auto p = *sim::find_record_mut<sim::PersonRecord>(s.map, w.person);
        p.set(sim::PersonRecord::human, 1);
        p.set(sim::PersonRecord::exists, 1);
        p.set(sim::PersonRecord::chaired_company, w.company);
        auto c = *sim::find_record_mut<sim::CompanyRecord>(s.map, w.company);
        c.set(sim::CompanyRecord::chairman, w.person);
        c.set(sim::CompanyRecord::active, 1);
        c.set(sim::CompanyRecord::balance[sim::CompanyRecord::cash_account], 1234567.0);
    }
    w.place = add_record<sim::PlaceRecord>(s);
    put_name(s, w.place, sim::PlaceRecord::name, "Oakton");
    sim::find_record_mut<sim::PlaceRecord>(s.map, w.place)->set(sim::PlaceRecord::x, 2);
    sim::find_record_mut<sim::PlaceRecord>(s.map, w.place)->set(sim::PlaceRecord::y, 3);
    w.station = add_record<sim::StationRecord>(s);
    put_name(s, w.station, sim::StationRecord::name, "Oak Junction");
    sim::find_record_mut<sim::StationRecord>(s.map, w.station)
        ->set(sim::StationRecord::station_x, 5);
    sim::find_record_mut<sim::StationRecord>(s.map, w.station)
        ->set(sim::StationRecord::station_y, 6);
    w.train = add_record<sim::TrainRecord>(s);
    w.second_train = add_record<sim::TrainRecord>(s);
    const std::int32_t car = add_record<sim::CarRecord>(s);
    sim::find_record_mut<sim::CarRecord>(s.map, car)->set(sim::CarRecord::tile_x, 3);
    sim::find_record_mut<sim::CarRecord>(s.map, car)->set(sim::CarRecord::tile_y, 4);
    for (const std::int32_t t : {w.train, w.second_train})
        sim::find_record_mut<sim::TrainRecord>(s.map, t)->set(sim::TrainRecord::company, w.company);
    sim::find_record_mut<sim::TrainRecord>(s.map, w.second_train)
        ->set(sim::TrainRecord::head_car, car);
    return w;
}

}  // namespace kelbo::game
