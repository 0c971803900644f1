// The campaign medals the player has won, kept in the saves folder.
#include <cstdint>

#include "game/app/app.hpp"
#include "game/saves/campaign_medals.hpp"

namespace kelbo::game {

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
