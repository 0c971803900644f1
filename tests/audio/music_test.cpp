/*
 * Covers the way from a music folder to a sorted playlist with groups, and the playlist's answers
 * to requests. The playlist plays nothing and reads no clock: the caller passes in the time in
 * milliseconds and gets back start and stop actions, so long sequences run here without waiting.
 * Choices within a group depend on stamps and a seeded generator, which makes them repeatable.
 * Many tests also read the playlist's fields to check what a call left behind.
 */
#include "audio/music.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/game_folder.hpp"

namespace kelbo::audio {
namespace {

using testing::GameFolder;

std::vector<std::string> names_of(const Playlist& p) {
    std::vector<std::string> out;
    for (const auto& t : p.tracks)
        out.push_back(t.name);
    return out;
}

std::size_t index_of(const Playlist& p, std::string_view name) {
    for (std::size_t i = 0; i < p.tracks.size(); ++i)
        if (p.tracks[i].name == name) return i;
    // Records the failure but lets the test go on, with index 0 as a valid value for a list that
    // is not empty.
    ADD_FAILURE() << "no track " << name;
    return 0;
}

TEST(MusicList, KeepsMp3EntriesOfAnyCase) {
    GameFolder game;
    // A name needs something before the suffix, so "mp3" and ".mp3" drop out.
    game.music({"a.mp3", "B.MP3", "c.Mp3", "notes.txt", "mp3", ".mp3", "x.mp3.bak"});
    // Only the name decides: a directory that ends in .mp3 is listed like a file.
    std::filesystem::create_directories(game.path() / "data2" / "folder.mp3");
    auto names = list_music(game.path());
    ASSERT_TRUE(names.has_value());
    // Directory order is unspecified, so the names are sorted first; by bytes, 'B' comes before
    // 'a'.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"B.MP3", "a.mp3", "c.Mp3", "folder.mp3"}));
}

TEST(MusicList, MissingFolderIsAnError) {
    GameFolder game;
    EXPECT_FALSE(list_music(game.path()).has_value());
}

TEST(MusicNameLess, FoldsCaseThenFallsBackToBytes) {
    struct Case {
        std::string_view a, b;
        bool less;
    };
    // Names equal after folding are ordered by their bytes, 'A' (0x41) before 'a' (0x61), so two
    // different names never tie.
    for (const Case& c : std::vector<Case>{{"a", "B", true},
                                           {"B", "a", false},
                                           {"ab", "abc", true},
                                           {"A", "a", true},
                                           {"a", "A", false},
                                           {"[", "A", true},  // once folded, '[' comes before 'a'
                                           {"same", "same", false}})
        EXPECT_EQ(music_name_less(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(Playlist, FourLettersMakeFourGroups) {
    const Playlist p({"w.mp3", "c.mp3", "B.mp3", "a.mp3"}, AudioRng(0));
    EXPECT_EQ(names_of(p), (std::vector<std::string>{"a.mp3", "B.mp3", "c.mp3", "w.mp3"}));
    struct Want {
        std::uint8_t group;
        bool designated;
    };
    // One row per track in sorted order. B.mp3 stands second in the list yet gets group 0, which
    // fits byte order, where 'B' is below 'a'. The names in c and w get groups 2 and 3, and a.mp3
    // is left for the general group 1.
    const std::vector<Want> want = {{1, false}, {0, true}, {2, true}, {3, true}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(p.tracks[i].group, want[i].group) << p.tracks[i].name;
        EXPECT_EQ(p.tracks[i].designated, want[i].designated) << p.tracks[i].name;
        EXPECT_LE(p.tracks[i].stamp, 1000u);
    }
    // First stamps are at most 1000, so any stamp given out by a pick is newer than all of them.
    EXPECT_EQ(p.next_stamp, 2000u);
    EXPECT_FALSE(p.playing || p.pending || p.current_group);
}

TEST(Playlist, FirstStampsAreDrawnInListOrder) {
    // A twin with the same seed predicts the draws. The list order meant is the sorted one: a.mp3
    // gets the first draw although it was passed second. Equal states at the end show that nothing
    // else was drawn.
    AudioRng rng(5);
    const Playlist p({"b.mp3", "a.mp3"}, AudioRng(5));
    EXPECT_EQ(p.tracks[0].stamp, rng.below(1001));
    EXPECT_EQ(p.tracks[1].stamp, rng.below(1001));
    EXPECT_EQ(p.rng.state, rng.state);
}

TEST(Playlist, LongNamesAreDroppedAndSixtyKept) {
    std::vector<std::string> names;
    // The names go in backwards to show that sorting comes before the cut. The long name in 'a'
    // takes the first place and t00 to t58 the other 59; cutting first would have lost t00.
    for (int i = 69; i >= 0; --i)
        names.push_back(fmt::format("t{:02}.mp3", i));
    names.push_back(std::string(37, 'z') + ".mp3");  // 41 bytes
    names.push_back(std::string(36, 'a') + ".mp3");  // 40 bytes
    const Playlist p(names, AudioRng(1));
    ASSERT_EQ(p.tracks.size(), 60u);
    EXPECT_EQ(p.tracks[0].name, std::string(36, 'a') + ".mp3");
    EXPECT_EQ(p.tracks[1].name, "t00.mp3");
    EXPECT_EQ(p.tracks[59].name, "t58.mp3");
}

TEST(Playlist, ThemeThatQualifiesTwiceEndsInTheLaterGroup) {
    // The later assignment replaces the earlier one, so no track is left in group 0.
    const Playlist p({"cello.mp3", "march.mp3"}, AudioRng(0));
    EXPECT_EQ(p.tracks[0].group, 2);  // smallest, but also the first "c"
    EXPECT_EQ(p.tracks[1].group, 1);
}

TEST(Playlist, EmptyPlaylistNeverActs) {
    Playlist p({}, AudioRng(0));
    EXPECT_TRUE(p.play_group(0, 0).empty());
    EXPECT_TRUE(p.next_track(0).empty());
    EXPECT_TRUE(p.poll(5000).empty());
    EXPECT_TRUE(p.track_finished().empty());
    EXPECT_FALSE(p.pick(1));
    // A request for a group that nothing can serve does not become the current group.
    EXPECT_FALSE(p.current_group);
}

TEST(Playlist, SingleThemeServesEveryGroupAndStartsOver) {
    Playlist p({"Theme.mp3"}, AudioRng(3));
    EXPECT_EQ(p.tracks[0].group, 0);
    // Group 1 has no track of its own, so the only track stands in for it. The first start fades
    // in over 500 ms, while the restart after its end has no fade.
    EXPECT_EQ(p.play_group(1, 10), (MusicActions{MusicAction::start(0, 500)}));
    EXPECT_EQ(p.current_group, 1);
    EXPECT_EQ(p.track_finished(), (MusicActions{MusicAction::start(0, 0)}));
}

TEST(Playlist, PickOfOneTrackGroupAlwaysTakesIt) {
    Playlist p({"a.mp3", "b.mp3", "c.mp3"}, AudioRng(11));  // group 1: b only
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.pick(1), index_of(p, "b.mp3"));
    // Each pick raises the next stamp by 1000: 2000 + 5 * 1000 = 7000.
    EXPECT_EQ(p.next_stamp, 7000u);
}

TEST(Playlist, PickOfTwoTrackGroupAlternates) {
    Playlist p({"a.mp3", "m.mp3", "n.mp3"}, AudioRng(12));
    const auto first = p.pick(1);
    ASSERT_TRUE(first);
    std::size_t last = *first;
    for (int i = 0; i < 6; ++i) {
        const auto next = p.pick(1);
        ASSERT_TRUE(next);
        EXPECT_NE(*next, last);
        last = *next;
    }
}

TEST(Playlist, PickNeverRepeatsTheThreeNewest) {
    std::vector<std::string> names{"a.mp3"};
    for (int i = 0; i < 6; ++i)
        names.push_back(fmt::format("m{}.mp3", i));
    Playlist p(names, AudioRng(99));
    std::vector<std::size_t> history;
    for (int i = 0; i < 200; ++i) {
        const auto got = p.pick(1);
        ASSERT_TRUE(got);
        EXPECT_NE(p.tracks[*got].group, 0);
        // Compares with the last three picks, or with fewer while the history is still short.
        // Group 1 holds six tracks here, so three remain to choose from.
        for (std::size_t k = history.size() >= 3 ? history.size() - 3 : 0; k < history.size(); ++k)
            EXPECT_NE(history[k], *got);
        history.push_back(*got);
    }
}

TEST(Playlist, ChangesFadeOutThenStartLater) {
    Playlist p({"a.mp3", "m.mp3", "n.mp3"}, AudioRng(4));
    const std::size_t title = index_of(p, "a.mp3");
    // Nothing plays: the title starts at once.
    EXPECT_EQ(p.play_group(0, 100), (MusicActions{MusicAction::start(title, 500)}));
    EXPECT_EQ(p.playing, title);
    EXPECT_TRUE(p.play_group(0, 200).empty());  // already the current group

    // A change while playing: fade out now, start 1300 ms later.
    EXPECT_EQ(p.play_group(1, 1000), (MusicActions{MusicAction::stop(1300)}));
    ASSERT_TRUE(p.pending);
    const std::size_t first = p.pending->track;
    // 1000 + 1300 = 2300: the start waits until the fade is over.
    EXPECT_EQ(p.pending->start_ms, 2300u);
    EXPECT_TRUE(p.track_finished().empty());  // nothing while a change is pending
    // A second change within the fade moves the pending start.
    EXPECT_EQ(p.next_track(1500), (MusicActions{MusicAction::stop(1300)}));
    ASSERT_TRUE(p.pending);
    const std::size_t second = p.pending->track;
    // The first pick was already stamped although it never played, so the next one takes the other
    // track.
    EXPECT_NE(second, first);
    EXPECT_EQ(p.pending->start_ms, 2800u);
    EXPECT_TRUE(p.poll(2799).empty());
    // Until the pending start comes due, the old title still counts as playing.
    EXPECT_EQ(p.playing, title);
    EXPECT_EQ(p.poll(2800), (MusicActions{MusicAction::start(second, 500)}));
    EXPECT_EQ(p.playing, second);
    EXPECT_FALSE(p.pending);
    EXPECT_TRUE(p.poll(9999).empty());

    // A general track ends: the other one follows at full volume.
    EXPECT_EQ(p.track_finished(), (MusicActions{MusicAction::start(first, 0)}));
    EXPECT_EQ(p.playing, first);
}

TEST(Playlist, NextTrackWithNothingPlayingStartsAtOnce) {
    Playlist p({"a.mp3", "m.mp3"}, AudioRng(8));
    EXPECT_EQ(p.next_track(0), (MusicActions{MusicAction::start(index_of(p, "m.mp3"), 500)}));
    // The track comes from the general group, but only play_group sets the current group.
    EXPECT_FALSE(p.current_group);
}

TEST(Playlist, GroupAbove255IsIgnored) {
    Playlist p({"a.mp3"}, AudioRng(0));
    // 256 is the first number that does not fit into eight bits; cut down to them it would turn
    // into group 0.
    EXPECT_TRUE(p.play_group(256, 0).empty());
    EXPECT_FALSE(p.current_group);
}

TEST(Playlist, SwitchBackToThePendingTrackAddsNothing) {
    Playlist p({"a.mp3", "m.mp3"}, AudioRng(2));
    p.play_group(1, 0);
    EXPECT_EQ(p.play_group(0, 10), (MusicActions{MusicAction::stop(1300)}));
    p.current_group = 1;  // as if another group had been asked for meanwhile
    // The track asked for is already pending, so there is no second stop and the start stays at 10
    // + 1300 = 1310 instead of moving to 1320.
    EXPECT_TRUE(p.play_group(0, 20).empty());
    EXPECT_EQ(p.pending->start_ms, 1310u);
}

}  // namespace
}  // namespace kelbo::audio
