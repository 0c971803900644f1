#include "game/info/market/ticker.hpp"

#include <cmath>
#include <limits>

#include "formats/text/utf8.hpp"
#include "game/info/company/finance_view.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::game {
namespace {

constexpr double TICKER_CHARS_PER_SECOND = 7;
constexpr std::string_view TICKER_GAP = "   *   ";

// Truncated toward zero; below zero and NaN give 0, beyond the range the
// largest count.
std::uint64_t ticker_offset(double elapsed_ms) {
    const double chars = elapsed_ms / 1000.0 * TICKER_CHARS_PER_SECOND;
    if (!(chars > 0)) return 0;
    // 2^64 is the first double beyond the range.
    if (chars >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(chars);
}

}  // namespace

std::vector<TickerItem> stock_ticker_items(const InfoCtx& ctx) {
    using C = sim::CompanyRecord;
    const formats::Map& map = ctx.sim.map;
    const bool full = map.version >= formats::MAP_VERSION_2348;
    std::vector<TickerItem> items;
    for (const std::uint64_t id : map.pool(C::pool).order) {
        const auto record = sim::find_record<C>(map, id);
        if (!record) continue;
        if (full && record->get_or_zero(C::active) == 0) continue;
        const CompanyFinanceView view = company_finance_view(ctx, record->bytes());
        if (view.priced == 0) continue;
        items.push_back({company_name(ctx.sim, static_cast<std::uint32_t>(id)), view.share_price,
                         static_cast<double>(view.share_price) -
                             static_cast<double>(view.finance.month_price)});
    }
    return items;
}

std::string ticker_item_text(const TickerItem& item) {
    const bool rise = item.change >= 0;
    return item.name + " $" + std::to_string(item.share_price) + " " + (rise ? "+" : "-") +
           format_fixed(std::fabs(item.change), 2);
}

std::string ticker_text(const std::vector<TickerItem>& items, double elapsed_ms,
                        std::uint64_t width) {
    if (items.empty() || width == 0) return {};
    // Every item is followed by the gap, the last one too: the ring's end
    // meets its start there, and a name must not run into the price before it.
    std::string joined;
    for (const TickerItem& item : items) {
        joined += ticker_item_text(item);
        joined += TICKER_GAP;
    }
    const std::u32string ring = formats::utf8_decode(joined);
    const std::uint64_t length = ring.size();
    if (length == 0) return {};
    const std::uint64_t offset = ticker_offset(elapsed_ms) % length;
    std::u32string shown;
    for (std::uint64_t i = 0; i < width; ++i)
        shown.push_back(ring[(offset + i) % length]);
    return formats::utf8_encode(shown);
}

}  // namespace kelbo::game
