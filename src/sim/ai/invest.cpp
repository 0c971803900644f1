/*
 * Picks at most one unowned industry for the company in ctx and queues its purchase as an effect
 * instead of carrying it out. After gates on stations, the trade settings and cash, one pass over
 * the industry pool keeps the best return above a threshold set by the chairman. Territory rights
 * and the actual price are checked for that winner alone, so a refusal there ends the call without
 * trying the runner-up.
 */
#include "sim/ai/invest.hpp"

#include <vector>

#include "sim/ai/turn.hpp"
#include "sim/build/precheck.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/saves/ruleset.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint16_t LEAST_PROFITABILITY = 108;
constexpr double LEAST_CASH = 200000.0;
constexpr std::uint8_t RIGHT_BUILDINGS = 0x04;

bool purchases_permitted(const TrainStepView& view) {
    using SB = formats::StateBlock;
    return ai_state_u8(view, SB::industry_trade_mode) == 2 &&
           ai_state_u8(view, SB::industry_trade) != 0;
}

// The threshold of return an industry must beat; the chairman's appetite
// for industry lowers or raises it.
float threshold(const TrainStepView& view, std::int32_t chairman) {
    // A persona value of 100 gives (300 - 100) * 0.0008 = 0.16, the same as having no chairman. A
    // value of 200 gives 0.08 and 0 gives 0.24, so a higher value accepts poorer returns. A
    // negative chairman falls back to persona 0.
    if (chairman == 0) return 0.16f;
    const std::int32_t persona = chairman < 0 ? 0 : ai_person_persona(view, chairman);
    const double v = ai_persona_value(view, persona, PERSONA_INDUSTRY_INVESTMENT);
    return static_cast<float>((300 - v) * static_cast<double>(0.0008f));
}

// The owner of the station at the head of the industry's link list.
std::int32_t first_linked_owner(const TrainStepView& view, std::int32_t industry) {
    // The head link is read without a test, so the caller must first see that link_count is not 0.
    const std::int32_t link = view.read(IndustryRecord::link_head, industry);
    const std::int32_t station = view.read(LinkRecord::other_end, link);
    return view.read(StationRecord::owner, station);
}

}  // namespace

void ai_industry_investment(OpContext& ctx) {
    TrainStepView& view = ctx.view;
    record_step(view.step_counters, "ai_industry_investment");
    const std::int32_t c = ctx.company;
    if (c < 1 || !find_record<CompanyRecord>(view.map, c)) return;
    if (view.read(CompanyRecord::station_count, c) < 2 || !purchases_permitted(view)) return;
    const double cash = view.read(CompanyRecord::balance[CompanyRecord::cash_account], c);
    if (cash < LEAST_CASH) return;

    const formats::DataImage& image = view_image(view);
    // Starting from the threshold means a pick must be strictly better than it. On equal returns
    // the industry earlier in the pool stays.
    double best = threshold(view, view.read(CompanyRecord::chairman, c));
    std::int32_t pick = 0;
    for (const std::uint64_t raw : pool_ids(view.map.pool(IndustryRecord::pool))) {
        const auto id = static_cast<std::int32_t>(raw);
        if (id < 1) continue;
        const std::uint32_t type = view.read(IndustryRecord::industry_type, id);
        if (industry_trade_flag(image, type) == 0) continue;
        if (view.read(IndustryRecord::profitability, id) < LEAST_PROFITABILITY) continue;
        const std::int32_t base =
            building_base_price(image, view.read(IndustryRecord::building_type, id));
        // A price base of 0 or less gives no return on a price.
        if (base <= 0 || !(cash > base)) continue;
        if (view.read(IndustryRecord::owner, id) != 0) continue;
        // The profit field counts thousands: 40 on a base price of 200000 is a return of 0.2.
        double value = view.read(IndustryRecord::profit_k, id) * 1000.0 / base;
        if (view.read(IndustryRecord::link_count, id) != 0) {
            // Only the head link decides. A return of 0.2 rises to 0.22 when that station is the
            // company's own and otherwise falls to 0.14, below the 0.16 used without a chairman.
            // An industry without links keeps its plain return.
            const double factor = first_linked_owner(view, id) == c ? 1.1 : 0.7;
            value = static_cast<double>(static_cast<float>(value)) * factor;
        }
        if (value > best) {
            pick = id;
            best = static_cast<float>(value);
        }
    }
    // Ids below 1 were skipped, so 0 can stand for no pick.
    if (pick == 0) return;
    const std::int32_t territory = view.read(IndustryRecord::territory, pick);
    const std::uint8_t needed = (view.fix_bits & FIX_TERRITORY_RIGHTS_PER_KIND) != 0
                                    ? RIGHT_BUILDINGS
                                    : CompanyRecord::right_track;
    // A negative territory yields no rights, which ends the purchase.
    const std::uint8_t rights =
        territory >= 0
            ? view.read(CompanyRecord::territory_rights[static_cast<std::size_t>(territory)], c)
            : 0;
    if ((rights & needed) == 0) return;
    // The base price was only a first filter; the price for this company is worked out here, once.
    if (cash >= industry_price(view, pick, c))
        ctx.effects.push_back(op_effect::BuyIndustry{c, pick});
}

}  // namespace kelbo::sim
