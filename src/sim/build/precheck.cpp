/*
 * Answers, before a construction command runs, whether the payer's cash and permissions allow it.
 * BuildCommand::precheck picks a branch by the command's type and returns either a refusal code or
 * PRECHECK_GO_ON. Commands without a branch of their own go on untested, and so do some with a
 * missing record, which leaves that case to the command itself. The price helpers read the image's
 * tables, while the room check hands the enlarged building type to building_placement_check.
 */
#include "sim/build/precheck.hpp"

#include <cmath>
#include <type_traits>

#include "formats/exe/footprint.hpp"
#include "formats/exe/growth_tables.hpp"
#include "formats/numeric.hpp"
#include "sim/build/dispatch.hpp"
#include "sim/build/money.hpp"
#include "sim/build/placement.hpp"
#include "sim/build/sites/improve.hpp"
#include "sim/build/train.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/track/rules.hpp"
#include "sim/trainstep/cost.hpp"
#include "sim/world/command.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint8_t CANNOT_GROW = 0x0A;
constexpr std::uint8_t NO_SUCH_OBJECT = 0x0B;
constexpr std::uint8_t NOT_ENOUGH_MONEY = CODE_NOT_ENOUGH_MONEY;
constexpr std::uint8_t TYPE_NOT_ALLOWED = 0x0E;
constexpr std::uint8_t INDUSTRY_NOT_FOR_SALE = 0x0F;
constexpr std::uint32_t BUILDING_PRICE_VA = 0x5457EF;
constexpr std::uint32_t SIZE_BIT_1 = 2, SIZE_BIT_2 = 4;

// Strictly greater: a cost equal to the cash, or not a number, passes.
bool exceeds(double cost, double cash) {
    return cost > cash;
}

}  // namespace

std::int32_t building_base_price(const formats::DataImage& image, std::int32_t type) {
    // A type past the table (a damaged record) has no price row.
    if (type < 0 || static_cast<std::size_t>(type) >= formats::BUILDING_TYPE_COUNT) return 0;
    return i32_at(image,
                  BUILDING_PRICE_VA + formats::BUILDING_ROW_LEN * static_cast<std::uint32_t>(type));
}

// A row byte the image cannot supply reads as 0, which the purchase check below treats as not for
// sale.
std::uint8_t industry_trade_flag(const formats::DataImage& image, std::uint32_t type) {
    return image
        .u8_at(formats::GROWTH_ROWS_VA + static_cast<std::uint32_t>(formats::GROWTH_ROW_LEN * type +
                                                                    formats::GROWTH_ROW_TRADE_FLAG))
        .value_or(0);
}

bool improvement_room_check(const OpContext& ctx, std::int32_t station, std::uint32_t mask,
                            std::int32_t company) {
    // Only the two size bits change the footprint; with any other improvement there is no room to
    // test.
    if (!(mask & (SIZE_BIT_1 | SIZE_BIT_2))) return true;
    const auto s = find_record<StationRecord>(ctx.view.map, station);
    if (!s) return true;
    const std::int32_t e = s->get(StationRecord::building);
    std::int32_t x = 0, y = 0, type = 0;
    if (const auto b = find_record<IndustryRecord>(ctx.view.map, e)) {
        x = b->get(IndustryRecord::pos_x);
        y = b->get(IndustryRecord::pos_y);
        type = b->get(IndustryRecord::building_type);
    }
    // Types 8 apart are successive sizes of the same station. The second size bit jumps two sizes
    // from class 0: type 3 becomes 19, but 11 when the station is already past class 0. When both
    // bits are set, the second decides.
    const std::int32_t step =
        (mask & SIZE_BIT_2) ? (s->get(StationRecord::size_class) == 0 ? 16 : 8) : 8;
    // Passing e as the own building keeps the station from blocking its own growth, and reserved
    // tiles are ignored. A result of PLACEMENT_OK_NO_TRACK counts as room.
    return building_placement_check(ctx, x, y, type + step, company, true, e, true, false) !=
           PLACEMENT_REFUSED;
}

std::uint8_t BuildCommand::precheck(OpContext& ctx) const {
    const formats::Map& map = ctx.view.map;
    const formats::DataImage& image = ctx.image();
    return std::visit(
        [&](const auto& c) -> std::uint8_t {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, build_cmd::Build>) {
                const auto row = formats::BUILDING_TABLE_VA +
                                 formats::BUILDING_ROW_LEN * static_cast<std::uint32_t>(c.shape);
                // The first byte of the row is the class that building_placement_check reads; only
                // class 0 may be built by this command.
                if (image.u8_at(row).value_or(0) != 0) return TYPE_NOT_ALLOWED;
                // The clamp makes sure that there is a tile to read a territory from: x = -3
                // prices as column 0. Whether the building may stand there is not tested here.
                const std::int32_t tx =
                    std::clamp<std::int32_t>(c.x, 0, static_cast<std::int32_t>(map.width) - 1);
                const std::int32_t ty =
                    std::clamp<std::int32_t>(c.y, 0, static_cast<std::int32_t>(map.height) - 1);
                const std::uint8_t territory = map_tile(map, tx, ty)->bytes[9];
                const float f = cost_multiplier(map, 8, c.company, 0, territory);
                const double cost = static_cast<double>(f) * building_base_price(image, c.shape);
                return exceeds(cost, company_cash(map, c.company)) ? NOT_ENOUGH_MONEY
                                                                   : PRECHECK_GO_ON;
            } else if constexpr (std::is_same_v<T, build_cmd::BuyTrain>) {
                // The price comes back through the pointer. Starting at 0 gives the comparison a
                // defined value even if nothing is written.
                double cost = 0.0;
                engine_purchase_price(ctx, c.engine, c.company, 1, &cost);
                return exceeds(cost, company_cash(map, c.company)) ? NOT_ENOUGH_MONEY
                                                                   : PRECHECK_GO_ON;
            } else if constexpr (std::is_same_v<T, build_cmd::Improve>) {
                const auto s = find_record<StationRecord>(map, c.station);
                if (!s) return PRECHECK_GO_ON;
                // The station's owner pays, so the cash tested is the owner's, whoever gave the
                // command.
                const std::int32_t owner = s->get(StationRecord::owner);
                // No owner, no cash to read: the station counts as gone.
                if (!find_record<CompanyRecord>(map, owner)) return NO_SUCH_OBJECT;
                const std::int32_t total =
                    improvement_total(map, image, c.mask, owner, s->get(StationRecord::territory));
                // Money is tested before room, so a station that lacks both reports the money.
                if (exceeds(total, company_cash(map, owner))) return NOT_ENOUGH_MONEY;
                return improvement_room_check(ctx, c.station, c.mask, owner) ? PRECHECK_GO_ON
                                                                             : CANNOT_GROW;
            } else if constexpr (std::is_same_v<T, build_cmd::TradeIndustry>) {
                // Selling needs neither cash nor a permission here.
                if (!c.buy) return PRECHECK_GO_ON;
                const auto b = find_record<IndustryRecord>(map, c.building);
                const std::uint32_t g = b ? b->get(IndustryRecord::industry_type) : 0;
                const std::int32_t n = b ? b->get(IndustryRecord::territory) : 0;
                const auto st = state_block(map);
                const std::uint8_t need =
                    (ctx.view.fix_bits & FIX_TERRITORY_RIGHTS_PER_KIND) ? 4 : 2;
                // All the conditions must hold at once. The test of b has to stay before the read
                // of its owner, because a missing building reaches this point with type and
                // territory 0. Only an industry without an owner can be bought.
                const bool allowed = st.get(formats::StateBlock::industry_trade_mode) == 2 &&
                                     st.get(formats::StateBlock::industry_trade) != 0 &&
                                     industry_trade_flag(image, g) == 1 && b &&
                                     b->get(IndustryRecord::owner) == 0 &&
                                     (company_rights(map, c.company, n) & need) != 0;
                if (!allowed) return INDUSTRY_NOT_FOR_SALE;
                return exceeds(industry_price(ctx.view, c.building, c.company),
                               company_cash(map, c.company))
                           ? NOT_ENOUGH_MONEY
                           : PRECHECK_GO_ON;
            } else {
                return PRECHECK_GO_ON;
            }
        },
        value);
}

}  // namespace kelbo::sim
