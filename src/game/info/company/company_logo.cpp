/*
 * Reads a company's logo byte and caps it at the last picture, so a stored 200 gives 40 and a
 * stored 7 stays 7.
 */
#include "game/info/company/company_logo.hpp"

#include <algorithm>

#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::game {

std::uint8_t company_logo_index(const InfoCtx& ctx, std::uint32_t company) {
    const auto record = sim::find_record<sim::CompanyRecord>(ctx.sim.map, company);
    if (!record) return 0;
    return std::min(record->get_or_zero(sim::CompanyRecord::logo), COMPANY_LOGO_LAST);
}

}  // namespace kelbo::game
