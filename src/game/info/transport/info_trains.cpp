/*
 * Builds the table of all trains and the page of one train. A train's data comes from three
 * places: its own record, the chain of car records that train_car_records gathers, and the stop
 * bytes in the map's extras for that train. The table condenses these into one row, while the page
 * sets facts and consist on the left and the route on the right. When full_layout says no, the
 * record's facts show "-", but the page still lists cars and stops. Profit is shown as "-"
 * throughout.
 */
#include "game/info/transport/info_trains.hpp"

#include <algorithm>

#include "game/buildtools/train_stops.hpp"
#include "game/info/classic_names.hpp"
#include "game/info/company/info_finance.hpp"
#include "game/info/record_names.hpp"
#include "game/info/transport/train_facts.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"

namespace kelbo::game {
namespace {

using TT = sim::TrainRecord;
using TC = sim::CarRecord;
using TS = sim::TrainStop;

constexpr unsigned TRAIN_WAIT_SHIFT = 6;
// The car-type kinds and cargo codes the Vehicle cell names.
constexpr std::uint8_t CAR_KIND_ENGINE = 0;
constexpr std::uint8_t CAR_KIND_TENDER = 1;
constexpr std::uint8_t CAR_CARGO_RESTAURANT = 44;
constexpr std::uint8_t CAR_CARGO_CABOOSE = 45;
constexpr std::uint8_t CAR_CARGO_NONE = 127;

// The stop bytes lie in the extras' `cars` member, and the callers pass the record's `cars` field
// as the number of stops. A train without extras has no stops.
std::vector<TrainStopEntry> stops_of(const formats::Map& map, std::uint32_t train,
                                     std::uint8_t count) {
    const formats::TrainExtras* extras = train_extras_of(map, train);
    return extras ? train_stop_list(extras->cars, count) : std::vector<TrainStopEntry>{};
}

// Whole calendar years, held at 0 when the service year lies after the current one: 1925 in the
// year 1930 gives 5.
std::int32_t train_age(const InfoCtx& ctx, const formats::RecordView<TT>& t) {
    return std::max(0, std::int32_t{ctx.year} - std::int32_t{t.get_or_zero(TT::service_year)});
}

// A negative company becomes 0 before the cast, which would otherwise turn it into a huge id.
std::uint32_t owner_of(const formats::RecordView<TT>& t) {
    return static_cast<std::uint32_t>(std::max(0, t.get_or_zero(TT::company)));
}

// Wait bits 01 a half load, 10 a full load; 00 and 11 no wait, as the
// simulation's stop work takes a stored 3.
std::string wait_text(const Lang& lang, std::uint8_t mode) {
    // The mode is one byte, so the shift leaves just its top two bits: 0x80 gives 2, a full load,
    // and 0x45 gives 1, a half load.
    switch (mode >> TRAIN_WAIT_SHIFT) {
        case 1:
            return tr(lang, "half full");
        case 2:
            return tr(lang, "full");
        default:
            return tr(lang, "no wait");
    }
}

// The tests run from the general to the particular: a type outside the table gets its bare number,
// then the kind settles engines and tenders, and only the remaining cars are named by cargo.
std::string vehicle_text(const InfoCtx& ctx, std::uint8_t type) {
    if (type >= ctx.data.car_types.size())
        return tr_fmt(ctx.lang, "Vehicle %1", {std::to_string(type)});
    const formats::CarTypeEntry& row = ctx.data.car_types[type];
    // Engines are named through the row's engine index, which is a different number from the car
    // type used to find the row.
    if (row.kind == CAR_KIND_ENGINE)
        return engine_name(ctx.data, ctx.lang, static_cast<std::uint8_t>(row.engine_index));
    if (row.kind == CAR_KIND_TENDER) return tr(ctx.lang, "Tender");
    // These codes get texts of their own and must be caught before the default, which treats the
    // code as a cargo and names the car after it.
    switch (row.cargo) {
        case CAR_CARGO_RESTAURANT:
            return tr(ctx.lang, "Restaurant car");
        case CAR_CARGO_CABOOSE:
            return tr(ctx.lang, "Caboose");
        case CAR_CARGO_NONE:
            return tr(ctx.lang, "Car");
        default:
            return tr_fmt(ctx.lang, "%1 car", {cargo_name(ctx.lang, row.cargo)});
    }
}

std::string car_cargo_text(const InfoCtx& ctx, const formats::RecordView<TC>& car) {
    const std::int32_t lot = car.get_or_zero(TC::lot);
    // Lot 0 means an empty car. A lot number without a record still shows the car as loaded, only
    // without naming the cargo.
    if (lot == 0) return tr(ctx.lang, "empty");
    const auto l = sim::find_record<sim::LotRecord>(ctx.sim.map, lot);
    if (!l) return tr(ctx.lang, "loaded");
    return cargo_name(ctx.lang, l->get_or_zero(sim::LotRecord::cargo));
}

// Cars appear in the order of the chain. The first column counts from 1, the row ids from 0.
InfoTable consist_table(const InfoCtx& ctx, std::span<const formats::ByteView> cars) {
    const std::string vehicle = tr(ctx.lang, "Vehicle"), cargo = tr(ctx.lang, "Cargo");
    const InfoColumnSpec specs[] = {{"#", 0.5f, true}, {vehicle, 3.0f}, {cargo, 2.0f}};
    InfoTable t{tr(ctx.lang, "Consist"), info_columns(specs), {}, {}};
    for (std::size_t k = 0; k < cars.size(); ++k) {
        const auto c = sim::record_view<TC>(ctx.sim.map, cars[k]);
        t.rows.push_back({std::to_string(k + 1), vehicle_text(ctx, c.get_or_zero(TC::car_type)),
                          car_cargo_text(ctx, c)});
        t.row_ids.push_back(static_cast<std::uint32_t>(k));
    }
    return t;
}

InfoTable route_table(const InfoCtx& ctx, std::span<const TrainStopEntry> stops,
                      std::int8_t current) {
    const std::string station = tr(ctx.lang, "Station"), wait = tr(ctx.lang, "Wait");
    const InfoColumnSpec specs[] = {{"#", 0.5f, true}, {station, 3.0f}, {wait, 2.0f}};
    InfoTable t{tr(ctx.lang, "Route"), info_columns(specs), {}, {}};
    for (std::size_t k = 0; k < stops.size(); ++k) {
        const TrainStopEntry& s = stops[k];
        // A negative current stop marks no row. With current 1 the second row reads "2>".
        const bool here = current >= 0 && static_cast<std::size_t>(current) == k;
        // The waypoint flag shares the mode byte with the wait bits. A waypoint's station number
        // is not looked up, but its wait text is still shown.
        t.rows.push_back(
            {std::to_string(k + 1) + (here ? ">" : ""),
             (s.mode & TS::flag_waypoint) ? tr(ctx.lang, "waypoint") : station_name(ctx, s.station),
             wait_text(ctx.lang, s.mode)});
        t.row_ids.push_back(static_cast<std::uint32_t>(k));
    }
    return t;
}

}  // namespace

// Splits packed stop entries of TS::size bytes each. The list ends at the count or at the last
// complete entry, whichever comes first, so a count larger than the data is harmless and a partial
// entry at the end is dropped.
std::vector<TrainStopEntry> train_stop_list(formats::ByteView stops, std::uint8_t count) {
    std::vector<TrainStopEntry> out;
    // The record view has to be given a fault collector; this one is local and its content is not
    // passed on.
    formats::RecordFaults faults;
    for (std::size_t k = 0; k < count && (k + 1) * TS::size <= stops.size(); ++k) {
        // The view covers exactly one entry, whose full length the loop condition has established,
        // so plain get is used here instead of get_or_zero.
        const formats::RecordView<TS> e(stops.subspan(k * TS::size, TS::size), faults);
        out.push_back({e.get(TS::station), e.get(TS::flags)});
    }
    return out;
}

// Row ids are the trains' pool ids, added in step with the rows. Ids without a record are left
// out.
InfoTable info_trains(const InfoCtx& ctx) {
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const bool full = full_layout(ctx);
    const std::string name = lng_text(lang, 216, "Name"), company = lng_text(lang, 178, "Company"),
                      engine = tr(lang, "Engine"), cars = tr(lang, "Cars"),
                      route = tr(lang, "Route"), speed = tr(lang, "Speed"), age = tr(lang, "Age"),
                      profit = lng_text(lang, 36, "Profit");
    const InfoColumnSpec specs[] = {{name, 2.4f},       {company, 3.2f},     {engine, 2.2f},
                                    {cars, 0.8f, true}, {route, 3.6f},       {speed, 1.0f, true},
                                    {age, 0.7f, true},  {profit, 1.2f, true}};
    InfoTable t{lng_text(lang, 978, "Trains"), info_columns(specs), {}, {}};
    for (const std::uint64_t id : sim::pool_ids(map.pool(TT::pool))) {
        const auto r = sim::find_record<TT>(map, id);
        if (!r) continue;
        const auto train = static_cast<std::uint32_t>(id);
        std::vector<std::string> row{train_name(ctx, r->bytes())};
        if (full) {
            // The car count shown is the length of this chain, not the record's `cars` field,
            // which goes to the stop list below as its count.
            const std::vector<formats::ByteView> chain = train_car_records(ctx, r->bytes());
            const std::vector<TrainStopEntry> stops =
                stops_of(map, train, r->get_or_zero(TT::cars));
            row.push_back(company_name(ctx.sim, owner_of(*r)));
            row.push_back(train_engine_name(ctx, chain));
            row.push_back(std::to_string(chain.size()));
            // The route cell names just the first and the last stop, so a train with a single stop
            // shows that station twice. Without stops it shows "-".
            row.push_back(stops.empty() ? std::string("-")
                                        : station_name(ctx, stops.front().station) + " - " +
                                              station_name(ctx, stops.back().station));
            row.push_back(train_speed_text(lang, r->bytes()));
            row.push_back(std::to_string(train_age(ctx, *r)));
        } else {
            // Six dashes for company, engine, cars, route, speed and age. The profit dash after
            // the branch completes the eight cells in both layouts.
            row.insert(row.end(), 6, "-");
        }
        row.push_back("-");
        t.rows.push_back(std::move(row));
        t.row_ids.push_back(train);
    }
    return t;
}

InfoPage info_train(const InfoCtx& ctx, std::uint32_t train) {
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const std::string trains = lng_text(lang, 978, "Trains");
    const auto r = sim::find_record<TT>(map, train);
    // Without a record the page has only its title and no blocks.
    if (!r) return {trains, {}, {}, {}};
    const bool full = full_layout(ctx);
    // Gathered in both layouts, because the consist table below is shown in both.
    const std::vector<formats::ByteView> chain = train_car_records(ctx, r->bytes());
    // Swaps a finished text for "-" in the old layout; the text itself is built either way.
    const auto value = [&](std::string v) { return full ? std::move(v) : std::string("-"); };

    // The service year feeds two facts, Purchased as it stands and Age as its distance from the
    // current year. The status reads "stopped" for any held value other than 0.
    InfoPairs facts{{
        {lng_text(lang, 178, "Company"), value(company_name(ctx.sim, owner_of(*r)))},
        {tr(lang, "Engine"), value(train_engine_name(ctx, chain))},
        {tr(lang, "Purchased"), value(std::to_string(r->get_or_zero(TT::service_year)))},
        {tr(lang, "Age"), value(tr_count(lang, train_age(ctx, *r), "%1 year", "%1 years"))},
        {tr(lang, "Speed"), value(train_speed_text(lang, r->bytes()))},
        {tr(lang, "Status"),
         value(tr(lang, r->get_or_zero(TT::held) != 0 ? "stopped" : "running"))},
        {tr(lang, "Weight"),
         value(tr_fmt(lang, "%1 t", {std::to_string(r->get_or_zero(TT::train_weight))}))},
        {lng_text(lang, 36, "Profit"), "-"},
    }};
    // The condition is listed only for a broken-down train; a missing line means that the flag is
    // 0 or that the layout is not full.
    if (full && r->get_or_zero(TT::broken) != 0)
        facts.pairs.emplace_back(tr(lang, "Condition"), tr(lang, "broken down"));

    // The blocks appear in the order they are pushed, so the note on the old layout has to come
    // before the facts it explains.
    InfoPage page{train_name(ctx, r->bytes()), trains, {}, {}};
    if (!full) page.left.push_back(old_layout_note(lang));
    page.left.emplace_back(std::move(facts));
    page.left.emplace_back(consist_table(ctx, chain));
    // As in the train list, the record's `cars` field is the number of stops to read. The current
    // stop is a position in that list, counted from 0.
    page.right.emplace_back(route_table(ctx, stops_of(map, train, r->get_or_zero(TT::cars)),
                                        r->get_or_zero(TT::current_stop)));
    // Added for every train with a record, whatever its layout, to explain the dash in the profit
    // line.
    page.right.emplace_back(InfoText{tr(lang,
                                        "profit, cargo carried per stop and the schedule status "
                                        "are not decoded in the save yet.")});
    return page;
}

}  // namespace kelbo::game
