#include "game/state/menus/campaign_chooser.hpp"

#include <fmt/format.h>

#include "game/app/app.hpp"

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
        default:
            return {};
    }
    return "  [" + name + "]";
}

std::string campaign_scenario_title(const Lang& lang, std::uint64_t campaign, std::uint64_t row,
                                    const std::string& fallback) {
    if (campaign != 0 || row >= CAMPAIGN_TITLED_ROWS) return fallback;
    return lng_text(lang, static_cast<std::uint32_t>(2765 + 4 * row), fallback);
}

std::vector<std::string> campaign_scenario_rows(const std::vector<FrontEndListEntry>& rows,
                                                std::uint64_t campaign,
                                                const CampaignMedals& medals, const Lang& lang) {
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (std::uint64_t i = 0; i < rows.size(); ++i)
        out.push_back(fmt::format("{:>2}. ", i + 1) +
                      campaign_scenario_title(lang, campaign, i, rows[i].name) +
                      campaign_medal_label(lang, medals, campaign, i));
    return out;
}

CampaignMedals App::campaign_medals() const {
    return saves_dir ? load_campaign_medals(*saves_dir) : CampaignMedals{};
}

void App::record_campaign_medal(std::uint8_t medal) {
    GameSession* g = game();
    if (!g || !g->campaign || medal < 1 || medal > 3) return;
    // A medal is never lost unseen: a folder that may not be written, or a
    // write that fails, says so where the player is looking.
    const auto folder = saves_folder_for_writing();
    if (!folder) {
        g->set_status("Cannot save the medal: " + folder.error());
        return;
    }
    CampaignMedals medals = load_campaign_medals(*folder);
    std::uint8_t& kept = medals[*g->campaign];
    if (kept >= medal) return;
    kept = medal;
    if (auto saved = save_campaign_medals(medals, *folder); !saved)
        g->set_status("Cannot save the medal: " + saved.error().message());
}

}  // namespace kelbo::game
