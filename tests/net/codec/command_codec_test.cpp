/*
 * Fixes the byte form of the commands sent over the network, in both directions. Golden tests
 * compare encoded commands with bytes written out by hand, so a change made to encoder and decoder
 * alike still fails; the round trip then sends each listed command through encode_command and
 * decode_command and compares the results. A command starts with a tag byte, and tags 6 and 8 are
 * followed by a code byte that picks the construction or financial command. Fields follow without
 * padding, numbers low byte first and names as 31 raw bytes. The last tests feed cut or unknown
 * input and check the exact error.
 */
#include "net/codec/command_codec.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelbo::net {
namespace {

using formats::Bytes;
using sim::WorldCommand;
namespace bc = sim::build_cmd;
namespace fc = sim::finance_cmd;
namespace wc = sim::cmd;

// Encodes into a fresh writer, so the result holds this command alone, starting with its tag at
// index 0.
Bytes command_bytes(const WorldCommand& command) {
    NetWriter out;
    encode_command(command, out);
    return out.take();
}

// Copies at most 31 bytes and leaves the rest zero. A text of 31 bytes or more fills the field,
// with no zero at its end.
sim::Name31 name_field(std::string_view text) {
    sim::Name31 name{};
    for (std::size_t i = 0; i < text.size() && i < name.size(); ++i)
        name[i] = static_cast<std::uint8_t>(text[i]);
    return name;
}

// Bytes that are not UTF-8 travel in names as they are.
const sim::Name31 RAW_NAME_FIELD = name_field("Gr\xfc\xdf Bahn\xc0\xff");

// Wraps a construction command in the layers around it: the record becomes a BuildCommand, then a
// wc::Build, then a WorldCommand. The record's type picks the variant, and with it the code byte
// after tag 6.
WorldCommand build_command(auto command) {
    return WorldCommand{wc::Build{sim::BuildCommand{command}}};
}
WorldCommand finance_command(auto command) {
    return WorldCommand{wc::Finance{sim::FinanceCommand{command}}};
}

// Appends the low byte first, whatever the byte order of the machine: 250000 is 0x0003d090 and
// becomes 90 d0 03 00. A negative argument arrives here as its two's complement bits.
void put_le32(Bytes& out, std::uint32_t v, int width = 4) {
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

TEST(NetCommand, GoldenBytesOfSmallCommands) {
    struct Case {
        const char* what;
        WorldCommand command;
        Bytes bytes;
    };
    // A speed delta is one signed byte, so -1 travels as 255. The ruleset takes eight bytes:
    // 0x7fff is ff 7f and then six zeros.
    const std::vector<Case> cases = {
        {"SetSpeed Delta -1", WorldCommand{wc::SetSpeed{wc::Delta{-1}}}, {2, 255}},
        {"SetSpeed Absolute 7", WorldCommand{wc::SetSpeed{wc::Absolute{7}}}, {1, 7}},
        {"TogglePause", WorldCommand{wc::TogglePause{}}, {3}},
        {"SeedRng 1", WorldCommand{wc::SeedRng{1}}, {4, 1, 0, 0, 0}},
        {"Bankruptcy of company 3", finance_command(fc::Bankruptcy{3}), {8, 19, 3, 0, 0, 0}},
        {"DeleteTrain of train 5", build_command(bc::DeleteTrain{5}), {6, 31, 5, 0, 0, 0}},
        {"SetRuleset 0x7fff",
         WorldCommand{wc::SetRuleset{sim::Ruleset{0x7fff}}},
         {10, 0xff, 0x7f, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(command_bytes(c.command), c.bytes) << c.what;
}

TEST(NetCommand, GoldenBytesOfLayTrack) {
    const WorldCommand command =
        build_command(bc::LayTrack{1, 2, 3, 4, 5, 6, -1, true, false, 0x01020304});
    // Tag and code, seven 32-bit numbers, two bools of one byte each, then the last 32-bit number:
    // 2 + 28 + 2 + 4 = 36 bytes. The -1 fills four bytes with ff, and 0x01020304 ends the command
    // as 4, 3, 2, 1.
    const Bytes expected = {6, 22, 1, 0, 0, 0, 2, 0, 0,    0,    3,    0,    0, 0, 4, 0, 0, 0,
                            5, 0,  0, 0, 6, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 4, 3, 2, 1};
    ASSERT_EQ(expected.size(), 36u);
    EXPECT_EQ(command_bytes(command), expected);
}

TEST(NetCommand, GoldenBytesOfNetPlayerJoined) {
    const WorldCommand command =
        WorldCommand{wc::NetPlayerJoined{7, 0x11223344, -2, name_field("Ann")}};
    Bytes expected = {12,   7,    0,    0,    0,    0x44, 0x33, 0x22,
                      0x11, 0xfe, 0xff, 0xff, 0xff, 'A',  'n',  'n'};
    // The name starts at byte 13, after the tag and three 32-bit numbers, and is sent at its full
    // width: 13 + 31 = 44, with zeros after the three letters.
    expected.resize(44, 0);
    EXPECT_EQ(command_bytes(command), expected);
}

TEST(NetCommand, GoldenBytesOfStartCompany) {
    const WorldCommand command = WorldCommand{
        wc::StartCompany{sim::FoundCompany{3, name_field("Rail"), 5, 1000000, 250000}}};
    Bytes expected = {7, 3, 0, 0, 0, 'R', 'a', 'i', 'l'};
    // Pads the name to its 31 bytes before the numbers are appended. Without this step they would
    // follow the letters directly; with it they start at byte 36, and 36 + 3 * 4 gives the 48
    // checked below.
    expected.resize(1 + 4 + 31, 0);
    put_le32(expected, 5);
    put_le32(expected, 1000000);
    put_le32(expected, 250000);
    ASSERT_EQ(expected.size(), 48u);
    EXPECT_EQ(command_bytes(command), expected);
}

// The two whose byte order differs from their field order in the record:
// the cargo after train and stop, the mask between territory and price.
TEST(NetCommand, GoldenBytesOfStopCargoAndTerritoryRights) {
    Bytes cargo = {6, 28};
    put_le32(cargo, 9);
    put_le32(cargo, 2);
    // The six cargo bytes have no count in front of them, so the command is 2 + 8 + 6 = 16 bytes
    // long.
    cargo.insert(cargo.end(), {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(command_bytes(build_command(bc::StopCargo{9, 2, {1, 2, 3, 4, 5, 6}})), cargo);
    Bytes rights = {6, 42};
    put_le32(rights, 3);
    put_le32(rights, 7);
    // The mask is a single byte, which puts the price at byte 11, off any four-byte boundary.
    rights.push_back(0x81);
    put_le32(rights, 50000);
    EXPECT_EQ(command_bytes(build_command(bc::TerritoryRights{3, 7, 0x81, 50000})), rights);
}

// Every variant of the world, construction and financial commands: its tag,
// its code where it has one, its size, and the same command back.
TEST(NetCommand, EveryVariantSurvivesTheRoundTrip) {
    struct Case {
        const char* what;
        WorldCommand command;
        std::uint8_t tag;
        int code;  // -1: none
        std::size_t size;
    };
    // Many values sit at the edge of their type, so that a lost sign or a field of the wrong width
    // shows: -128 is the lowest delta, 0x80000001 and 0xfffffffe have the top bit set, and 0xbeef
    // needs both bytes of its field. The world commands use the tags 1 to 5, 7 and 9 to 14. A new
    // variant needs a row here and a change to the count below.
    const std::vector<Case> cases = {
        {"SetSpeed Absolute", WorldCommand{wc::SetSpeed{wc::Absolute{10}}}, 1, -1, 2},
        {"SetSpeed Delta", WorldCommand{wc::SetSpeed{wc::Delta{-128}}}, 2, -1, 2},
        {"TogglePause", WorldCommand{wc::TogglePause{}}, 3, -1, 1},
        {"SeedRng", WorldCommand{wc::SeedRng{0xdeadbeef}}, 4, -1, 5},
        {"SeedCrtRng", WorldCommand{wc::SeedCrtRng{0x80000001}}, 5, -1, 5},
        {"StartCompany",
         WorldCommand{wc::StartCompany{sim::FoundCompany{-7, RAW_NAME_FIELD, 3, -5, 123456789}}}, 7,
         -1, 48},
        {"AnswerChoice", WorldCommand{wc::AnswerChoice{0xfffffffe, 2}}, 9, -1, 6},
        {"SetRuleset", WorldCommand{wc::SetRuleset{sim::Ruleset{0x4001}}}, 10, -1, 9},
        {"NetPlayerLeft", WorldCommand{wc::NetPlayerLeft{42}}, 11, -1, 5},
        {"NetPlayerJoined", WorldCommand{wc::NetPlayerJoined{3, 99, 12, RAW_NAME_FIELD}}, 12, -1,
         44},
        {"SetCompanyInfo", WorldCommand{wc::SetCompanyInfo{250, RAW_NAME_FIELD, 17}}, 13, -1, 34},
        {"SetThrottle", WorldCommand{wc::SetThrottle{0xbeef, 200}}, 14, -1, 4},

        {"Bulldoze", build_command(bc::Bulldoze{1, -2, 3, 4}), 6, 10, 18},
        {"LayTrack", build_command(bc::LayTrack{1, 2, 3, 4, 5, 6, 7, false, true, -9}), 6, 22, 36},
        {"Build", build_command(bc::Build{2, 30, 40, 5, -1}), 6, 23, 22},
        {"Improve", build_command(bc::Improve{12, 0x80000003u}), 6, 24, 10},
        {"BuyTrain", build_command(bc::BuyTrain{1, 2, 3, -1}), 6, 25, 18},
        {"InsertStop", build_command(bc::InsertStop{4, 1, 9, true, -3, 77}), 6, 29, 23},
        {"DeleteStop", build_command(bc::DeleteStop{4, 2}), 6, 30, 10},
        {"DeleteTrain", build_command(bc::DeleteTrain{4}), 6, 31, 6},
        {"ReplaceEngine", build_command(bc::ReplaceEngine{4, 31}), 6, 32, 10},
        {"TrainGotoStop", build_command(bc::TrainGotoStop{4, 3}), 6, 26, 10},
        {"StopWait", build_command(bc::StopWait{4, 3, -2}), 6, 27, 11},
        {"StopCargo", build_command(bc::StopCargo{4, 3, {1, 2, 3, 4, 5, 0xff}}), 6, 28, 16},
        {"ConsistCars", build_command(bc::ConsistCars{4, 3, {9, 8, 7, 6, 5, 4, 3, 0xfe}}), 6, 48,
         18},
        {"TrainClass", build_command(bc::TrainClass{4, -3}), 6, 33, 7},
        {"TrainMark", build_command(bc::TrainMark{4}), 6, 44, 6},
        {"StopSell", build_command(bc::StopSell{4, 3, 0xc1}), 6, 47, 11},
        {"TerritoryRights", build_command(bc::TerritoryRights{1, 6, 0x5a, 250000}), 6, 42, 15},
        {"TradeIndustry", build_command(bc::TradeIndustry{1, 88, true}), 6, 45, 11},
        {"SetCompanyInfo construction", build_command(bc::SetCompanyInfo{5, RAW_NAME_FIELD, 3}), 6,
         39, 38},
        {"TrainThrottle", build_command(bc::TrainThrottle{4, 255}), 6, 41, 7},
        {"TrainName", build_command(bc::TrainName{4, RAW_NAME_FIELD}), 6, 49, 37},

        {"StockTrade", finance_command(fc::StockTrade{1, 2, true, false}), 8, 14, 12},
        {"ResignChairman", finance_command(fc::ResignChairman{1, 2}), 8, 15, 10},
        {"SetManager", finance_command(fc::SetManager{2, 31}), 8, 16, 10},
        {"StockIssue", finance_command(fc::StockIssue{2, -10}), 8, 17, 10},
        {"SetDividend", finance_command(fc::SetDividend{2, 0x3fc00000u}), 8, 18, 10},
        {"Bankruptcy", finance_command(fc::Bankruptcy{2}), 8, 19, 6},
        {"BondIssue", finance_command(fc::BondIssue{2, 500000, 30}), 8, 20, 14},
        {"BondRepay", finance_command(fc::BondRepay{2, 1}), 8, 21, 10},
        {"MergerPropose", finance_command(fc::MergerPropose{2, 3, 45}), 8, 34, 14},
        {"MergerVote", finance_command(fc::MergerVote{0xffffffffu, 5, true}), 8, 35, 11},
        {"ElectionStart", finance_command(fc::ElectionStart{2, 6}), 8, 36, 10},
        {"ElectionVote", finance_command(fc::ElectionVote{7, 5, false}), 8, 37, 11},
        {"ChairmanTakeover", finance_command(fc::ChairmanTakeover{5, 2}), 8, 46, 10},
    };
    // Each variant of the three enums appears once.
    EXPECT_EQ(cases.size(), 12u + 21u + 13u);
    for (const Case& c : cases) {
        const Bytes bytes = command_bytes(c.command);
        // Stops the test on a wrong size, so the reads of the first and second byte stay inside
        // the buffer.
        ASSERT_EQ(bytes.size(), c.size) << c.what;
        EXPECT_EQ(bytes[0], c.tag) << c.what;
        if (c.code >= 0) {
            EXPECT_EQ(bytes[1], c.code) << c.what;
        }
        NetCursor in(bytes);
        auto back = decode_command(in);
        ASSERT_TRUE(back.has_value()) << c.what << ": " << back.error().message();
        EXPECT_EQ(*back, c.command) << c.what;
        // Equal commands are not enough: bytes left over would be read as the start of the next
        // command.
        EXPECT_TRUE(in.at_end()) << c.what;
    }
}

TEST(NetCommand, BoolsAreTrueForAnyNonZeroByte) {
    // A StockTrade written by hand, because the encoder writes a true bool as 1 and could not
    // produce the 7.
    Bytes bytes = {8, 14};
    put_le32(bytes, 1);
    put_le32(bytes, 2);
    bytes.push_back(7);  // buy
    bytes.push_back(0);  // flag
    NetCursor in(bytes);
    auto command = decode_command(in);
    ASSERT_TRUE(command.has_value());
    // Any non-zero byte is accepted, so decoding and encoding again need not give the same bytes:
    // the 7 at offset 2 + 4 + 4 = 10 comes back as 1.
    EXPECT_EQ(*command, finance_command(fc::StockTrade{1, 2, true, false}));
    // Written back, the bool is 1.
    EXPECT_EQ(command_bytes(*command)[10], 1);
}

TEST(NetCommand, TheCommandEndsWhereItsLastFieldEnds) {
    Bytes bytes = command_bytes(WorldCommand{wc::SeedRng{9}});
    const Bytes second = command_bytes(WorldCommand{wc::TogglePause{}});
    // Two commands stand back to back with no length or separator between them. The decoder must
    // therefore leave the cursor right after the first one and not treat further bytes as an
    // error.
    bytes.insert(bytes.end(), second.begin(), second.end());
    NetCursor in(bytes);
    EXPECT_EQ(decode_command(in).value(), WorldCommand{wc::SeedRng{9}});
    // One byte of tag and four of seed.
    EXPECT_EQ(in.pos(), 5u);
    EXPECT_EQ(decode_command(in).value(), WorldCommand{wc::TogglePause{}});
    EXPECT_TRUE(in.at_end());
}

TEST(NetCommand, MalformedCommandsNameTheirFault) {
    // LayTrack up to and including its electric byte; the bridge is missing.
    Bytes lay_track =
        command_bytes(build_command(bc::LayTrack{1, 2, 3, 4, 5, 6, 7, true, true, 8}));
    // Tag and code, seven numbers and two bools make 2 + 28 + 2 = 32 bytes, which leaves out just
    // the final four-byte number.
    lay_track.resize(32);
    Bytes ruleset_cut = command_bytes(WorldCommand{wc::SetRuleset{sim::Ruleset{1}}});
    ruleset_cut.pop_back();
    Bytes name_cut = command_bytes(WorldCommand{wc::NetPlayerJoined{1, 2, 3, RAW_NAME_FIELD}});
    // The name starts at byte 13, so seven of its 31 bytes are left. A cut name has to be refused,
    // not filled up with zeros.
    name_cut.resize(20);

    struct Case {
        const char* what;
        Bytes bytes;
        std::string text;
    };
    // Unknown codes are tried just outside the used range and in its gaps, such as 9, 11, 40 and
    // 50 for construction. The row with code 50 has no bytes after it and still reports an unknown
    // command, so the code is judged before any field is read. Codes 22, 31 and 47 are
    // construction codes: the tag decides which list a code is looked up in. Ruleset 0x8000 sets
    // the first bit above the accepted fifteen.
    const std::vector<Case> cases = {
        {"nothing", {}, "truncated message"},
        {"tag 0", {0}, "unknown command tag"},
        {"tag 15", {15}, "unknown command tag"},
        {"tag 255", {255, 1, 2}, "unknown command tag"},
        {"construction code 11", {6, 11, 0, 0, 0, 0}, "unknown construction command"},
        {"construction code 50", {6, 50}, "unknown construction command"},
        {"construction code 9", {6, 9}, "unknown construction command"},
        {"construction code 40", {6, 40}, "unknown construction command"},
        {"financial code 22", {8, 22}, "unknown financial command"},
        {"financial code 47", {8, 47}, "unknown financial command"},
        {"financial code 13", {8, 13}, "unknown financial command"},
        {"a construction code as a financial one",
         {8, 31, 5, 0, 0, 0},
         "unknown financial command"},
        {"ruleset 0x8000", {10, 0x00, 0x80, 0, 0, 0, 0, 0, 0}, "unknown ruleset bits"},
        {"ruleset top bit", {10, 0, 0, 0, 0, 0, 0, 0, 0x80}, "unknown ruleset bits"},
        {"tag 6 as the last byte", {6}, "truncated message"},
        {"tag 8 as the last byte", {8}, "truncated message"},
        {"speed without its byte", {1}, "truncated message"},
        {"LayTrack cut after its electric byte", lay_track, "truncated message"},
        {"ruleset cut", ruleset_cut, "truncated message"},
        {"name cut", name_cut, "truncated message"},
    };
    for (const Case& c : cases) {
        NetCursor in(c.bytes);
        auto command = decode_command(in);
        ASSERT_FALSE(command.has_value()) << c.what;
        // Compares the whole error, so the texts in the table are part of what the decoder
        // promises.
        EXPECT_EQ(command.error(), NetError::malformed(c.text)) << c.what;
    }
}

TEST(NetCommand, RulesetBelow0x8000IsAccepted) {
    // All fifteen low bits are set, the highest ruleset that passes; one more gives the 0x8000
    // refused above.
    const Bytes bytes = {10, 0xff, 0x7f, 0, 0, 0, 0, 0, 0};
    NetCursor in(bytes);
    EXPECT_EQ(decode_command(in).value(), WorldCommand{wc::SetRuleset{sim::Ruleset{0x7fff}}});
}

TEST(NetCommand, NamesThatAreNotUtf8TravelUnchanged) {
    const WorldCommand command{wc::SetCompanyInfo{1, RAW_NAME_FIELD, 2}};
    const Bytes bytes = command_bytes(command);
    // The name follows the tag and a single byte, so it starts at offset 2. The bytes are checked
    // before decoding because a round trip alone would not notice a name converted on the way out
    // and converted back on the way in.
    EXPECT_TRUE(std::equal(RAW_NAME_FIELD.begin(), RAW_NAME_FIELD.end(), bytes.begin() + 2));
    NetCursor in(bytes);
    const auto back = decode_command(in);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(std::get<wc::SetCompanyInfo>(back->value).name, RAW_NAME_FIELD);
}

}  // namespace
}  // namespace kelbo::net
