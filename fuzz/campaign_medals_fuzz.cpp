// Reads campaign medal files; the written medals must read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/saves/campaign_medals.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::game;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CampaignMedals medals = parse_campaign_medals(text);
    if (parse_campaign_medals(medal_lines(medals)) != medals) std::abort();
    (void)campaign_progress(medals, 0);
    (void)medal_totals(medals, 1);
    return 0;
}
