#include "game/info/focus_company.hpp"

#include <vector>

#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::game {
namespace {

// A person record this short ends before the human flag.
constexpr std::size_t PERSON_WITHOUT_HUMAN_FLAG = 290;

bool chaired_by_human(const formats::Map& map, std::int32_t chairman) {
    if (chairman <= 0) return false;
    const formats::Bytes* person =
        sim::pool_get(map.pool(sim::PersonRecord::pool), static_cast<std::uint64_t>(chairman));
    if (!person || person->size() <= PERSON_WITHOUT_HUMAN_FLAG) return false;
    return sim::record_view<sim::PersonRecord>(map, *person)
               .get_or_zero(sim::PersonRecord::human) != 0;
}

}  // namespace

std::optional<std::uint32_t> focus_company_id(const sim::Sim& sim) {
    const formats::Map& map = sim.map;
    const bool full = map.version >= formats::MAP_VERSION_2348;
    std::vector<std::pair<std::uint32_t, sim::RecordView<sim::CompanyRecord>>> companies;
    for (const std::uint64_t id : sim::pool_ids(map.pool(sim::CompanyRecord::pool)))
        if (const auto c = sim::find_record<sim::CompanyRecord>(map, id))
            companies.emplace_back(static_cast<std::uint32_t>(id), *c);
    if (companies.empty()) return std::nullopt;
    if (full)
        for (const auto& [id, c] : companies)
            if (c.get_or_zero(sim::CompanyRecord::active) != 0 &&
                chaired_by_human(map, c.get_or_zero(sim::CompanyRecord::chairman)))
                return id;
    for (const auto& [id, c] : companies)
        if (!full || c.get_or_zero(sim::CompanyRecord::active) != 0) return id;
    return companies.front().first;
}

}  // namespace kelbo::game
