#pragma once
// The market panel's stock ticker: each listed company's share price and its
// change since the last monthly step, scrolling right to left at seven
// characters a second. The text comes from the elapsed time alone, so no
// state is kept between frames.

#include <cstdint>
#include <string>
#include <vector>

#include "game/info/info_ctx.hpp"

namespace kelbo::game {

struct TickerItem {
    std::string name;
    std::int32_t share_price = 0;
    double change = 0;
    friend bool operator==(const TickerItem&, const TickerItem&) = default;
};

// Every priced company in list order; an inactive one is left out on the
// full layout, and on the older layout none is priced.
std::vector<TickerItem> stock_ticker_items(const InfoCtx& ctx);

// "Acme $42 -1.50"; a change that is not a number counts as a fall.
std::string ticker_item_text(const TickerItem& item);

// `width` characters (code points) of the items' ring at the elapsed time.
// The offset is worked out in 64 bits: the panel's clock runs for the whole
// game, and a narrower float would lose its milliseconds.
std::string ticker_text(const std::vector<TickerItem>& items, double elapsed_ms,
                        std::uint64_t width);

}  // namespace kelbo::game
