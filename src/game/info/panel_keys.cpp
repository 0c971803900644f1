/*
 * The company id is widened to 64 bits before the shift, because a 32-bit value cannot be shifted
 * by 32.
 */
#include "game/info/panel_keys.hpp"

#include "game/info/documents.hpp"

namespace kelbo::game {

std::uint64_t company_finance_key(std::uint32_t company) {
    return std::uint64_t{company} << 32 | INFO_FINANCE;
}

std::uint64_t company_overview_key(std::uint32_t company) {
    return std::uint64_t{company} << 32 | INFO_OVERVIEW;
}

}  // namespace kelbo::game
