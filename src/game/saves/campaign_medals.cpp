/*
 * Loads, merges and stores campaign medals as lines of three numbers. Loading reads the file and
 * parses it into a map keyed by campaign and scenario; saving writes the map back in a form the
 * parser reads again. Progress and totals are worked out from the map at each call.
 */
#include "game/saves/campaign_medals.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "game/saves/decimal.hpp"
#include "game/saves/text_file.hpp"
#include "game/saves/unicode_text.hpp"

namespace kelbo::game {

namespace fs = std::filesystem;

namespace {

// 2 x 18 lines fit in a few hundred bytes.
constexpr std::size_t MEDALS_MAX_BYTES = std::size_t{1} << 20;

// The pieces of a line between runs of white space.
std::vector<std::u32string> pieces(std::u32string_view line) {
    std::vector<std::u32string> out;
    std::u32string current;
    for (const char32_t c : line) {
        if (is_white_space(c)) {
            // The move leaves current in an unspecified state, so the clear must follow before it
            // is used again.
            if (!current.empty()) out.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

}  // namespace

CampaignMedals load_campaign_medals(const fs::path& folder) {
    const auto text = read_utf8_file(folder / CAMPAIGN_MEDALS_FILE, MEDALS_MAX_BYTES);
    // A file that cannot be read counts as no medals; the caller gets no error.
    if (!text) return {};
    return parse_campaign_medals(*text);
}

CampaignMedals parse_campaign_medals(std::string_view text) {
    CampaignMedals medals;
    if (!is_valid_utf8(text)) return medals;
    const std::u32string chars = utf8_decode(text);
    std::u32string_view rest(chars);
    while (!rest.empty()) {
        const std::size_t nl = rest.find(U'\n');
        std::u32string_view line = rest.substr(0, nl);
        // The last line may lack a line feed; find then gives npos and rest becomes empty, which
        // ends the loop.
        rest = nl == std::u32string_view::npos ? std::u32string_view() : rest.substr(nl + 1);
        if (line.ends_with(U'\r')) line.remove_suffix(1);
        const std::vector<std::u32string> p = pieces(line);
        // Pieces after the third are ignored.
        if (p.size() < 3) continue;
        const auto campaign = parse_decimal<std::uint64_t>(utf8_encode(p[0]));
        const auto scenario = parse_decimal<std::uint64_t>(utf8_encode(p[1]));
        const auto medal = parse_decimal<std::uint8_t>(utf8_encode(p[2]));
        if (!campaign || !scenario || !medal) continue;
        // Scenario 17 itself is accepted, so a campaign can hold 18 entries, 0 to 17.
        if (*campaign >= CAMPAIGN_COUNT || *scenario > CAMPAIGN_LAST_SCENARIO) continue;
        if (*medal < 1 || *medal > 3) continue;
        // A new key starts at 0, so max also covers the first entry. The lines "0 3 2" and "0 3 1"
        // leave silver, whichever comes first.
        std::uint8_t& held = medals[{*campaign, *scenario}];
        held = std::max(held, *medal);
    }
    return medals;
}

std::string medal_lines(const CampaignMedals& medals) {
    std::string text;
    for (const auto& [key, medal] : medals)
        text += fmt::format("{} {} {}\n", key.first, key.second, medal);
    return text;
}

std::expected<void, FileError> save_campaign_medals(const CampaignMedals& medals,
                                                    const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(FileError{path_utf8(folder), ec.message()});
    // The temporary string lives until the end of this statement, so the view stays valid during
    // the write.
    return write_atomic(folder / CAMPAIGN_MEDALS_FILE, std::string_view(medal_lines(medals)));
}

// The first gap decides: with medals for 0, 1 and 3 the answer is 2. A medal for scenario 17 has
// no influence.
std::uint64_t campaign_progress(const CampaignMedals& medals, std::uint64_t campaign) {
    for (std::uint64_t s = 0; s < CAMPAIGN_LAST_SCENARIO; ++s)
        if (!medals.contains({campaign, s})) return s;
    return CAMPAIGN_LAST_SCENARIO;
}

MedalTotals medal_totals(const CampaignMedals& medals, std::uint64_t campaign) {
    MedalTotals totals;
    for (const auto& [key, medal] : medals) {
        if (key.first != campaign) continue;
        if (medal == 3)
            ++totals.gold;
        else if (medal == 2)
            ++totals.silver;
        else if (medal == 1)
            ++totals.bronze;
    }
    return totals;
}

}  // namespace kelbo::game
