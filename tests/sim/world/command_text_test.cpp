/*
 * Fixes the exact text that world, construction and financial commands print as, and the hash
 * computed from that text. The tables pair a command with its expected string, so a renamed field,
 * a changed order or a value printed with the wrong sign fails the comparison. Map error texts are
 * held to exact strings in the same way. The last test joins text and hash: command_hash_continue
 * must equal an FNV-1a run over the clock's bytes followed by the command's text, so new wording
 * also means a new hash.
 */
#include "sim/world/command_text.hpp"

#include <gtest/gtest.h>

#include "sim/core/fnv.hpp"

namespace kelbo::sim {
namespace {

// Value initialization zeroes the bytes that the text does not reach, so "AB" becomes 65, 66 and
// 29 zeros. Text longer than the array is cut, with no closing zero.
Name31 name_of(std::string_view s) {
    Name31 n{};
    for (std::size_t i = 0; i < s.size() && i < n.size(); ++i)
        n[i] = static_cast<std::uint8_t>(s[i]);
    return n;
}

TEST(CommandText, ExactStrings) {
    struct Case {
        WorldCommand command;
        const char* text;
    };
    // Three shapes occur: a bare name for a command with no fields, parentheses around a single
    // wrapped value, and braces with named fields. Build and Finance nest the inner command's text
    // in their parentheses. The value 4294967295 would print as -1 if it went through a signed
    // 32-bit type.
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

TEST(CommandText, WideUnsignedValuesPrintUnsigned) {
    EXPECT_EQ(command_text(WorldCommand{cmd::SetRuleset{Ruleset{0xffffffffffffffffull}}}),
              "SetRuleset(Ruleset { bits: 18446744073709551615 })");
    // 2 to the power of 63 is the first value that a signed 64-bit integer cannot hold.
    // ruleset_text gives the inner part that SetRuleset wraps in parentheses.
    EXPECT_EQ(ruleset_text(Ruleset{0x8000000000000000ull}),
              "Ruleset { bits: 9223372036854775808 }");
}

// Every remaining construction and financial variant, with its field names
// and order.
TEST(CommandText, EveryBuildAndFinanceVariant) {
    // These cases hold a bare BuildCommand, so the expected text starts at the variant's name,
    // without the Build(...) that a WorldCommand puts around it.
    struct BuildCase {
        BuildCommand command;
        const char* text;
    };
    namespace b = build_cmd;
    const BuildCase builds[] = {
        {{b::Bulldoze{1, 2, 3, 4}}, "Bulldoze { company: 1, x: 2, y: 3, radius: 4 }"},
        {{b::Build{1, 2, 3, 4, -5}}, "Build { company: 1, x: 2, y: 3, shape: 4, hint: -5 }"},
        {{b::Improve{7, 4294967295u}}, "Improve { station: 7, mask: 4294967295 }"},
        {{b::BuyTrain{1, 2, 3, -1}},
         "BuyTrain { company: 1, station: 2, engine: 3, copy_from: -1 }"},
        {{b::InsertStop{1, 2, 3, true, 4, 5}},
         "InsertStop { train: 1, k: 2, station: 3, waypoint: true, x: 4, y: 5 }"},
        {{b::DeleteStop{1, 2}}, "DeleteStop { train: 1, k: 2 }"},
        {{b::DeleteTrain{9}}, "DeleteTrain { train: 9 }"},
        {{b::ReplaceEngine{1, 2}}, "ReplaceEngine { train: 1, engine: 2 }"},
        {{b::TrainGotoStop{1, 2}}, "TrainGotoStop { train: 1, stop: 2 }"},
        {{b::StopWait{1, 2, -128}}, "StopWait { train: 1, stop: 2, mode: -128 }"},
        {{b::ConsistCars{1, 2, {1, 2, 3, 4, 5, 6, 7, 8}}},
         "ConsistCars { train: 1, stop: 2, cars: [1, 2, 3, 4, 5, 6, 7, 8] }"},
        {{b::StopSell{1, 2, 255}}, "StopSell { train: 1, stop: 2, mode: 255 }"},
        {{b::TerritoryRights{1, 2, 3, -4}},
         "TerritoryRights { company: 1, territory: 2, mask: 3, price: -4 }"},
        {{b::TradeIndustry{1, 2, false}}, "TradeIndustry { company: 1, building: 2, buy: false }"},
        {{b::TrainThrottle{1, 200}}, "TrainThrottle { train: 1, value: 200 }"},
    };
    for (const BuildCase& c : builds)
        EXPECT_EQ(command_text(c.command), c.text);

    struct FinanceCase {
        FinanceCommand command;
        const char* text;
    };
    namespace f = finance_cmd;
    // The dividend's bits print as a plain integer, 0x3f800000 being 1065353216 in decimal, so no
    // floating-point formatting enters the text.
    const FinanceCase finances[] = {
        {{f::ResignChairman{1, 2}}, "ResignChairman { person: 1, company: 2 }"},
        {{f::SetManager{1, -1}}, "SetManager { company: 1, manager: -1 }"},
        {{f::StockIssue{1, 2}}, "StockIssue { company: 1, n: 2 }"},
        {{f::SetDividend{1, 0x3f800000u}}, "SetDividend { company: 1, dividend_bits: 1065353216 }"},
        {{f::BondIssue{1, 500000, 20}}, "BondIssue { company: 1, principal: 500000, term: 20 }"},
        {{f::BondRepay{1, 2}}, "BondRepay { company: 1, bond: 2 }"},
        {{f::MergerPropose{1, 2, 3}}, "MergerPropose { buyer: 1, target: 2, offer: 3 }"},
        {{f::MergerVote{4294967295u, 2, true}},
         "MergerVote { proposal: 4294967295, person: 2, yes: true }"},
        {{f::ElectionStart{1, 2}}, "ElectionStart { company: 1, challenger: 2 }"},
        {{f::ElectionVote{3, 2, false}}, "ElectionVote { election: 3, person: 2, yes: false }"},
        {{f::ChairmanTakeover{1, 2}}, "ChairmanTakeover { person: 1, company: 2 }"},
    };
    for (const FinanceCase& c : finances)
        EXPECT_EQ(command_text(c.command), c.text);
}

TEST(CommandText, NamesPrintAllThirtyOneBytes) {
    // Covers the rest of the 31-byte array behind the two letters of "AB": 31 - 2 = 29 zeros, each
    // with its leading separator.
    const std::string zeros29 = [] {
        std::string s;
        for (int i = 0; i < 29; ++i)
            s += ", 0";
        return s;
    }();
    // The array prints as numbers up to its end; stopping at the first zero byte, as for a C
    // string, would give only 65 and 66.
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

TEST(CommandText, MapErrorsCrossingTheInterface) {
    using kelbo::formats::MapError;
    EXPECT_EQ(map_error_text(MapError::truncated(564, "the header")),
              "Truncated { len: 564, what: \"the header\" }");
    // The magic prints in decimal: 0x12AB is 4096 + 512 + 160 + 11 = 4779.
    EXPECT_EQ(map_error_text(MapError::bad_magic(0x12AB)), "BadMagic(4779)");
    EXPECT_EQ(map_error_text(MapError::bad_size(4097, 10)), "BadSize { width: 4097, height: 10 }");
}

TEST(CommandHash, Fnv1aVectorsAndClockBytes) {
    EXPECT_EQ(fnv1a64(FNV_OFFSET, std::string_view("")), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64(FNV_OFFSET, std::string_view("a")), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a64(FNV_OFFSET, std::string_view("foobar")), 0x85944171f73967e8ull);

    // The clock's four bytes, least significant first, then the text.
    const WorldCommand seed{cmd::SeedRng{12345}};
    // 1000 is 0x3e8, hence e8 03 00 00. The explicit length of 4 is needed because the constructor
    // would otherwise stop at the first zero byte and lose half of the clock.
    std::string input = std::string("\xe8\x03\x00\x00", 4) + "SeedRng(12345)";
    EXPECT_EQ(command_hash_continue(FNV_OFFSET, 1000, seed),
              fnv1a64(FNV_OFFSET, std::string_view(input)));
    EXPECT_NE(command_hash_continue(0, 1000, seed), command_hash_continue(0, 1001, seed));
    // A fixed result catches a change that would move both sides of the earlier comparison
    // together, such as one in the hash function itself.
    EXPECT_EQ(command_hash_continue(0, 1000, seed), 0x335a8d122d72b9cdull);
}

}  // namespace
}  // namespace kelbo::sim
