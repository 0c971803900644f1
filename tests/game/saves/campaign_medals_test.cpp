/*
 * Checks how medals are stored as lines of three numbers, a campaign, an index within it and a
 * medal, then read back into a map and counted. Reading skips lines it cannot use instead of
 * failing, while saving reports failure and leaves the old file as it was. The tests work on maps
 * in memory or in a temporary folder of their own.
 */
#include "game/saves/campaign_medals.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using support::read_file;
using support::TempDir;

CampaignMedals medals_from(const TempDir& t, std::string_view text) {
    t.write(std::string(CAMPAIGN_MEDALS_FILE), text);
    return load_campaign_medals(t.path());
}

TEST(CampaignMedals, NoFileMeansNoMedals) {
    TempDir t("medals");
    const CampaignMedals none = load_campaign_medals(t.path());
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(campaign_progress(none, 0), 0u);
    EXPECT_EQ(medal_totals(none, 1), (MedalTotals{0, 0, 0}));
}

TEST(CampaignMedals, LinesAreReadLeniently) {
    TempDir t("medals");
    // Campaigns 0 and 1, indices up to 17 and medals 1 to 3 are kept, and the higher medal wins in
    // either order. Fields past the third are ignored, but the byte that is not valid UTF-8
    // empties the whole result.
    const std::vector<std::pair<std::string, CampaignMedals>> cases = {
        {"0 0 2\n0 0 3\n", {{{0, 0}, 3}}},
        {"0 0 3\n0 0 2\n", {{{0, 0}, 3}}},
        {"2 0 1\n0 18 1\n0 1 0\n0 1 4\n", {}},
        {"1 17 2 99\n", {{{1, 17}, 2}}},
        {"0\t3  \t1\r\n  +1 +2 +3", {{{0, 3}, 1}, {{1, 2}, 3}}},
        {"0 1\n0 x 1\n-0 1 1\n0 1 1", {{{0, 1}, 1}}},
        {"\xff\n0 1 1", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(medals_from(t, text), expected) << text;
}

TEST(CampaignMedals, ProgressAndTotals) {
    // Progress is the unbroken run from index 0: index 2 is missing, so the medal at 3 does not
    // count and the answer is 2. Totals list medal 3 first, then 2, then 1.
    CampaignMedals m = {{{0, 0}, 1}, {{0, 1}, 3}, {{0, 3}, 3}, {{1, 0}, 2}};
    EXPECT_EQ(campaign_progress(m, 0), 2u);
    EXPECT_EQ(campaign_progress(m, 1), 1u);
    EXPECT_EQ(medal_totals(m, 0), (MedalTotals{2, 0, 1}));
    for (std::uint64_t s = 0; s <= 16; ++s)
        m[{0, s}] = 1;
    EXPECT_EQ(campaign_progress(m, 0), 17u);
    // A medal at index 17 is stored but does not raise the progress above 17.
    m[{0, 17}] = 3;
    EXPECT_EQ(campaign_progress(m, 0), 17u);
}

TEST(CampaignMedals, SavedInKeyOrderThroughATemporaryFile) {
    TempDir t("medals");
    const fs::path folder = t / "new/saves";
    const CampaignMedals m = {{{1, 2}, 3}, {{0, 5}, 1}};
    EXPECT_EQ(medal_lines(m), "0 5 1\n1 2 3\n");
    ASSERT_TRUE(save_campaign_medals(m, folder).has_value());
    EXPECT_EQ(read_file(folder / CAMPAIGN_MEDALS_FILE), "0 5 1\n1 2 3\n");
    EXPECT_EQ(load_campaign_medals(folder), m);
    ASSERT_TRUE(save_campaign_medals({}, folder).has_value());
    EXPECT_EQ(read_file(folder / CAMPAIGN_MEDALS_FILE), "");

    // A directory in the temporary file's place makes the save fail while the real file keeps its
    // content, here empty.
    fs::create_directory(folder / "campaign-medals.txt.tmp");
    EXPECT_FALSE(save_campaign_medals(m, folder).has_value());
    EXPECT_EQ(read_file(folder / CAMPAIGN_MEDALS_FILE), "");
}

}  // namespace
}  // namespace kelbo::game
