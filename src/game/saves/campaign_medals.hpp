#pragma once
// The best medal won in every scenario of the two campaigns, kept in
// campaign-medals.txt in the saves folder. Medals only ever improve.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "game/saves/write_atomic.hpp"

namespace kelbo::game {

inline constexpr std::uint64_t CAMPAIGN_COUNT = 2;
inline constexpr std::uint64_t CAMPAIGN_LAST_SCENARIO = 17;
inline constexpr std::string_view CAMPAIGN_MEDALS_FILE = "campaign-medals.txt";

// (campaign, scenario) -> medal 1 bronze, 2 silver, 3 gold.
using CampaignMedals = std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint8_t>;

CampaignMedals load_campaign_medals(const std::filesystem::path& folder);
// The medals of a file's text; unusable lines are skipped.
CampaignMedals parse_campaign_medals(std::string_view text);

// "campaign scenario medal" per entry in key order, each ended by LF.
std::string medal_lines(const CampaignMedals& medals);

// Creates the folder, then replaces the file whole through a temporary file.
std::expected<void, FileError> save_campaign_medals(const CampaignMedals& medals,
                                                    const std::filesystem::path& folder);

// The first scenario of 0..16 without a medal; 17 when all have one.
std::uint64_t campaign_progress(const CampaignMedals& medals, std::uint64_t campaign);

struct MedalTotals {
    std::uint64_t gold = 0;
    std::uint64_t silver = 0;
    std::uint64_t bronze = 0;
    friend bool operator==(const MedalTotals&, const MedalTotals&) = default;
};
MedalTotals medal_totals(const CampaignMedals& medals, std::uint64_t campaign);

}  // namespace kelbo::game
