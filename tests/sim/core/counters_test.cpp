#include "sim/core/counters.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kelbo::sim;

TEST(StepCounters, CountsPerStepAndOrdersByBytes) {
    StepCounters c;
    EXPECT_EQ(c.count("day_end"), 0u);
    for (int i = 0; i < 3; ++i)
        record_step(c, "day_end");
    record_step(c, "lot_expiry_scan");
    record_step(c, "lot_expiry");
    record_step(c, "Zeta");  // upper case sorts before lower case by bytes
    EXPECT_EQ(c.count("day_end"), 3u);
    EXPECT_EQ(c.counts.size(), 4u);
    std::vector<std::string> keys;
    for (const auto& [k, n] : c.counts)
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Zeta", "day_end", "lot_expiry", "lot_expiry_scan"}));
}

TEST(StepCounters, NamesFromReusedTextAndCopiesCountApart) {
    // Many names through one buffer whose text changes in place, more names
    // than there are hints, interleaved with a literal: each counts alone.
    StepCounters c;
    std::string name(12, ' ');
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 50; ++k) {
            name = "step_" + std::to_string(1000 + k);
            record_step(c, name);
            record_step(c, "day_end");
        }
    }
    record_step(c, std::string_view());
    EXPECT_EQ(c.counts.size(), 52u);
    for (int k = 0; k < 50; ++k)
        EXPECT_EQ(c.count("step_" + std::to_string(1000 + k)), 3u) << k;
    EXPECT_EQ(c.count("day_end"), 150u);
    EXPECT_EQ(c.count(""), 1u);
    // A copy and its original go on counting each their own.
    StepCounters copy = c;
    EXPECT_EQ(copy, c);
    record_step(copy, "day_end");
    record_step(c, "step_1000");
    EXPECT_EQ(copy.count("day_end"), 151u);
    EXPECT_EQ(c.count("day_end"), 150u);
    EXPECT_EQ(copy.count("step_1000"), 3u);
    EXPECT_EQ(c.count("step_1000"), 4u);
    StepCounters moved = std::move(copy);
    record_step(moved, "day_end");
    EXPECT_EQ(moved.count("day_end"), 152u);
}

TEST(StepTimes, TimersAddUpUnderTheirStep) {
    StepTimes t;
    EXPECT_EQ(t.total("train_path_search"), 0u);
    { const StepTimer a(t, "train_path_search"); }
    ASSERT_EQ(t.nanoseconds.count("train_path_search"), 1u);
    const std::uint64_t first = t.total("train_path_search");
    {
        const StepTimer b(t, "train_path_search");
        const StepTimer c(t, "station_recompute");
    }
    EXPECT_GE(t.total("train_path_search"), first);
    EXPECT_EQ(t.nanoseconds.size(), 2u);
    // Copies are independent, as the Sim's copies are.
    StepTimes copy = t;
    { const StepTimer d(t, "day_end"); }
    EXPECT_EQ(copy.nanoseconds.size(), 2u);
    EXPECT_EQ(t.nanoseconds.size(), 3u);
}

TEST(DeviationNotes, KeepsFirstTextsAndCountsHits) {
    DeviationNotes d;
    EXPECT_EQ(d.find("player_persona_texts"), nullptr);
    note_deviation(d, "player_persona_texts", "first note", "first ref");
    note_deviation(d, "player_persona_texts", "second note", "second ref");
    const DeviationNote* n = d.find("player_persona_texts");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->note, "first note");
    EXPECT_EQ(n->reference, "first ref");
    EXPECT_EQ(n->hits, 2u);
    // Copies are independent (undo and probing copies roll counts back).
    DeviationNotes copy = d;
    note_deviation(d, "pool_grow", "x", "y");
    EXPECT_NE(copy, d);
    EXPECT_EQ(copy.notes.size(), 1u);
}

}  // namespace
