#pragma once
// The companies of the main window's list box: logo, name, cash and this
// year's profit, and whether a human chairs the company.

#include <cstdint>
#include <string>
#include <vector>

#include "game/info/info_ctx.hpp"

namespace kelbo::game {

struct CompanyListRow {
    std::string name;
    std::uint8_t logo = 0;  // 0..40
    double cash = 0;
    double profit = 0;  // this year's ledger, all categories
    std::uint32_t company_id = 0;
    bool human = false;
    friend bool operator==(const CompanyListRow&, const CompanyListRow&) = default;
};

// Every company of the pool's list order, inactive ones too; on the older
// layout the profit is 0 and no company is human.
std::vector<CompanyListRow> company_list_rows(const InfoCtx& ctx);

}  // namespace kelbo::game
