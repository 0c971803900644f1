// The monthly state checks over the in-memory hub: the host's book of
// digests per minute and seat, the once-only report of a differing seat, the
// window of the book, the minutes no message may store, the player's answer
// and the report the host writes from it.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>

#include "net/session.hpp"
#include "session/desync_fixture.hpp"
#include "session/game_fixture.hpp"
#include "session/session_fixture.hpp"
#include "session/start_hub.hpp"
#include "sim/network/state_digest.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::net {
namespace {

using fixtures::events_of;
using fixtures::RawEnd;

using fixtures::find_message;

// 28 days of 1440 minutes, so multiples of it are the first minutes of months, the only days on
// which a check counts.
constexpr std::uint32_t kMonth = 40320;

// Flips one bit of the companies digest, which makes that group differ whatever its value was and
// leaves the other groups equal. The tests can therefore expect exactly "companies" as the
// differing group.
sim::StateDigest other_companies(sim::StateDigest digest) {
    digest.companies ^= 1;
    return digest;
}

// A host in a game of two with a raw player 2 ("two"), granted far enough
// for every minute the tests check.
struct DesyncHub {
    fixtures::StartHub hub;
    RawEnd<MemEndpoint>* raw = nullptr;
    sim::StateDigest host_digest;
    SessionEvents seen;

    // Starts the game, lifts the grant to minute 806400 so that the checks are not refused as
    // lying past it, and takes the digest. The traffic and events of the start are drained last,
    // so a test that expects nothing sees only what it caused itself.
    explicit DesyncHub(SessionSettings settings = fixtures::session_settings())
        : hub(fixtures::company_world(2), fixtures::game_tables(), std::move(settings)) {
        raw = &fixtures::start_with_one(hub);
        hub.host.announced_until = 20 * kMonth;
        host_digest = fixtures::digest_of(hub.host.world());
        raw->messages();
        events();
    }
    MemSession& host() { return hub.host; }
    // Every event raised since the last call, those of the player's
    // messages' polls included.
    SessionEvents events() {
        // Polls first, so a message already delivered but not yet handled still shows in the
        // result; the exchange leaves `seen` empty for the next call.
        poll();
        return std::exchange(seen, {});
    }
    // Appends to `seen` instead of replacing it, since several sends may poll before a test asks
    // for the events. The clock stays at `hub.now`.
    void poll() {
        for (auto& event : hub.host.poll(hub.now))
            seen.push_back(std::move(event));
    }
    // The host's own check of the minute, kept with its copy of the game.
    void host_checks(std::uint32_t minute) {
        // A check goes to two places: `recent_checks` holds the save that a later report is built
        // from, and the book holds the digest that is compared with the players'. Without the
        // first, a player's answer is dropped. The digest is the one taken at the start, so each
        // minute compares the same value.
        const sim::World& world = host().world();
        host().recent_checks.push_back(
            {host_digest, sim::normalised_save_copy(world.sim->map), minute});
        host().record_state_check(host().local_id, minute, host_digest);
    }
    // Polls at once, so the host has handled the message on return; what it raised waits in `seen`
    // and what it answered waits at the raw end.
    void player_sends(const NetMessage& message) {
        raw->send(message);
        poll();
    }
    void player_checks(std::uint32_t minute, const sim::StateDigest& digest) {
        player_sends(NetMessage{msg::StateCheck{minute, digest}});
    }
    // The player's copy of the game: the host's with company 2's year moved.
    formats::Bytes player_save() const {
        // Built from the same fixture world the game started with, so the year, five higher, is
        // the difference the report has to find.
        sim::World copy = fixtures::company_world(2);
        fixtures::set_company_year(copy, 2, fixtures::company_year(copy, 2) + 5);
        return sim::normalised_save_copy(copy.sim->map).to_bytes();
    }
};

TEST(SessionDesync, EqualDigestsGiveNoEventAndNoMessage) {
    DesyncHub game;
    game.host_checks(kMonth);
    game.player_checks(kMonth, game.host_digest);
    EXPECT_TRUE(game.events().empty());
    EXPECT_TRUE(game.raw->messages().empty());
    // Both seats, the host's and the player's, have an entry under the minute even though they
    // agree.
    EXPECT_EQ(game.host().state_check_book.at(kMonth).size(), 2u);
}

TEST(SessionDesync, ThePlayersDigestBeforeTheHostsIsComparedWhenTheHostsComes) {
    DesyncHub game;
    const sim::StateDigest theirs = other_companies(game.host_digest);
    // With no host digest for the minute yet there is nothing to compare with, so the player's is
    // only kept. Recording the host's own digest later runs the comparison.
    game.player_checks(kMonth, theirs);
    EXPECT_TRUE(game.events().empty());
    EXPECT_TRUE(game.raw->messages().empty());

    game.host_checks(kMonth);
    EXPECT_EQ(events_of<ev::Desync>(game.events()),
              (std::vector{ev::Desync{{"companies"}, kMonth, 2}}));
    const auto sent = game.raw->messages();
    const auto* mismatch = find_message<msg::StateMismatch>(sent);
    ASSERT_TRUE(mismatch);
    // The message carries the host's digest and a mask of the differing groups, here companies
    // alone.
    EXPECT_EQ(*mismatch, (msg::StateMismatch{kMonth, game.host_digest, sim::DIGEST_COMPANIES}));
    const auto* resync = find_message<msg::Snapshot>(sent);
    ASSERT_TRUE(resync);
    EXPECT_EQ(resync->kind, SnapshotKind::Resync);
    EXPECT_EQ(resync->record->your_id, 2u);

    // The same mismatch told again raises nothing and sends nothing.
    game.player_checks(kMonth, theirs);
    EXPECT_TRUE(game.events().empty());
    EXPECT_TRUE(game.raw->messages().empty());
}

TEST(SessionDesync, WithoutResyncOnlyTheMismatchGoes) {
    SessionSettings settings = fixtures::session_settings();
    // Turns off only the snapshot; the player is still told of the mismatch.
    settings.resync = false;
    DesyncHub game(settings);
    game.host_checks(kMonth);
    game.player_checks(kMonth, other_companies(game.host_digest));
    const auto sent = game.raw->messages();
    EXPECT_TRUE(find_message<msg::StateMismatch>(sent));
    EXPECT_FALSE(find_message<msg::Snapshot>(sent));
}

TEST(SessionDesync, TheBookKeepsEightMonthsBehindItsNewestMinute) {
    DesyncHub game;
    MemSession& host = game.host();
    const std::uint32_t first = kMonth;
    game.host_checks(first);
    game.player_checks(first, other_companies(game.host_digest));
    ASSERT_EQ(events_of<ev::Desync>(game.events()).size(), 1u);
    ASSERT_TRUE(host.reported_mismatches.contains({first, 2}));

    // Exactly the window later the first minute and its report are gone.
    const std::uint32_t newest = first + STATE_CHECK_WINDOW;
    // The grant is set to the very minute being checked, which shows that a minute equal to the
    // grant is still accepted.
    host.announced_until = newest;
    host.record_state_check(host.local_id, newest, game.host_digest);
    EXPECT_FALSE(host.state_check_book.contains(first));
    EXPECT_FALSE(host.reported_mismatches.contains({first, 2}));
    EXPECT_FALSE(host.awaited_reports.contains({first, 2}));

    // A check of a minute out of the window is dropped uncompared; one a
    // month inside it is compared.
    game.player_checks(first, other_companies(game.host_digest));
    EXPECT_FALSE(host.state_check_book.contains(first));
    const std::uint32_t inside = first + kMonth;
    // Older than the newest minute but still in the window, so the host's digest is stored out of
    // order and the player's is compared with it.
    host.record_state_check(host.local_id, inside, game.host_digest);
    game.player_checks(inside, other_companies(game.host_digest));
    EXPECT_EQ(events_of<ev::Desync>(game.events()),
              (std::vector{ev::Desync{{"companies"}, inside, 2}}));
}

TEST(SessionDesync, MinutesNoPeerCanHaveLoggedAreIgnored) {
    // 40320 * 53262 is 2147523840, just above the signed limit of 2147483647; one month less would
    // still fit.
    const std::uint32_t far_first_day = kMonth * 53262;  // a month's first day past i32
    ASSERT_GT(far_first_day, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()));
    struct Case {
        const char* what;
        std::uint32_t minute;
        std::uint32_t granted;
    };
    // Each refused case breaks one rule only. The minute beyond i32, for instance, is a first day
    // and has the largest possible grant, so neither of those rules can be what refuses it.
    for (const Case& c :
         {Case{"off a first day", kMonth + 1440, 20 * kMonth},
          Case{"last minute of a first day", kMonth + 1439, 20 * kMonth},
          Case{"past the grant", 3 * kMonth, 3 * kMonth - 1},
          Case{"beyond i32", far_first_day, std::numeric_limits<std::uint32_t>::max()}}) {
        SCOPED_TRACE(c.what);
        DesyncHub game;
        MemSession& host = game.host();
        game.host_checks(kMonth);
        host.announced_until = c.granted;
        // The host's own digest is held to the same rules as the player's, which is why the book
        // stays at one minute in the refused cases.
        host.record_state_check(host.local_id, c.minute, game.host_digest);
        game.player_checks(c.minute, other_companies(game.host_digest));
        // A first day runs from 40320 to 41759, so its last minute counts, while 41760 begins the
        // second day.
        const bool counts = c.minute == kMonth + 1439;
        EXPECT_EQ(host.state_check_book.size(), counts ? 2u : 1u);
        // Nothing pushed the kept month out of the window.
        EXPECT_TRUE(host.state_check_book.contains(kMonth));
        EXPECT_EQ(events_of<ev::Desync>(game.events()).size(), counts ? 1u : 0u);
    }
}

TEST(SessionDesync, ThePlayerAnswersWithItsKeptCheckOrAZeroDigest) {
    fixtures::JoinerAndHost pair;
    pair.welcome(2, {fixtures::roster_entry(1, "host"), fixtures::roster_entry(2, "me")}, false);
    pair.raw.messages();
    const sim::World world = fixtures::company_world(2);
    const sim::StateDigest digest = fixtures::digest_of(world);
    // Three states of a kept check: the first month has digest and save, the second a digest
    // without a save, and the third is not kept at all. The answers are the full report, a report
    // with empty save bytes, and one with a zero digest.
    pair.session.recent_checks.push_back(
        {digest, sim::normalised_save_copy(world.sim->map), kMonth});
    pair.session.recent_checks.push_back({other_companies(digest), std::nullopt, 2 * kMonth});

    struct Case {
        std::uint32_t minute;
        msg::StateReport expected;
    };
    for (const Case& c :
         {Case{kMonth, {kMonth, digest, sim::normalised_save_copy(world.sim->map).to_bytes()}},
          Case{2 * kMonth, {2 * kMonth, other_companies(digest), {}}},
          Case{3 * kMonth, {3 * kMonth, {}, {}}}}) {
        SCOPED_TRACE(c.minute);
        pair.raw.send(NetMessage{msg::StateMismatch{c.minute, digest, 2}});
        pair.session.poll(0);
        const auto sent = pair.raw.messages();
        const auto* report = find_message<msg::StateReport>(sent);
        ASSERT_TRUE(report);
        EXPECT_EQ(*report, c.expected);
    }
}

TEST(SessionDesync, TheReportNamesTheDifferingFieldAndIsWrittenWhereItCan) {
    support::TempDir dir("desync");
    dir.write("plain-file", "x");
    struct Case {
        const char* what;
        std::optional<std::string> folder;
        bool good_writer;
        bool good_save;
        bool written;
    };
    const std::string nested = (dir / "reports/nested").string();
    // The parent is a plain file, so no folder can be created beneath it.
    const std::string under_file = (dir / "plain-file/reports").string();
    // The cases that reach the writer use different folders, so a file written by one cannot
    // satisfy or spoil another's check.
    for (const Case& c : {Case{"no folder", std::nullopt, true, true, false},
                          Case{"a folder made with its parents", nested, true, true, true},
                          Case{"a folder that cannot be made", under_file, true, true, false},
                          Case{"a writer that fails", nested + "-f", false, true, false},
                          Case{"a save that does not parse", nested + "-s", true, false, true}}) {
        SCOPED_TRACE(c.what);
        SessionSettings settings = fixtures::session_settings();
        settings.desync_folder = c.folder;
        settings.desync_writer =
            c.good_writer ? DesyncWriter(fixtures::replace_whole) : fixtures::failing_writer();
        DesyncHub game(settings);
        const sim::StateDigest theirs = other_companies(game.host_digest);
        game.host_checks(kMonth);
        game.player_checks(kMonth, theirs);
        // Clears the desync event of the mismatch, which has to come first: a report is taken only
        // after the host asked for it.
        game.events();
        const formats::Bytes save = c.good_save ? game.player_save() : formats::Bytes{1, 2, 3};
        game.player_sends(NetMessage{msg::StateReport{kMonth, theirs, save}});
        const auto reports = events_of<ev::DesyncReport>(game.events());
        ASSERT_EQ(reports.size(), 1u);
        const ev::DesyncReport& report = reports.front();
        EXPECT_EQ(report.minute, kMonth);
        EXPECT_EQ(report.id, 2u);

        const sim::World world = fixtures::company_world(2);
        const std::int32_t year = fixtures::company_year(world, 2);
        // The host's value stands left of the bar and the player's right, so a year of 1950 would
        // give "1950 | 1955".
        const std::string field_line = std::string(fixtures::kCompanyField) + ": " +
                                       std::to_string(year) + " | " + std::to_string(year + 5);
        ASSERT_FALSE(report.lines.empty());
        EXPECT_EQ(report.lines.front(), "minute 40320 vs 40320; groups: companies");
        EXPECT_EQ(std::ranges::count(report.lines, field_line), c.good_save ? 1 : 0);
        if (!c.good_save) {
            // An unreadable save costs only the field lines; the summary line comes from the
            // digests and the report is still written.
            EXPECT_EQ(report.lines.size(), 1u);
        }

        const std::string name = "desync-40320-p2.txt";
        if (c.written) {
            ASSERT_TRUE(report.path);
            EXPECT_EQ(*report.path, (std::filesystem::path(*c.folder) / name).string());
            // The file is this heading followed by the same lines the event carries.
            std::string expected = "desync at game minute 40320: host 1 vs player 2 (two)\n";
            for (const std::string& line : report.lines)
                expected += line + "\n";
            EXPECT_EQ(support::read_file(*report.path), expected);
        } else {
            // A missing folder or a failed write takes away only the path; the event with its
            // lines is raised all the same.
            EXPECT_FALSE(report.path);
            if (c.folder) {
                EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(*c.folder) / name));
            }
        }
    }
}

TEST(SessionDesync, AReportNobodyAskedForOrOfAMinuteNotKeptIsDropped) {
    DesyncHub game;
    const sim::StateDigest theirs = other_companies(game.host_digest);
    // Not asked for: no mismatch went out.
    game.host_checks(kMonth);
    game.player_sends(NetMessage{msg::StateReport{kMonth, theirs, {}}});
    EXPECT_TRUE(game.events().empty());
    // Asked for, but the host no longer keeps its own check of the minute.
    game.player_checks(kMonth, theirs);
    // Takes the desync event out, so the empty result below speaks of the report alone.
    game.events();
    // The book still holds the host's digest and the answer is still awaited, but the report needs
    // the kept check itself.
    game.host().recent_checks.clear();
    game.player_sends(NetMessage{msg::StateReport{kMonth, theirs, {}}});
    EXPECT_TRUE(game.events().empty());
}

}  // namespace
}  // namespace kelbo::net
