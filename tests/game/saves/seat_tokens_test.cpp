// The file that keeps the seat tokens of the network hosts across runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

#include "game/saves/saves.hpp"
#include "game/saves/seat_tokens.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

sim::SeatToken token_of(std::uint8_t fill) {
    std::array<std::uint8_t, sim::SEAT_TOKEN_LEN> bytes{};
    bytes.fill(fill);
    return *sim::SeatToken::from_bytes(bytes);
}

bool same(const sim::SeatToken& a, const sim::SeatToken& b) {
    return std::ranges::equal(a.bytes(), b.bytes());
}

TEST(SeatTokens, TheFileKeepsEachHostsTokenAndIsTheOwnersAlone) {
    support::TempDir dir{"seats"};
    const SeatTokens tokens = {{"127.0.0.1:7777", token_of(0x5a)},
                               {"192.168.1.20:7777", token_of(0xa7)}};
    ASSERT_TRUE(store_seat_tokens(dir.path(), tokens));
    const fs::path file = dir.path() / SEAT_TOKENS_FILE;
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Only the file itself: no temporary is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    const SeatTokens back = load_seat_tokens(dir.path());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(same(back.at("127.0.0.1:7777"), token_of(0x5a)));
    EXPECT_TRUE(same(back.at("192.168.1.20:7777"), token_of(0xa7)));
    // No file yet: no tokens.
    EXPECT_TRUE(load_seat_tokens(dir.path() / "elsewhere").empty());
}

#ifndef _WIN32
// Ended by the file-size limit in the middle of writing the tokens, as a
// kill would end it, with the most permissive file-creation mask.
[[noreturn]] void store_until_killed(const fs::path& folder) {
    ::umask(0);
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const rlimit lim{40, 40};
    setrlimit(RLIMIT_FSIZE, &lim);
    SeatTokens tokens;
    for (std::uint8_t i = 0; i < 10; ++i)
        tokens.insert_or_assign("10.0.0." + std::to_string(i) + ":7777", token_of(i));
    (void)store_seat_tokens(folder, tokens);
    // _Exit, not exit: exit would run the forked parent's static
    // destructors here and remove the test installations it still uses.
    std::_Exit(0);
}

TEST(SeatTokens, AWriteKilledHalfWayLeavesATemporaryOnlyItsOwnerReadsAndTheCleanUpTakesIt) {
    support::TempDir dir{"seats-killed"};
    EXPECT_EXIT(store_until_killed(dir.path()), ::testing::KilledBySignal(SIGXFSZ), "");
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(dir.path()))
        left.push_back(e.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].filename().string().starts_with("seats.dat.")) << left[0];
    EXPECT_EQ(fs::file_size(left[0]), 40u);
    EXPECT_EQ(fs::status(left[0]).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The saves folder's clean-up takes it; the file itself stays.
    const SeatTokens tokens = {{"127.0.0.1:7777", token_of(0x5a)}};
    ASSERT_TRUE(store_seat_tokens(dir.path(), tokens));
    remove_stale_save_temps(dir.path());
    std::vector<fs::path> after;
    for (const auto& e : fs::directory_iterator(dir.path()))
        after.push_back(e.path().filename());
    EXPECT_EQ(after, std::vector<fs::path>{fs::path(SEAT_TOKENS_FILE)});
    EXPECT_EQ(load_seat_tokens(dir.path()).size(), 1u);
}
#endif

TEST(SeatTokens, ReadingStopsAtAnEntryCutShort) {
    const SeatTokens tokens = {{"127.0.0.1:7777", token_of(1)}, {"10.0.0.2:7777", token_of(2)}};
    const formats::Bytes bytes = seat_tokens_bytes(tokens);
    // Address order: 10.0.0.2 first, whole; the second cut inside its token.
    const SeatTokens cut = read_seat_tokens(formats::ByteView(bytes).first(bytes.size() - 1));
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_TRUE(same(cut.at("10.0.0.2:7777"), token_of(2)));
    formats::Bytes empty_address = bytes;
    empty_address[0] = 0;
    EXPECT_TRUE(read_seat_tokens(empty_address).empty());
    // An address too long for its length byte is not kept.
    const SeatTokens long_one = {{std::string(SEAT_ADDRESS_MAX + 1, 'a'), token_of(3)}};
    EXPECT_TRUE(seat_tokens_bytes(long_one).empty());
}

}  // namespace
}  // namespace kelbo::game
