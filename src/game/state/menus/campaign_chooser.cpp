/*
 * Builds the chooser's row texts from the language table, the medal records and the scenario list,
 * with fallbacks for missing titles.
 */
#include "game/state/menus/campaign_chooser.hpp"

#include <fmt/format.h>

namespace kelbo::game {

std::string campaign_medal_label(const Lang& lang, const CampaignMedals& medals,
                                 std::uint64_t campaign, std::uint64_t scenario) {
    const auto it = medals.find({campaign, scenario});
    if (it == medals.end()) return {};
    std::string name;
    switch (it->second) {
        case 3:
            name = lng_text(lang, 2759, "Gold");
            break;
        case 2:
            name = lng_text(lang, 2760, "Silver");
            break;
        case 1:
            name = lng_text(lang, 2761, "Bronze");
            break;
        // A stored value outside 1 to 3 shows nothing, just like a missing entry.
        default:
            return {};
    }
    return "  [" + name + "]";
}

std::string campaign_scenario_title(const Lang& lang, std::uint64_t campaign, std::uint64_t row,
                                    const std::string& fallback) {
    if (campaign != 0 || row >= CAMPAIGN_TITLED_ROWS) return fallback;
    // Text ids run in blocks of four per row: row 3 has its title at 2777, and the next three ids
    // hold its starting bonuses.
    return lng_text(lang, static_cast<std::uint32_t>(2765 + 4 * row), fallback);
}

std::vector<std::string> campaign_scenario_rows(const std::vector<FrontEndListEntry>& rows,
                                                std::uint64_t campaign,
                                                const CampaignMedals& medals, const Lang& lang) {
    std::vector<std::string> out;
    out.reserve(rows.size());
    // The index counts from 0 and serves as title row and medal key alike; only the printed number
    // is one higher, so reordering the rows would mismatch both.
    for (std::uint64_t i = 0; i < rows.size(); ++i)
        out.push_back(fmt::format("{:>2}. ", i + 1) +
                      campaign_scenario_title(lang, campaign, i, rows[i].name) +
                      campaign_medal_label(lang, medals, campaign, i));
    return out;
}

}  // namespace kelbo::game
