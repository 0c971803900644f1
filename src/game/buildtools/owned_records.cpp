/*
 * Lists the ids of the stations or trains whose owner field equals a company, through one template
 * that takes the record type and its owner field.
 */
#include "game/buildtools/owned_records.hpp"

#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::game {
namespace {

template <typename Record, typename Owner>
std::vector<std::uint32_t> owned_ids(const formats::Map& map, Owner owner, std::int32_t company) {
    std::vector<std::uint32_t> out;
    // Walking the pool's order list keeps the result in list order. An id whose record cannot be
    // found is skipped, so the caller receives only ids that resolved during the call.
    for (const std::uint64_t id : map.pool(Record::pool).order)
        if (const auto r = sim::find_record<Record>(map, id); r && r->get_or_zero(owner) == company)
            out.push_back(static_cast<std::uint32_t>(id));
    return out;
}

}  // namespace

std::vector<std::uint32_t> owned_station_ids(const formats::Map& map, std::int32_t company) {
    return owned_ids<sim::StationRecord>(map, sim::StationRecord::owner, company);
}

std::vector<std::uint32_t> owned_train_ids(const formats::Map& map, std::int32_t company) {
    return owned_ids<sim::TrainRecord>(map, sim::TrainRecord::company, company);
}

}  // namespace kelbo::game
