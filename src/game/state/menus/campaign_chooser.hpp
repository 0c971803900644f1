#pragma once
// The campaign chooser's texts: the medal a row shows and the numbered rows
// of a campaign's scenarios.

#include <cstdint>
#include <string>
#include <vector>

#include "game/gamedir/front_end_entry.hpp"
#include "game/saves/campaign_medals.hpp"
#include "game/settings/lang.hpp"

namespace kelbo::game {

inline constexpr std::uint64_t CAMPAIGN_TITLED_ROWS = 18;  // rows 0..17 have classic titles

// Two spaces and the medal's name in square brackets; empty without a medal.
std::string campaign_medal_label(const Lang& lang, const CampaignMedals& medals,
                                 std::uint64_t campaign, std::uint64_t scenario);

// The classic title of a row of the first campaign (rows 0..17), else the
// fallback.
std::string campaign_scenario_title(const Lang& lang, std::uint64_t campaign, std::uint64_t row,
                                    const std::string& fallback);

// " 1. Title  [Gold]" for every row, numbered from 1 in two places.
std::vector<std::string> campaign_scenario_rows(const std::vector<FrontEndListEntry>& rows,
                                                std::uint64_t campaign,
                                                const CampaignMedals& medals, const Lang& lang);

}  // namespace kelbo::game
