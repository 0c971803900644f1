/*
 * Pins the exact text that commands print as, and the 64-bit hash taken over the clock and that
 * text. The hash is built from the text, so a changed field name, field order or space also
 * changes the hash of the same command. The tests therefore compare whole strings first, then
 * check the hash function on known inputs, and last tie the two together.
 */
#include "sim/command_text.hpp"

#include <gtest/gtest.h>

#include "sim/fnv.hpp"

namespace kelbo::sim {
namespace {

// Unused bytes stay zero and anything beyond the size of the array is dropped; a name that fills
// it has no terminator.
Name31 name_of(std::string_view s) {
    Name31 n{};
    for (std::size_t i = 0; i < s.size() && i < n.size(); ++i)
        n[i] = static_cast<std::uint8_t>(s[i]);
    return n;
}

// Named fields print in braces, unnamed ones in parentheses, and an empty command as its bare
// name. Nested commands keep each layer, booleans are words, and 4294967295 must not turn into -1.
TEST(CommandText, ExactStrings) {
    struct Case {
        WorldCommand command;
        const char* text;
    };
    const Case cases[] = {
        {{cmd::SetSpeed{cmd::Delta{-1}}}, "SetSpeed(Delta(-1))"},
        {{cmd::SetSpeed{cmd::Absolute{10}}}, "SetSpeed(Absolute(10))"},
        {{cmd::TogglePause{}}, "TogglePause"},
        {{cmd::SeedRng{12345}}, "SeedRng(12345)"},
        {{cmd::SeedCrtRng{4294967295u}}, "SeedCrtRng(4294967295)"},
        {{cmd::AnswerChoice{3, 1}}, "AnswerChoice { message_id: 3, button: 1 }"},
        {{cmd::SetRuleset{Ruleset{2048}}}, "SetRuleset(Ruleset { bits: 2048 })"},
        {{cmd::Finance{FinanceCommand{finance_cmd::Bankruptcy{4}}}},
         "Finance(Bankruptcy { company: 4 })"},
        {{cmd::Finance{FinanceCommand{finance_cmd::StockTrade{1, -2, true, false}}}},
         "Finance(StockTrade { person: 1, company: -2, buy: true, flag: false })"},
        {{cmd::Build{BuildCommand{build_cmd::TrainMark{17}}}}, "Build(TrainMark { train: 17 })"},
        {{cmd::Build{BuildCommand{build_cmd::TrainClass{3, -1}}}},
         "Build(TrainClass { train: 3, class: -1 })"},
        {{cmd::Build{BuildCommand{build_cmd::StopCargo{1, 2, {0, 1, 2, 3, 255, 9}}}}},
         "Build(StopCargo { train: 1, stop: 2, cargo: [0, 1, 2, 3, 255, 9] })"},
        {{cmd::Build{BuildCommand{build_cmd::LayTrack{1, 2, 3, 4, 5, 6, 7, true, false, -8}}}},
         "Build(LayTrack { company: 1, x1: 2, y1: 3, x2: 4, y2: 5, d1: 6, d2: 7, single: true, "
         "electric: false, bridge: -8 })"},
        {{cmd::NetPlayerLeft{7}}, "NetPlayerLeft { net_id: 7 }"},
        {{cmd::SetThrottle{65535, 200}}, "SetThrottle { train: 65535, throttle: 200 }"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(command_text(c.command), c.text);
}

TEST(CommandText, NamesPrintAllThirtyOneBytes) {
    // Two letters, 65 and 66, plus 29 zeros make the 31 bytes; the padding is printed too.
    const std::string zeros29 = [] {
        std::string s;
        for (int i = 0; i < 29; ++i)
            s += ", 0";
        return s;
    }();
    EXPECT_EQ(command_text(WorldCommand{cmd::SetCompanyInfo{2, name_of("AB"), 5}}),
              "SetCompanyInfo { company: 2, name: [65, 66" + zeros29 + "], logo: 5 }");
    EXPECT_EQ(
        command_text(WorldCommand{cmd::StartCompany{FoundCompany{1, name_of("AB"), 2, 3, 4}}}),
        "StartCompany(FoundCompany { person: 1, name: [65, 66" + zeros29 +
            "], color: 2, capital: 3, player_investment: 4 })");
    EXPECT_EQ(
        command_text(WorldCommand{cmd::NetPlayerJoined{1, 2, -3, name_of("AB")}}),
        "NetPlayerJoined { net_id: 1, identity: 2, person: -3, name: [65, 66" + zeros29 + "] }");
}

TEST(CommandHash, Fnv1aVectorsAndClockBytes) {
    // Hashing nothing returns the starting value unchanged, which is what lets a hash be continued
    // from an earlier one.
    EXPECT_EQ(fnv1a64(FNV_OFFSET, std::string_view("")), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64(FNV_OFFSET, std::string_view("a")), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a64(FNV_OFFSET, std::string_view("foobar")), 0x85944171f73967e8ull);

    // The clock's four bytes, least significant first, then the text.
    const WorldCommand seed{cmd::SeedRng{12345}};
    // A clock of 1000 is 0x3E8, hence the bytes E8 03 00 00. The explicit length of 4 keeps the
    // two zero bytes, where a plain C string would stop.
    std::string input = std::string("\xe8\x03\x00\x00", 4) + "SeedRng(12345)";
    EXPECT_EQ(command_hash_continue(FNV_OFFSET, 1000, seed),
              fnv1a64(FNV_OFFSET, std::string_view(input)));
    EXPECT_NE(command_hash_continue(0, 1000, seed), command_hash_continue(0, 1001, seed));
    // A fixed result guards against a change that alters both sides of the comparison above alike.
    EXPECT_EQ(command_hash_continue(0, 1000, seed), 0x335a8d122d72b9cdull);
}

}  // namespace
}  // namespace kelbo::sim
