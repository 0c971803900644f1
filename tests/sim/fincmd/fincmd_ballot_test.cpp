/*
 * Runs merger and election ballots from the opening command to the settled result, in games small
 * enough to work out by hand. A proposal or election start is applied to the game; when no other
 * human has to vote, it returns the finished tally at once, otherwise it returns a pending ballot
 * number, and vote commands with that number close it. The tests then compare the tally, the
 * company and person records, the notices and the random seed word. The seed word has to be set
 * before the command, since its value afterwards shows how many draws the ballot used.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fincmd_fixture.hpp"
#include "formats/bytes.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/ballots/ballot.hpp"
#include "sim/fincmd/finance_quotes.hpp"
#include "sim/ballots/merger.hpp"
#include "sim/fincmd/retire.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/world/notice_layout.hpp"

namespace kelbo::sim {
namespace {

using namespace testing::fincmd;

// Slot 1 of the roster is the second company (`other`), the target.
constexpr std::size_t TARGET_SLOT = 1;
// An offer so high that every computer holder and the whole unheld block
// vote yes, and one so low (with a buyer founded this year, whose return
// is 0) that they all vote no.
constexpr std::int32_t RICH_OFFER = 65535;
constexpr std::int32_t POOR_OFFER = 0;

// A command game whose first company is the buyer, founded in the starting year, with a helper
// that adds shareholders of the target.
struct BallotGame : Game {
    BallotGame() { rec(company).set(C::founding_year, 1850); }
    // Adds a person without cash who holds this many target shares; a negative number is a short
    // position. The shares come out of the unheld block, which is the issued shares less the
    // holdings. A human holder makes the ballot wait for a vote.
    std::int32_t holder(std::int32_t shares, bool human) {
        const std::int32_t id = add_person(0.0, human);
        person_of(id).set(P::holdings[TARGET_SLOT], shares);
        return id;
    }
};

// Works on its own copy of the word, so the caller's seed stays as it was. Comparing the result
// with the world's seed word proves the exact number of draws.
std::uint32_t stepped(std::uint32_t word, int steps) {
    for (int k = 0; k < steps; ++k)
        GameRng::step(word);
    return word;
}

// Throws if the outcome is not a finished vote, so most tests assert the alternative first. The
// reference points into the outcome; from a temporary it is valid only until the end of the full
// expression.
const fo::Voted& voted(const FinanceOutcome& o) {
    return std::get<fo::Voted>(o.value);
}

TEST(Merger, ComputerHoldersResolveWithinTheProposal) {
    struct Offer {
        std::int32_t offer;
        bool passed;
    };
    for (const Offer k : {Offer{RICH_OFFER, true}, Offer{POOR_OFFER, false}}) {
        BallotGame g;
        g.person_of(g.person).set(P::holdings[TARGET_SLOT], 1000);  // the buyer's chairman
        const std::int32_t a = g.holder(3000, false);
        const std::int32_t b = g.holder(2000, false);  // the target's own chairman
        // The chairmanship is kept on both sides, in the person and in the company, so the two
        // must be set together.
        g.person_of(b).set(P::chaired_company, g.other);
        g.rec(g.other).set(C::chairman, b);
        g.world.seed_word = 77;
        const double cash_a = g.person_of(a).get(P::cash);

        const FinanceOutcome o = g.apply({fc::MergerPropose{g.company, g.other, k.offer}});
        ASSERT_TRUE(std::holds_alternative<fo::Voted>(o.value)) << k.offer;
        const BallotResult& t = voted(o).tally;
        EXPECT_EQ(voted(o).passed, k.passed);
        // One draw for the offer, two for each computer holder.
        EXPECT_EQ(g.world.seed_word, stepped(77, 5));
        // Nobody else has to be asked, so no proposal stays open.
        EXPECT_TRUE(g.world.merger_proposals.empty());
        if (k.passed) {
            EXPECT_EQ(t.yes_votes,
                      (std::vector<VoteShares>{{g.person, 1000}, {a, 3000}, {b, 2000}}));
            // The unheld block is 50000 - 1000 - 3000 - 2000 = 44000 and votes as one.
            EXPECT_EQ(t.public_yes, 44000);
            EXPECT_EQ(t.total_yes, 50000);
            EXPECT_EQ(t.total_no, 0);
            EXPECT_EQ(g.person_of(a).get(P::cash), cash_a + 3000.0 * RICH_OFFER);
            EXPECT_EQ(g.rec(g.other).get(C::active), 0);
            EXPECT_EQ(g.state().get(StateBlock::company_count), 1);
            EXPECT_EQ(g.person_of(a).get(P::holdings[TARGET_SLOT]), 0);
            EXPECT_EQ(g.person_of(b).get(P::chaired_company), 0);
            // The two companies start with 1e6 each, which the merger joins into 2e6. The buyer
            // pays the offer for all 50000 shares, the unheld ones too, and its cash may go far
            // below zero.
            EXPECT_EQ(g.rec(g.company).get(C::balance[0]), 2e6 - 50000.0 * RICH_OFFER);
            // A passed merger posts the vote notice and then the takeover notice; a failed one
            // posts the vote alone.
            ASSERT_EQ(g.sim().notices.size(), 2u);
            EXPECT_EQ(g.sim().notices[1].bytes[0], NOTICE_TAKEOVER);
        } else {
            EXPECT_EQ(t.yes_votes, (std::vector<VoteShares>{{g.person, 1000}}));
            EXPECT_EQ(t.no_votes, (std::vector<VoteShares>{{a, 3000}, {b, 2000}}));
            EXPECT_EQ(t.public_no, 44000);
            // 44000 unheld, 3000 and 2000 make 49000; the other 1000 are the buyer's chairman's
            // yes.
            EXPECT_EQ(t.total_no, 49000);
            // A failed attempt is stamped on the buyer, not on the target.
            EXPECT_EQ(g.rec(g.company).get(C::merger_attempt_time), NOW);
            EXPECT_EQ(g.rec(g.other).get(C::active), 1);
            ASSERT_EQ(g.sim().notices.size(), 1u);
        }
        const auto& n = g.sim().notices[0].bytes;
        EXPECT_EQ(n[0], NOTICE_MERGER_VOTE);
        EXPECT_EQ(n[1], k.passed ? 1 : 0);
        // The total of yes shares is stored in the notice as a little-endian 32-bit number at byte
        // 84: 50000 when passed, 1000 when not.
        EXPECT_EQ(formats::load_le<std::int32_t>(n, 84), t.total_yes);
        // The whole tally stands beside the notice list, named by its index.
        ASSERT_EQ(g.sim().vote_notices.size(), 1u);
        formats::RecordFaults faults;
        EXPECT_EQ(formats::RecordView<VoteNoticeRecord>(n, faults).get(VoteNoticeRecord::entry),
                  0u);
        EXPECT_EQ(g.sim().vote_notices[0].tally, t);
    }
}

// The vote rule written out step by step, apart from the code under test:
// one draw makes the offer's attractiveness, two more make each computer
// holder's vote.
struct ExpectedVote {
    // The offer's appeal as a fraction; it may fall outside 0 to 1, so it is clamped before it is
    // applied to the unheld block.
    double attract = 0.0;
    std::vector<bool> yes;  // one per computer holder, in person-list order
    // The generator's state after the last draw, to be compared with the world's seed word.
    std::uint32_t word = 0;
};
// Call this before the proposal is applied: a passed merger retires the target whose record is
// read here. The seed is a copy, and chairs_target must follow the order of the person list,
// because the draws are handed out in that order. The narrowing to float at each step belongs to
// the rule; without it a close vote could tip the other way.
ExpectedVote expected_vote(BallotGame& g, std::int32_t offer, std::uint32_t word,
                           const std::vector<bool>& chairs_target) {
    Sim& sim = g.sim();
    const std::int32_t pt = company_share_price_move(sim, NOW, g.other, 0, false);
    auto target = CompanyFinance::load(g.rec(g.other).bytes());
    const double v = target->fundamental_value(FinanceEnv::for_company(sim, NOW, g.other));
    const std::int32_t pb = company_share_price_move(sim, NOW, g.company, 0, false);
    const FinanceEnv env = FinanceEnv::for_company(sim, NOW, g.company);
    const double ret = five_year_weighted_return(*CompanyFinance::load(g.rec(g.company).bytes()),
                                                 env.year, env.month, pb);
    const std::uint32_t r0 = GameRng::step(word);
    // The fair value is the mean of the target's fundamental value and its market price.
    const double fair = (v + static_cast<float>(pt)) * 0.5;
    // A fair value below about 1 counts as 1, so a worthless target cannot cause a division by
    // zero.
    const double divisor = fair < 0.9999999701976776 ? 1.0 : static_cast<float>(fair);
    // No modifier of the offer: its factor is 1.
    const double premium = offer / divisor - 1.0;
    // With a fair value of 20, an offer of 30 is a premium of 0.5, which gives 0.5 * 0.7 + 0.1 =
    // 0.45.
    const float a1 = static_cast<float>(premium * 0.7 + 0.1);
    // The buyer's return counts by a third of its distance from 0.1: a return of 0 lowers 0.45 to
    // about 0.417.
    const float a2 = static_cast<float>(a1 + (ret - 0.1) * 0.3333333333333333);
    ExpectedVote e;
    // The draw shifts the appeal by -0.10 to +0.10 in steps of 0.01. The cast to int comes before
    // the subtraction, as an unsigned remainder below 10 would wrap around.
    e.attract = static_cast<float>(a2 + (static_cast<int>(r0 % 21) - 10) * 0.01);
    for (const bool chairs : chairs_target) {
        // A computer holder starts 0.1 below the offer's appeal, and the target's own chairman a
        // further 0.45 below that.
        float base = static_cast<float>(e.attract - 0.1);
        if (chairs) base = static_cast<float>(base - 0.45);
        // The two draws must stay in this order: the first shifts the mood, the second is the
        // threshold it has to beat.
        const std::uint32_t r1 = GameRng::step(word);
        const std::uint32_t r2 = GameRng::step(word);
        const float mood = static_cast<float>(base + (static_cast<int>(r1 % 41) - 20) * 0.01);
        // The threshold runs from 0 to 100 and must be exceeded. A mood of 0.425 says yes to draws
        // 0 to 42; a mood of 0 or less says no to every draw, and one above 1 says yes to every
        // draw.
        e.yes.push_back(mood * 100.0 > r2 % 101);
    }
    e.word = word;
    return e;
}

TEST(Merger, AMiddlingOfferLetsTheDrawsDecide) {
    // Ten computer holders of 2000 shares each; the first chairs the target.
    constexpr int HOLDERS = 10;
    constexpr std::int32_t HELD = 2000;
    int yes_seen = 0;
    int no_seen = 0;
    // Several seeds are needed because a single one might have all holders agree, which the counts
    // after the loop would not accept.
    for (const std::uint32_t seed : {1u, 77u, 4242u, 0xDEADBEEFu}) {
        BallotGame g;
        std::vector<std::int32_t> ids;
        std::vector<bool> chairs;
        for (int k = 0; k < HOLDERS; ++k) {
            ids.push_back(g.holder(HELD, false));
            chairs.push_back(k == 0);
        }
        g.person_of(ids[0]).set(P::chaired_company, g.other);
        g.rec(g.other).set(C::chairman, ids[0]);
        // About half again the target's price of 20.
        const std::int32_t offer = 30;
        // Worked out first, while both companies still stand as the proposal will find them.
        const ExpectedVote e = expected_vote(g, offer, seed, chairs);
        // The appeal has to stay in the middle range; near either end the holders would agree
        // whatever they drew.
        ASSERT_GT(e.attract, 0.2) << seed;
        ASSERT_LT(e.attract, 0.9) << seed;
        g.world.seed_word = seed;

        const FinanceOutcome o = g.apply({fc::MergerPropose{g.company, g.other, offer}});
        ASSERT_TRUE(std::holds_alternative<fo::Voted>(o.value)) << seed;
        EXPECT_EQ(g.world.seed_word, e.word) << seed;
        // 21 draws: one for the offer and two for each of the ten holders, the chairman among
        // them.
        EXPECT_EQ(g.world.seed_word, stepped(seed, 1 + 2 * HOLDERS)) << seed;
        std::vector<VoteShares> yes;
        std::vector<VoteShares> no;
        std::int32_t yes_shares = 0;
        for (int k = 0; k < HOLDERS; ++k) {
            (e.yes[k] ? yes : no).push_back({ids[k], HELD});
            yes_shares += e.yes[k] ? HELD : 0;
            (e.yes[k] ? yes_seen : no_seen) += 1;
        }
        const BallotResult& t = voted(o).tally;
        EXPECT_EQ(t.yes_votes, yes) << seed;
        EXPECT_EQ(t.no_votes, no) << seed;
        const std::int32_t unheld = 50000 - HOLDERS * HELD;
        // The block splits by the appeal, and its yes part is cut down to whole thousands. With
        // 30000 unheld shares and an appeal of 0.41, 12300 becomes 12000.
        const std::int32_t block =
            static_cast<std::int32_t>(std::clamp(e.attract, 0.0, 1.0) * unheld) / 1000 * 1000;
        EXPECT_EQ(t.public_yes, block) << seed;
        EXPECT_EQ(t.total_yes, block + yes_shares) << seed;
        // Passing takes more than 25000 of the 50000 shares. A block of 12000 needs seven holders
        // (26000), since six reach only 24000.
        EXPECT_EQ(voted(o).passed, block + yes_shares > 25000) << seed;
    }
    // The draws split the holders: some say yes, some no.
    EXPECT_GT(yes_seen, 0);
    EXPECT_GT(no_seen, 0);
}

TEST(Merger, HumanVotesMatchTheirPersonsAfterThePoolChanged) {
    BallotGame g;
    // Holds no shares and so gets no vote; added first so that removing this person later shifts
    // the people behind in the list.
    const std::int32_t gone = g.holder(0, true);
    const std::int32_t h1 = g.holder(30000, true);
    const std::int32_t h2 = g.holder(1000, true);
    const FinanceOutcome o = g.apply({fc::MergerPropose{g.company, g.other, POOR_OFFER}});
    EXPECT_EQ(o, (FinanceOutcome{fo::VotePending{1}}));
    const auto rows = pending_votes(g.sim(), g.world);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].person, h1);
    EXPECT_EQ(rows[0].shares, 30000);
    EXPECT_EQ(rows[1].person, h2);
    EXPECT_TRUE(rows[1].is_merger);

    // A person leaving the pool moves no one's vote.
    pool_free(g.map().pool(P::pool), static_cast<std::uint64_t>(gone));
    // The ballot stays open because h2 has not voted yet.
    EXPECT_EQ(g.apply({fc::MergerVote{1, h1, true}}), (FinanceOutcome{fo::VotePending{1}}));
    EXPECT_EQ(g.apply({fc::MergerVote{1, gone, true}}),
              (FinanceOutcome{fo::Rejected{code(Code::ObjectGone)}}));
    const FinanceOutcome done = g.apply({fc::MergerVote{1, h2, false}});
    ASSERT_TRUE(std::holds_alternative<fo::Voted>(done.value));
    // h1's 30000 shares are more than half of 50000, so the merger passes although h2 and the
    // unheld 19000 are against it.
    EXPECT_TRUE(voted(done).passed);
    EXPECT_EQ(voted(done).tally.yes_votes, (std::vector<VoteShares>{{h1, 30000}}));
    EXPECT_EQ(voted(done).tally.no_votes, (std::vector<VoteShares>{{h2, 1000}}));
    // The last vote closed the ballot, and its number is no longer known.
    EXPECT_EQ(g.apply({fc::MergerVote{1, h2, false}}),
              (FinanceOutcome{fo::Rejected{code(Code::NoSuchBallot)}}));
}

TEST(Merger, MoreThanHalfOfTheSharesMustVoteYes) {
    // Exactly half of the 1000000 shares fails; a single share more passes.
    for (const std::int32_t yes : {500000, 500001}) {
        BallotGame g;
        g.rec(g.other).set(C::shares, 1000000);
        const std::int32_t h = g.holder(yes, true);
        ASSERT_EQ(g.apply({fc::MergerPropose{g.company, g.other, POOR_OFFER}}),
                  (FinanceOutcome{fo::VotePending{1}}));
        const FinanceOutcome o = g.apply({fc::MergerVote{1, h, true}});
        EXPECT_EQ(voted(o).passed, yes == 500001) << yes;
        // The unheld block gives no yes at this offer, so the holder's shares alone decide.
        EXPECT_EQ(voted(o).tally.public_yes, 0);
    }
}

TEST(Merger, BondsPastTheTwentiethFoldAndShortsPay) {
    BallotGame g;
    auto buyer = g.rec(g.company);
    buyer.set(C::bond_count, 19);
    for (std::size_t k = 0; k < 19; ++k)
        buyer.set(C::bond_principal[k], 1000);
    // balance[6] carries the debt as a negative sum of the principals. Setting the bonds does not
    // update it, so the test keeps it in step by hand.
    buyer.set(C::balance[6], -19000.0);
    auto target = g.rec(g.other);
    target.set(C::bond_count, 3);
    target.set(C::bond_principal[0], 2000);
    target.set(C::bond_principal[1], 3000);
    target.set(C::bond_principal[2], 4000);
    target.set(C::balance[6], -9000.0);
    target.set(C::track_laid, 5);
    buyer.set(C::track_laid, 7);
    const std::int32_t shorter = g.holder(-2000, false);
    // Enough cash to pay for the short position: 2000 shares at 65535 cost 131070000.
    g.person_of(shorter).set(P::cash, 1e9);

    const FinanceOutcome o = g.apply({fc::MergerPropose{g.company, g.other, RICH_OFFER}});
    ASSERT_TRUE(voted(o).passed);
    const auto c = g.rec(g.company);
    EXPECT_EQ(c.get(C::bond_count), 20);
    // The buyer has room for one more bond, so the target's three become a single one of 2000 +
    // 3000 + 4000 = 9000.
    EXPECT_EQ(c.get(C::bond_principal[19]), 9000);
    EXPECT_EQ(c.get(C::balance[6]), -28000.0);
    EXPECT_EQ(c.get(C::track_laid), 12);
    // A short holder is settled with the sign reversed: he pays the offer for each missing share
    // and ends with a holding of 0.
    EXPECT_EQ(g.person_of(shorter).get(P::cash), 1e9 - 2000.0 * RICH_OFFER);
    EXPECT_EQ(g.person_of(shorter).get(P::holdings[TARGET_SLOT]), 0);
}

// A record of the kind, sized to its layout, with its owner field set.
template <typename Layout, typename Field, typename Value>
std::int32_t owned(BallotGame& g, Field owner, Value company) {
    // The pool's record size is set before the allocation, so that it agrees with the zeroed bytes
    // handed in.
    g.map().pool(Layout::pool).record_size = Layout::size;
    const auto id = static_cast<std::int32_t>(
        *pool_alloc(g.map(), Layout::pool, formats::Bytes(Layout::size, 0)));
    find_record_mut<Layout>(g.map(), id)->set(owner, company);
    return id;
}

TEST(Merger, TheBuyerTakesOverTheTargetsProperty) {
    BallotGame g;
    // The owner fields differ in width: a byte for track, 16 bits for a building. The ids are
    // therefore cast to match.
    const auto target_byte = static_cast<std::uint8_t>(g.other);
    const std::int32_t track = owned<TrackRecord>(g, TrackRecord::owner, target_byte);
    const std::int32_t own_track =
        owned<TrackRecord>(g, TrackRecord::owner, static_cast<std::uint8_t>(g.company));
    const std::int32_t train = owned<TrainRecord>(g, TrainRecord::company, g.other);
    const std::int32_t station = owned<StationRecord>(g, StationRecord::owner, g.other);
    const std::int32_t building =
        owned<IndustryRecord>(g, IndustryRecord::owner, static_cast<std::int16_t>(g.other));
    // Owned by neither company, this one must come through the merger unchanged.
    const std::int32_t elsewhere =
        owned<IndustryRecord>(g, IndustryRecord::owner, static_cast<std::int16_t>(99));
    g.rec(g.company).set(C::train_count, 4);
    g.rec(g.company).set(C::station_count, 2);

    ASSERT_TRUE(voted(g.apply({fc::MergerPropose{g.company, g.other, RICH_OFFER}})).passed);
    const auto buyer_byte = static_cast<std::uint8_t>(g.company);
    EXPECT_EQ(find_record<TrackRecord>(g.map(), track)->get(TrackRecord::owner), buyer_byte);
    EXPECT_EQ(find_record<TrackRecord>(g.map(), own_track)->get(TrackRecord::owner), buyer_byte);
    EXPECT_EQ(find_record<TrainRecord>(g.map(), train)->get(TrainRecord::company), g.company);
    EXPECT_EQ(find_record<StationRecord>(g.map(), station)->get(StationRecord::owner), g.company);
    EXPECT_EQ(find_record<IndustryRecord>(g.map(), building)->get(IndustryRecord::owner),
              g.company);
    EXPECT_EQ(find_record<IndustryRecord>(g.map(), elsewhere)->get(IndustryRecord::owner), 99);
    // The counts are added to, not taken afresh: 4 becomes 5 for one train, where a recount of the
    // records would give 1.
    EXPECT_EQ(g.rec(g.company).get(C::train_count), 5);
    EXPECT_EQ(g.rec(g.company).get(C::station_count), 3);
}

TEST(Merger, RetireRemovesTheRosterSlotFromEveryHolding) {
    BallotGame g;
    for (int k = 0; k < 3; ++k)
        g.add_company(10000, 20.0f);  // slots 2, 3, 4
    const std::int32_t retired = *company_at_slot(g.sim(), 2);
    const std::int32_t p = g.holder(0, false);
    // Different amounts in each slot, 100 to 500, show which holding moved where.
    for (std::size_t s = 0; s < 5; ++s)
        g.person_of(p).set(P::holdings[s], static_cast<std::int32_t>(100 * (s + 1)));
    g.rec(retired).set(C::manager, 7);
    g.state().set(StateBlock::manager_taken[7], static_cast<std::uint8_t>(retired));
    g.rec(retired).set(C::chairman, p);
    g.person_of(p).set(P::chaired_company, retired);

    company_retire(g.sim(), retired, true);
    std::vector<std::int32_t> held;
    for (std::size_t s = 0; s < 5; ++s)
        held.push_back(g.person_of(p).get(P::holdings[s]));
    // The 300 of slot 2 are gone, 400 and 500 move down one slot, and the freed last slot is
    // cleared. Without the shift the holdings would point at the wrong companies.
    EXPECT_EQ(held, (std::vector<std::int32_t>{100, 200, 400, 500, 0}));
    EXPECT_EQ(g.state().get(StateBlock::company_count), 4);
    EXPECT_FALSE(company_roster_slot(g.sim(), retired).found);
    EXPECT_EQ(g.state().get(StateBlock::manager_taken[7]), 0);
    // -1 stands for no manager. The retired record can still be read; it is only marked inactive.
    EXPECT_EQ(g.rec(retired).get(C::manager), -1);
    EXPECT_EQ(g.person_of(p).get(P::chaired_company), 0);
    EXPECT_EQ(g.rec(retired).get(C::active), 0);

    // A manager index outside the table is no manager: nothing is freed.
    const std::int32_t next = *company_at_slot(g.sim(), 2);
    g.rec(next).set(C::manager, 200);
    // Entry 0 is given to the same company, so a stray release through the bad index would show up
    // here.
    g.state().set(StateBlock::manager_taken[0], static_cast<std::uint8_t>(next));
    company_retire(g.sim(), next, false);
    EXPECT_EQ(g.rec(next).get(C::manager), 200);
    EXPECT_EQ(g.state().get(StateBlock::manager_taken[0]), static_cast<std::uint8_t>(next));
}

TEST(Election, ChallengerWithMostSharesWinsAtOnce) {
    BallotGame g;
    // 30000 of 50000 shares are a majority. The challenger is human, but starting the election
    // already counts as his vote, so nothing is left pending.
    const std::int32_t challenger = g.holder(30000, true);
    g.world.seed_word = 5;
    const FinanceOutcome o = g.apply({fc::ElectionStart{g.other, challenger}});
    ASSERT_TRUE(std::holds_alternative<fo::Voted>(o.value));
    EXPECT_TRUE(voted(o).passed);
    // One draw for the support; there are no computer holders to draw for.
    EXPECT_EQ(g.world.seed_word, stepped(5, 1));
    EXPECT_EQ(g.rec(g.other).get(C::chairman), challenger);
    EXPECT_EQ(g.person_of(challenger).get(P::chaired_company), g.other);
    ASSERT_EQ(g.sim().notices.size(), 2u);
    EXPECT_EQ(g.sim().notices[0].bytes[0], NOTICE_ELECTION_VOTE);
    ASSERT_EQ(g.sim().vote_notices.size(), 1u);
    EXPECT_EQ(g.sim().vote_notices[0].tally, voted(o).tally);
    EXPECT_TRUE(g.world.elections.empty());
}

TEST(Election, AFailedChallengerWaitsAYear) {
    BallotGame g;
    const std::int32_t challenger = g.holder(10000, true);
    g.person_of(challenger).set(P::standing, 40);
    const std::int32_t chairman = g.holder(5000, false);
    g.rec(g.other).set(C::chairman, chairman);
    g.rec(g.other).set(C::chairman_standing, 60);
    g.person_of(chairman).set(P::chaired_company, g.other);
    g.holder(1000, false);
    g.world.seed_word = 9;
    const FinanceOutcome o = g.apply({fc::ElectionStart{g.other, challenger}});
    ASSERT_TRUE(std::holds_alternative<fo::Voted>(o.value));
    EXPECT_FALSE(voted(o).passed);
    // The support is below 0 whatever the draw: the block votes no.
    EXPECT_EQ(voted(o).tally.public_yes, 0);
    // 50000 less the holdings of 10000, 5000 and 1000.
    EXPECT_EQ(voted(o).tally.public_no, 34000);
    // One draw for the support, none for the computer chairman (he votes
    // no), two for the other computer holder.
    EXPECT_EQ(g.world.seed_word, stepped(9, 3));
    EXPECT_EQ(g.rec(g.other).get(C::chairman), chairman);
    // The failed attempt is stamped on the challenger, and the wait is counted from it.
    EXPECT_EQ(g.person_of(challenger).get(P::job_attempt_time), NOW);
    // One minute short of a full year is still refused, and exactly a year is enough. The minute
    // is passed in, so the game's clock need not move.
    EXPECT_EQ(g.check({fc::ElectionStart{g.other, challenger}}, NOW + MINUTES_PER_YEAR - 1),
              code(Code::JobChangeRecent));
    EXPECT_EQ(g.check({fc::ElectionStart{g.other, challenger}}, NOW + MINUTES_PER_YEAR),
              std::nullopt);
}

TEST(Election, AHumanChairmanMustVote) {
    BallotGame g;
    const std::int32_t challenger = g.holder(10000, true);
    const std::int32_t chairman = g.holder(20000, true);
    g.rec(g.other).set(C::chairman, chairman);
    g.person_of(chairman).set(P::chaired_company, g.other);
    // The chairman is human and holds shares, so the election waits for him; unlike a computer
    // chairman, he is not counted as a no by himself.
    EXPECT_EQ(g.apply({fc::ElectionStart{g.other, challenger}}),
              (FinanceOutcome{fo::VotePending{1}}));
    // An unknown challenger is refused and does not disturb the ballot already open.
    EXPECT_EQ(g.apply({fc::ElectionStart{g.other, 999}}),
              (FinanceOutcome{fo::Rejected{code(Code::ObjectGone)}}));
    const FinanceOutcome o = g.apply({fc::ElectionVote{1, chairman, false}});
    ASSERT_TRUE(std::holds_alternative<fo::Voted>(o.value));
    EXPECT_EQ(voted(o).tally.no_votes, (std::vector<VoteShares>{{chairman, 20000}}));
}

}  // namespace
}  // namespace kelbo::sim
