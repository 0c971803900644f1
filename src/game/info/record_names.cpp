/*
 * Extracts display names from raw record bytes. A name field is clipped to what the record holds,
 * cut at the first NUL and decoded as Latin-1. Companies, persons, places and stations share one
 * lookup by id, while a train is named from bytes the caller already has. The chairman's name
 * takes two steps, from the company record to a person id and from there through the person
 * lookup.
 */
#include "game/info/record_names.hpp"

#include <algorithm>

#include "formats/text/latin1.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::game {
namespace {

// Catches names that are empty after decoding, for instance a field that begins with NUL.
std::string record_name_or_dash(std::string name) {
    return name.empty() ? std::string("-") : std::move(name);
}

// The name run of record `id` of the kind, clipped to the record's length
// and to `limit` bytes; "-" for a missing record or an empty name.
template <typename Layout>
std::string record_stored_name(const formats::Map& map, std::uint32_t id,
                               formats::ByteRun<Layout> run, std::size_t limit) {
    const auto r = sim::find_record<Layout>(map, id);
    if (!r) return "-";
    return record_name_or_dash(
        latin1_cstr(field_bytes(r->bytes(), run.at, std::min(run.len, limit))));
}

}  // namespace

// The start is tested first, because record.size() - at would wrap around for a start past the
// end. With a 20-byte record, at 16 and len 8 yield the last 4 bytes.
formats::ByteView field_bytes(formats::ByteView record, std::size_t at, std::size_t len) {
    if (at >= record.size()) return {};
    return record.subspan(at, std::min(len, record.size() - at));
}

std::string latin1_cstr(formats::ByteView bytes) {
    return formats::latin1_to_string(formats::until_nul(bytes));
}

std::string company_name(const sim::Sim& sim, std::uint32_t company) {
    return record_stored_name(sim.map, company, sim::CompanyRecord::name,
                              sim::CompanyRecord::name.len);
}

std::string player_name(const sim::Sim& sim, std::uint32_t person) {
    return record_stored_name(sim.map, person, sim::PersonRecord::name,
                              sim::PersonRecord::name.len);
}

std::string city_name(const sim::Sim& sim, std::uint32_t place) {
    return record_stored_name(sim.map, place, sim::PlaceRecord::name, sim::PlaceRecord::name.len);
}

// Stations pass name_max as the limit in place of the run's own length; the shorter of the two
// applies.
std::string station_name(const InfoCtx& ctx, std::uint32_t station) {
    return record_stored_name(ctx.sim.map, station, sim::StationRecord::name,
                              sim::StationRecord::name_max);
}

// The number in the fallback comes from the record's occupancy_key, since the bytes passed in do
// not bring the pool id along. A record too short for that field gives number 0.
std::string train_name(const InfoCtx& ctx, formats::ByteView train) {
    const auto r = sim::record_view<sim::TrainRecord>(ctx.sim.map, train);
    constexpr auto run = sim::TrainRecord::name;
    std::string name = latin1_cstr(field_bytes(train, run.at, run.len));
    if (!name.empty()) return name;
    return tr_fmt(ctx.lang, "Train %1",
                  {std::to_string(r.get_or_zero(sim::TrainRecord::occupancy_key))});
}

std::string company_chairman_name(const InfoCtx& ctx, std::uint32_t company) {
    const auto c = sim::find_record<sim::CompanyRecord>(ctx.sim.map, company);
    if (!c) return "-";
    // Zero or less means no chairman. The test also stops a negative value from becoming a huge id
    // in the cast below.
    const std::int32_t chairman = c->get_or_zero(sim::CompanyRecord::chairman);
    if (chairman <= 0) return "-";
    return player_name(ctx.sim, static_cast<std::uint32_t>(chairman));
}

}  // namespace kelbo::game
