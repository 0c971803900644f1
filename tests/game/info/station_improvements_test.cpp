/*
 * Checks how an improvements mask becomes a list of names. One small text table is run through
 * station_improvement_names with and without texts, and the fallback supplies the name where the
 * table has none or an empty one. The result follows bit order, not the order the mask was written
 * in.
 */
#include "game/info/station_improvements.hpp"

#include <gtest/gtest.h>

namespace kelbo::game {
namespace {

std::string fallback(std::uint32_t bit) {
    return "Improvement bit " + std::to_string(bit);
}

TEST(StationImprovements, NamedBitsInOrderFromTheirClassicTexts) {
    // The texts are numbered from the first size's, whatever entry the
    // section's marker opens on.
    formats::LngTable table;
    table.sections = {{"STATION_BUILDINGS", 1042}};
    table.texts = {{1042, "Station buildings"},
                   {1043, "Post Office"},
                   {1046, "Restaurant"},
                   {1047, ""},
                   {1058, "Hotel"}};

    EXPECT_EQ(station_improvement_names(0xFFFFFFFF, nullptr, fallback).size(), 19u);
    EXPECT_EQ(station_improvement_names(0b1000, nullptr, fallback),
              std::vector<std::string>{"Improvement bit 3"});
    // Bit k reads text 1043 + k: bit 0 gives Post Office, bit 3 gives 1046 and bit 15 gives 1058.
    // Bit 4 lands on the empty 1047, so the fallback names it. Bits 12 and 22 add nothing, not
    // even a fallback name.
    EXPECT_EQ(
        station_improvement_names(
            (1u << 0) | (1u << 4) | (1u << 12) | (1u << 15) | (1u << 22) | (1u << 3), &table,
            fallback),
        (std::vector<std::string>{"Post Office", "Restaurant", "Improvement bit 4", "Hotel"}));
    // An empty name from the fallback is dropped instead of leaving a blank entry.
    EXPECT_TRUE(station_improvement_names(0b11, nullptr, [](std::uint32_t) {
                    return std::string();
                }).empty());
}

}  // namespace
}  // namespace kelbo::game
