/*
 * Prices an industry and hands it to a company. industry_price answers from the record once there
 * is an owner and computes a price before that, and industry_buy depends on this switch: it must
 * ask for the price first, then post the money, and write price_paid and owner last.
 */
#include "sim/industries/industry_purchase.hpp"

#include <cmath>

#include "formats/numeric.hpp"
#include "sim/build/precheck.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/trainstep/cost.hpp"

namespace kelbo::sim {

namespace {
using B = IndustryRecord;
constexpr std::uint32_t CATEGORY_INDUSTRY = 13;
}  // namespace

std::int64_t industry_price(const TrainStepView& view, std::int32_t building,
                            std::int32_t company) {
    const auto b = building >= 1 ? find_record<IndustryRecord>(view.map, building) : std::nullopt;
    if (b && b->get(B::owner) != 0) {
        // Widened through uint32, so a stored price with its top bit set comes back as a large
        // positive number, not a negative one.
        return static_cast<std::int64_t>(static_cast<std::uint32_t>(b->get(B::price_paid)));
    }
    const std::int32_t territory = b ? b->get(B::territory) : 0;
    const std::int32_t type = b ? b->get(B::building_type) : 0;
    const float m = cost_multiplier(view.map, CATEGORY_INDUSTRY, company, 0, territory);
    const double base = building_base_price(view_image(view), type);
    return formats::saturating_cast<std::int64_t>(std::trunc(base * static_cast<double>(m)));
}

bool industry_buy(TrainStepView& view, std::int32_t company, std::int32_t building) {
    if (building != 0) {
        // Lets through an unowned industry and one the company already holds; the latter is
        // charged its recorded price again.
        const std::int16_t owner = view.read(B::owner, building);
        if (owner != 0 && owner != static_cast<std::int16_t>(company)) {
            view.note_violation("industry_buy",
                                "an industry another company owns was left to its owner");
            return false;
        }
    }
    const auto price = static_cast<std::int32_t>(static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(industry_price(view, building, company))));
    company_capital_post(view, company, CompanyRecord::industry_account, price);
    if (building == 0) return true;
    view.write(B::price_paid, building, price);
    view.write(B::owner, building, static_cast<std::int16_t>(company));
    return true;
}

}  // namespace kelbo::sim
