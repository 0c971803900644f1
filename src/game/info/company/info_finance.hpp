#pragma once
// A company's finance sheet: its income statement for this year, last year
// and its whole life, its balance sheet, its share and rating figures and its
// bonds; and the names of the credit ratings the company pages share.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::game {

// Rating 0 is "F", rating 10 "AAA"; the classic texts from 1020 name them
// where they are loaded.
inline constexpr std::array<std::string_view, 11> CREDIT_RATING_NAMES = {
    "F", "D", "C", "CC", "CCC", "B", "BB", "BBB", "A", "AA", "AAA"};

// The raw rating rounded half away from zero and clamped to 0..10; what is
// not a number rates 0. The name is trimmed; without the classic text the
// built-in name stands, so a refusal never names an empty rating.
std::uint32_t credit_rating_index(double raw);
std::string credit_rating_name(const Lang& lang, double raw);

// The paragraph that heads a page of a save of the older record layout.
InfoBlock old_layout_note(const Lang& lang);

// The page of a company id without a record: the old layout's note first.
InfoPage no_such_company_page(const Lang& lang, bool full);
// The chairman's name on the full layout, else "-".
std::string company_page_chairman(const InfoCtx& ctx,
                                  const sim::RecordView<sim::CompanyRecord>& company);

// Appends [caption, this year, last year, lifetime] and the row id; each
// amount through format_money when `decoded`, else "-".
void add_money_row(InfoTable& table, bool decoded, std::string caption, double this_year,
                   double last_year, double lifetime, std::uint32_t row_id);

// The sheet of the company with that id; a page saying so when there is none.
InfoPage info_finance(const InfoCtx& ctx, std::uint32_t company);

}  // namespace kelbo::game
