// The trading, merger and vote dialogs drawn through the interface renderer
// over the dimmed game, with the synthetic interface artwork.
#include <gtest/gtest.h>

#include "artwork/art_fixture.hpp"
#include "fin_fixture.hpp"
#include "game/artwork/artwork.hpp"
#include "ui_golden.hpp"

namespace kelbo::game {
namespace {

using FinanceGoldenTest = gpu::GlTest;
using fin_test::D;

// One game with the synthetic artwork and a 640 by 480 window serves the three cases in turn. Each
// case empties the dialog stack, pushes its own payload and compares the drawn screen with the
// golden of that name. The merger proposal is stored before the loop with id 7, the number the
// vote payload carries, and that payload repeats its buyer, target and offer of 30.
TEST_F(FinanceGoldenTest, TradeMergerAndVoteDialogs) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    fin_test::FinGame t;
    t.app.artwork = art;
    t.app.window_width = 640;
    t.app.window_height = 480;
    sim::MergerProposal m;
    m.id = 7;
    m.buyer = static_cast<std::uint16_t>(t.other);
    m.target = static_cast<std::uint16_t>(t.home);
    m.offer = 30;
    m.voters = {{t.person}, {0}, {0}};
    t.game().world.merger_proposals.push_back(m);
    struct Case {
        std::string golden;
        FinanceDialog payload;
    };
    const Case cases[] = {
        {"finance_trade", {D::StockTrade, 0, t.other}},
        {"finance_merger", {D::MergerOffer, 0, t.home, t.other, 21}},
        {"finance_vote", {D::Vote, 0, 7, t.person, t.other, t.home, 30, 2500, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // Without this the dialogs of earlier cases would stay open beside the new one.
        t.dialogs().clear();
        t.app.push_dialog(finance_dialog(c.payload));
        ASSERT_TRUE(t.view());
        const std::string failure = test::compare_ui_golden(t.app, 640, 480, c.golden);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace
}  // namespace kelbo::game
