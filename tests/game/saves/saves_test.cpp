/*
 * Tests a save as a set of files sharing one stem: the .GAM image, its .toml description and an
 * optional .png picture. Sets are written with save_game or autosave, then read back with
 * list_saves, read_save_meta and read_thumbnail. Most tests give the image, the scenario and the
 * picture's shade matching values, so that a mix of two saves shows. The later ones stop a save
 * part way, by running only some commit steps or by killing a child process, and check that
 * remove_stale_save_temps or the next save brings the folder back to one whole set.
 */
#include "game/saves/saves.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>

#include <zlib.h>

#include "game/saves/png.hpp"
#include "game/saves/save_name.hpp"
#include "support/temp_dir.hpp"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using support::read_file;
using support::TempDir;

std::vector<std::uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

SaveMeta meta_of(std::string scenario, std::uint64_t saved_at, SaveKind kind = SaveKind::Manual) {
    SaveMeta m;
    m.version = 1;
    m.kind = kind;
    m.scenario = std::move(scenario);
    m.saved_at = saved_at;
    return m;
}

// The first byte of every pixel is the shade, which tells whose picture it is; the second counts
// the pixels, so swapped rows or columns would show as well.
SaveThumbnail small_thumbnail(std::uint8_t shade) {
    SaveThumbnail t{3, 2, {}};
    for (int i = 0; i < 6; ++i)
        t.pixels.insert(t.pixels.end(), {shade, std::uint8_t(i), 7});
    return t;
}

// The file clock may count from another epoch than the system clock, so Unix seconds have to be
// converted and not just cast.
void set_mtime(const fs::path& p, std::int64_t seconds) {
    const std::chrono::sys_seconds when{std::chrono::seconds(seconds)};
    fs::last_write_time(p, std::chrono::file_clock::from_sys(when));
}

std::vector<std::string> names(const std::vector<SaveEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.name);
    return out;
}

// Sorted because a directory iterator promises no order. Folders and links are included, so a
// comparison with this list also catches leftovers.
std::vector<fs::path> folder_files(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Saves, ASetIsWrittenAndReadBack) {
    TempDir t("saves");
    const fs::path folder = t / "deep/saves";
    const auto gam =
        save_game(folder, "My Line", bytes_of("image"), meta_of("Lakes", 100), small_thumbnail(9));
    ASSERT_TRUE(gam.has_value()) << gam.error().message();
    EXPECT_EQ(*gam, folder / "My Line.GAM");
    EXPECT_EQ(read_file(*gam), "image");
    EXPECT_EQ(SaveMeta::parse(read_file(folder / "My Line.toml")), meta_of("Lakes", 100));
    EXPECT_EQ(read_thumbnail(*gam), small_thumbnail(9));
    EXPECT_EQ(folder_files(folder),
              (std::vector<fs::path>{"My Line.GAM", "My Line.png", "My Line.toml"}));

    // Saved again without a picture: the old one does not stay behind.
    ASSERT_TRUE(save_game(folder, "My Line", bytes_of("two"), meta_of("Lakes", 200), std::nullopt));
    EXPECT_EQ(folder_files(folder), (std::vector<fs::path>{"My Line.GAM", "My Line.toml"}));
    EXPECT_EQ(read_thumbnail(*gam), std::nullopt);

    // The name would lead out of the folder. It is refused as a whole, and nothing may appear one
    // level up.
    EXPECT_FALSE(save_game(folder, "../escape", bytes_of("x"), SaveMeta{}, std::nullopt));
    EXPECT_FALSE(fs::exists(t / "deep/escape.GAM"));
}

TEST(Saves, ListingFiltersAndOrder) {
    TempDir t("saves");
    const fs::path f = t.path();
    // Only the image's file time is set, as that is what a save without a usable saved_at is
    // sorted by. An empty toml argument writes no description at all.
    auto set = [&](std::string_view name, std::string_view toml, std::int64_t mtime) {
        const fs::path gam = t.write(std::string(name) + ".GAM", "g");
        if (!toml.empty()) t.write(std::string(name) + ".toml", toml);
        set_mtime(gam, mtime);
    };
    set("b_same", "saved_at = 500", 10);
    set("a_same", "saved_at = 500", 10);
    set("newest", "saved_at = 900", 10);
    set("no_meta", "", 700);
    set("bad_kind", "kind = \"Manual\"\nsaved_at = 999", 600);
    set("zero", "saved_at = 0", 800);
    set("ab", "saved_at = 500", 10);
    set("old", "saved_at = 5", 10);
    set_mtime(t.write("x.Gam", ""), 1);
    t.mkdir("y.GAM");
    t.write("z.GAM.bak", "");
    t.write(".gam", "");
    t.write("orphan.toml", "saved_at = 1000");
    t.write("orphan.png", "");

    const auto entries = list_saves(f);
    // Newest first: saved_at 900, then the file times 800, 700 and 600 of the three saves without
    // a usable saved_at, then the 500s by name, 5 and 1. The 999 of bad_kind does not count,
    // because its unknown kind makes the whole description unreadable. Folders, other extensions
    // and files without an image are not listed.
    EXPECT_EQ(names(entries), (std::vector<std::string>{"newest", "zero", "no_meta", "bad_kind",
                                                        "a_same", "ab", "b_same", "old", "x"}));
    EXPECT_FALSE(entries[2].meta.has_value());
    EXPECT_FALSE(entries[3].meta.has_value());
    // A saved_at of 0 is a readable description with no time in it, so the entry keeps its
    // metadata and only its place in the list comes from the file time.
    ASSERT_TRUE(entries[1].meta.has_value());
    EXPECT_EQ(entries[1].modified, 800u);
    EXPECT_TRUE(list_saves(t / "missing").empty());
}

#ifndef _WIN32
TEST(Saves, AFolderOrAPipeBesideASaveIsNoMetadataOrPicture) {
    TempDir t("saves");
    t.write("a.GAM", "g");
    t.mkdir("a.toml");
    t.write("b.GAM", "g");
    // Opening a pipe for reading blocks until someone opens it for writing, and nobody does here.
    // A reader that opened it before checking the file type would hang the test.
    ASSERT_EQ(::mkfifo((t / "b.toml").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((t / "b.png").c_str(), 0600), 0);
    const auto entries = list_saves(t.path());  // must not wait on the pipe
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].meta.has_value());
    EXPECT_FALSE(entries[1].meta.has_value());
    EXPECT_EQ(read_thumbnail(t / "b.GAM"), std::nullopt);
}
#endif

// A folder not made yet holds no saves; one that exists but cannot be
// listed is an error naming it, where list_saves lists nothing.
TEST(Saves, AFolderThatCannotBeListedIsAnErrorNamingIt) {
    TempDir t("unlisted");
    const auto none = read_saves(t / "not-yet");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    // A plain file where the folder should be makes the listing fail with a system error, unlike a
    // path that does not exist.
    const fs::path file = t.write("saves", "not a folder");
    const auto r = read_saves(file);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), (FileError{file.string(), "Not a directory"}));
    EXPECT_TRUE(list_saves(file).empty());
}

TEST(Saves, DeletingASetRemovesItsFiles) {
    TempDir t("saves");
    ASSERT_TRUE(save_game(t.path(), "s", bytes_of("g"), SaveMeta{}, small_thumbnail(1)));
    const auto entries = list_saves(t.path());
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_TRUE(delete_save(entries[0]).has_value());
    EXPECT_TRUE(fs::is_empty(t.path()));
    // The entry still names the files although they are gone. Deleting it again has to report the
    // missing image and not pass as done.
    const auto again = delete_save(entries[0]);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().context, entries[0].path.string());
}

std::vector<std::string> autosaves_after(const std::vector<std::string>& existing,
                                         std::uint32_t keep, const fs::path& folder) {
    // EXPECT and not ASSERT, since a fatal check can only be used in a function that returns void.
    // The saved_at of 0 gives every set the same time, so only the number in the name can decide
    // which ones go.
    for (const std::string& stem : existing)
        EXPECT_TRUE(save_game(folder, stem, bytes_of(stem), meta_of(stem, 0, SaveKind::Auto),
                              std::nullopt));
    const auto written =
        autosave(folder, keep, bytes_of("new"), meta_of("new", 0, SaveKind::Auto), std::nullopt);
    EXPECT_TRUE(written.has_value());
    std::vector<std::string> left = names(list_saves(folder));
    std::sort(left.begin(), left.end());
    return left;
}

TEST(Saves, AutosavesAreNumberedAndPrunedByNumber) {
    struct Case {
        std::vector<std::string> existing;
        std::uint32_t keep;
        std::vector<std::string> left;
    };
    // The new number is one above the highest present, and gaps are not filled: 2, 9 and 10 lead
    // to 11. With five kept, writing 0006 removes 0001. Keeping 0 still leaves the autosave just
    // written. After 9999 comes 10000, which sorts before it as text, so the numbers must be
    // compared as numbers.
    const std::vector<Case> cases = {
        {{}, 3, {"autosave-0001"}},
        {{"autosave-0001", "autosave-0002", "autosave-0003", "autosave-0004", "autosave-0005"},
         5,
         {"autosave-0002", "autosave-0003", "autosave-0004", "autosave-0005", "autosave-0006"}},
        {{"autosave-0001", "autosave-0002"}, 0, {"autosave-0003"}},
        {{"autosave-0009", "autosave-0010", "autosave-0002"},
         9,
         {"autosave-0002", "autosave-0009", "autosave-0010", "autosave-0011"}},
        {{"autosave-9999"}, 5, {"autosave-10000", "autosave-9999"}},
    };
    for (const Case& c : cases) {
        TempDir t("autosave");
        EXPECT_EQ(autosaves_after(c.existing, c.keep, t.path()), c.left) << c.keep;
    }
}

TEST(Saves, PruningLeavesAManualSaveWithAnAutosaveName) {
    TempDir t("autosave");
    // Has an autosave's name but the manual kind in its description, which is what spares it. It
    // still takes up its number, as does the bare image 0002, so the three autosaves become 0003
    // to 0005 and only the last of them is kept.
    ASSERT_TRUE(
        save_game(t.path(), "autosave-0001", bytes_of("mine"), meta_of("mine", 1), std::nullopt));
    t.write("autosave-0002.GAM", "no metadata");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            autosave(t.path(), 1, bytes_of("a"), meta_of("a", 0, SaveKind::Auto), std::nullopt));
    std::vector<std::string> left = names(list_saves(t.path()));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"autosave-0001", "autosave-0002", "autosave-0005"}));
    EXPECT_EQ(read_file(t / "autosave-0001.GAM"), "mine");
}

// Autosaves on the disk before a new one: a set written by the game at a
// time, or an image alone (its description lost) written at that time.
struct AutosaveOnDisk {
    // Gives the stem through autosave_stem, so 3 becomes autosave-0003.
    std::uint32_t number = 0;
    // Unix seconds, used as the image's file time and, when there is a description, as its
    // saved_at too.
    std::int64_t time = 0;
    // False leaves only the .GAM, whose file time is then all that tells when it was written.
    bool described = true;
};

TEST(Saves, AnAutosaveThatLostItsDescriptionIsPrunedInItsTurn) {
    struct Case {
        const char* what;
        std::vector<AutosaveOnDisk> existing;
        std::uint32_t keep;
        std::vector<std::int64_t> new_times;  // one autosave each
        std::vector<std::string> left;
    };
    // A bare image is pruned only if its file time fits between the autosaves numbered around it:
    // 3000 fits between 2000 and 4000, but 9000 does not, nor does 500 above an autosave of 1000.
    // With no autosave below it there is nothing to compare with, and it stays. It does not count
    // towards the number kept: keeping 3 leaves 0001, 0003 and 0004 and the bare 0002 among them.
    const std::vector<Case> cases = {
        {"between the game's own",
         {{1, 1000}, {2, 2000}, {3, 3000, false}, {4, 4000}},
         2,
         {5000},
         {"autosave-0004", "autosave-0005"}},
        {"in the turn after the autosave below it",
         {{1, 1000}, {2, 2000}, {3, 3000, false}, {4, 4000}},
         3,
         {5000, 6000},
         {"autosave-0004", "autosave-0005", "autosave-0006"}},
        {"still among the kept",
         {{1, 1000}, {2, 2000, false}, {3, 3000}},
         3,
         {4000},
         {"autosave-0001", "autosave-0002", "autosave-0003", "autosave-0004"}},
        {"copied in after the autosaves around it",
         {{1, 1000}, {2, 2000}, {3, 9000, false}, {4, 4000}},
         1,
         {5000},
         {"autosave-0003", "autosave-0005"}},
        {"below the first autosave",
         {{1, 500, false}, {2, 2000}, {3, 3000}},
         1,
         {4000},
         {"autosave-0001", "autosave-0004"}},
        {"older than the autosave below it",
         {{1, 1000}, {2, 500, false}, {3, 3000}},
         1,
         {4000},
         {"autosave-0002", "autosave-0004"}},
    };
    for (const Case& c : cases) {
        TempDir t("lost_description");
        for (const AutosaveOnDisk& a : c.existing) {
            const std::string stem = autosave_stem(a.number);
            if (a.described) {
                ASSERT_TRUE(
                    save_game(t.path(), stem, bytes_of(stem),
                              meta_of(stem, static_cast<std::uint64_t>(a.time), SaveKind::Auto),
                              std::nullopt));
            }
            // The time is set after the files are written, since writing would set it to the
            // present. For a bare image this call is also what creates the file.
            set_mtime(a.described ? t / (stem + ".GAM") : t.write(stem + ".GAM", stem), a.time);
        }
        for (const std::int64_t when : c.new_times)
            ASSERT_TRUE(autosave(t.path(), c.keep, bytes_of("new"),
                                 meta_of("new", static_cast<std::uint64_t>(when), SaveKind::Auto),
                                 std::nullopt));
        std::vector<std::string> left = names(list_saves(t.path()));
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.what;
        for (const std::string& stem : c.left) {
            EXPECT_TRUE(fs::exists(t / (stem + ".GAM"))) << c.what;
        }
    }
}

// Replaces the set "s" (old image, metadata and picture) by a new one staged
// beside it, stopping after `steps` file operations as a kill would; the
// plan of all of them in `plan` when asked.
void replace_stopping_after(const fs::path& folder, std::size_t steps, bool new_thumbnail,
                            std::vector<SaveCommitStep>* plan_out = nullptr) {
    // Follows the same two phases as a save: first every file is staged under a temporary name,
    // then a plan made from the staged files moves them into place one step at a time. Cutting the
    // plan short stands in for a kill between two steps.
    const fs::path gam = folder / "s.GAM";
    std::vector<StagedFile> staged;
    const auto stage = [&](const fs::path& target, std::span<const std::uint8_t> bytes) {
        auto temp = stage_atomic(target, bytes);
        // A failed ASSERT leaves only the lambda. The missing entry would then make a shorter
        // plan.
        ASSERT_TRUE(temp);
        staged.push_back({target, *temp});
    };
    stage(gam, bytes_of("new image"));
    stage(folder / "s.toml", bytes_of(*meta_of("new image", 2).to_toml()));
    // Without a new picture none is staged, and the plan alone has to see to it that the old
    // picture does not end up beside the new image.
    if (new_thumbnail) {
        auto png = encode_png(PngImage{3, 2, PngColor::Rgb, 8, small_thumbnail(2).pixels});
        stage(folder / "s.png", *png);
    }
    const auto plan = save_commit_steps(staged);
    // Handed out before any step runs, because the caller needs the plan's length and the place of
    // the image's rename even when no steps are asked for.
    if (plan_out) *plan_out = plan;
    ASSERT_LE(steps, plan.size());
    for (std::size_t i = 0; i < steps; ++i)
        ASSERT_TRUE(run_save_commit_step(plan[i]));
}

// The set "s" as the folder holds it: its files, its image and, when there,
// its description's scenario and its picture.
struct SetOnDisk {
    std::vector<fs::path> files;
    std::string image;
    std::optional<std::string> scenario;
    // Empty when there is no picture or it cannot be read. The list of files tells the two apart.
    std::optional<SaveThumbnail> thumbnail;
    friend bool operator==(const SetOnDisk&, const SetOnDisk&) = default;
};

SetOnDisk set_on_disk(const fs::path& folder) {
    SetOnDisk out{folder_files(folder), read_file(folder / "s.GAM"), std::nullopt, std::nullopt};
    // A description that is missing or unreadable leaves the scenario empty, so comparing with a
    // whole set fails in either case.
    if (auto meta = read_save_meta(folder / "s.GAM")) out.scenario = meta->scenario;
    out.thumbnail = read_thumbnail(folder / "s.GAM");
    return out;
}

// The scenario is the image's own text, as the tests here write it. The names are in the order
// folder_files sorts them, capitals first: s.GAM, s.png, s.toml.
SetOnDisk whole_set(const std::string& image, std::optional<std::uint8_t> shade) {
    std::vector<fs::path> files = {"s.GAM"};
    if (shade) files.emplace_back("s.png");
    files.emplace_back("s.toml");
    return {files, image, image,
            shade ? std::optional(small_thumbnail(*shade)) : std::optional<SaveThumbnail>()};
}

// A save stopped at any step of its renames (a kill) leaves either set
// whole after the next start: the old one while the new image is not in
// place, the new one from the image's rename on; and the game listed in
// between is always one image with its own description and picture.
TEST(Saves, TheStartLeavesTheWholeOldOrNewSetOfASaveStoppedAtAnyStep) {
    struct Case {
        bool old_set;
        bool old_thumbnail;
        bool new_thumbnail;
    };
    // A picture replaced, a picture dropped, a picture added, and a first save with no older set
    // to fall back on.
    const Case cases[] = {
        {true, true, true}, {true, true, false}, {true, false, true}, {false, false, true}};
    for (const Case& c : cases) {
        std::vector<SaveCommitStep> plan;
        // The length of the plan is not known until the first pass has run with 0 steps, hence the
        // test for an empty plan. The last pass runs the whole plan, so a save that was not
        // stopped is covered too.
        for (std::size_t steps = 0; plan.empty() || steps <= plan.size(); ++steps) {
            const std::string what = ::testing::PrintToString(std::vector<bool>{
                                         c.old_set, c.old_thumbnail, c.new_thumbnail}) +
                                     " after " + std::to_string(steps) + " steps";
            TempDir t("stopped_at");
            if (c.old_set) {
                ASSERT_TRUE(save_game(t.path(), "s", bytes_of("old image"), meta_of("old image", 1),
                                      c.old_thumbnail ? std::optional(small_thumbnail(1))
                                                      : std::optional<SaveThumbnail>()));
            }
            replace_stopping_after(t.path(), steps, c.new_thumbnail, &plan);
            // Looks for the step that puts the image in place, which decides whether the old or
            // the new set must survive.
            const auto image_step = std::ranges::find_if(plan, [&](const SaveCommitStep& step) {
                return step.kind == SaveCommitStep::Kind::Commit && step.target == t / "s.GAM";
            });
            ASSERT_NE(image_step, plan.end());
            // Steps count from 1 and positions from 0: if the image's rename is at position 2, it
            // has happened once 3 steps have run.
            const bool image_renamed = steps > static_cast<std::size_t>(image_step - plan.begin());

            const auto listed = list_saves(t.path());
            ASSERT_EQ(listed.size(), c.old_set || image_renamed ? 1u : 0u) << what;
            if (!listed.empty()) {
                const SetOnDisk now = set_on_disk(t.path());
                // Between two steps the description or the picture may be absent. What must not
                // happen is that one of them belongs to the other image.
                if (now.scenario) {
                    EXPECT_EQ(*now.scenario, now.image) << what;
                }
                if (now.thumbnail) {
                    EXPECT_EQ(*now.thumbnail, small_thumbnail(now.image == "old image" ? 1 : 2))
                        << what;
                }
            }

            remove_stale_save_temps(t.path());  // as the game's start does
            // Stays empty if there was no old set and the new image was not in place: the start
            // must then remove everything that was staged.
            SetOnDisk expected;
            if (image_renamed)
                expected = whole_set(
                    "new image", c.new_thumbnail ? std::optional<std::uint8_t>(2) : std::nullopt);
            else if (c.old_set)
                expected = whole_set(
                    "old image", c.old_thumbnail ? std::optional<std::uint8_t>(1) : std::nullopt);
            EXPECT_EQ(set_on_disk(t.path()), expected) << what;
            // The next start finds nothing more to do.
            remove_stale_save_temps(t.path());
            EXPECT_EQ(set_on_disk(t.path()), expected) << what;
        }
    }
}

TEST(Saves, ASaveStoppedBetweenItsRenamesListsAWholeSet) {
    for (const bool new_thumbnail : {true, false}) {
        // The counts are the longest prefixes tried with and without a new picture; the helper
        // asserts that the plan is at least that long. Unlike the test above, nothing tidies the
        // folder first, so this is what a player sees if the list is opened straight after the
        // kill.
        for (std::size_t steps = 0; steps <= (new_thumbnail ? 5u : 4u); ++steps) {
            TempDir t("stopped");
            ASSERT_TRUE(save_game(t.path(), "s", bytes_of("old image"), meta_of("old image", 1),
                                  small_thumbnail(1)));
            replace_stopping_after(t.path(), steps, new_thumbnail);
            const auto entries = list_saves(t.path());
            ASSERT_EQ(entries.size(), 1u);
            const std::string image = read_file(entries[0].path);
            ASSERT_TRUE(image == "old image" || image == "new image") << image;
            // Metadata and picture, when there, belong to the image beside them.
            if (entries[0].meta) {
                EXPECT_EQ(entries[0].meta->scenario, image) << steps;
            }
            if (auto thumb = read_thumbnail(entries[0].path)) {
                EXPECT_EQ(*thumb, small_thumbnail(image == "old image" ? 1 : 2)) << steps;
            }
        }
    }
}

#ifndef _WIN32
// What a killed save leaves behind is never listed, and the next save of any
// name removes it: only the temporary files of a set, in the folder itself,
// never through a link.
TEST(Saves, TheNextSaveRemovesTheTemporaryFilesOfAKilledOne) {
    TempDir t("stale");
    const fs::path f = t.path();
    ASSERT_TRUE(
        save_game(f, "s", bytes_of("old image"), meta_of("old image", 1), small_thumbnail(1)));
    // With 0 steps the three files are staged and none is moved, so the old set is still complete
    // beside them.
    replace_stopping_after(f, 0, true);    // s.GAM.<pid>-<random>.tmp and the rest
    t.write("two.dots.GAM.tmp", "stale");  // as an older version named them
    t.write("older.png.31337-0badf00d.tmp", "stale");
    // Each name misses the pattern in one way: no extension of a set, lower case, no stem,
    // something after .tmp, a second part shorter than eight digits, or a process number that is
    // missing or not a number. Such files may be the player's own and have to stay.
    const std::vector<fs::path> others = {"notes.tmp",
                                          "s.gam.tmp",
                                          "s.txt.tmp",
                                          ".GAM.tmp",
                                          "s.GAM.tmp.bak",
                                          "s.GAM.12-34.tmp",
                                          "s.GAM.x-0badf00d.tmp",
                                          "s.txt.1-0badf00d.tmp",
                                          "s.GAM.-0badf00d.tmp"};
    for (const fs::path& name : others)
        t.write(name.string(), "keep");
    t.mkdir("folder.GAM.tmp");
    t.write("sub/deep.GAM.tmp", "keep");
    const fs::path outside = t.write("outside/target.GAM.tmp", "keep");
    // The link's name fits the pattern, so only its being a link protects it and the file it
    // points to.
    fs::create_symlink(outside, f / "link.GAM.tmp");
    EXPECT_EQ(names(list_saves(f)), std::vector<std::string>{"s"});

    // Saved under another name on purpose: the clean-up covers the whole folder and not just the
    // stem being written.
    ASSERT_TRUE(save_game(f, "other", bytes_of("other"), meta_of("other", 2), std::nullopt));
    std::vector<fs::path> kept = others;
    kept.insert(kept.end(), {"folder.GAM.tmp", "link.GAM.tmp", "other.GAM", "other.toml", "outside",
                             "s.GAM", "s.png", "s.toml", "sub"});
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(folder_files(f), kept);
    EXPECT_TRUE(fs::exists(f / "sub/deep.GAM.tmp"));
    EXPECT_EQ(read_file(f / "link.GAM.tmp"), "keep");
    // The staged files of the killed save are dropped, not put in place, because its image had
    // never been renamed.
    EXPECT_EQ(read_file(f / "s.GAM"), "old image");

    // A save of the killed one's name writes its own files whole.
    ASSERT_TRUE(save_game(f, "s", bytes_of("third"), meta_of("third", 3), small_thumbnail(3)));
    EXPECT_EQ(read_file(f / "s.GAM"), "third");
    EXPECT_EQ(read_thumbnail(f / "s.GAM"), small_thumbnail(3));
    EXPECT_EQ(names(list_saves(f)), (std::vector<std::string>{"s", "other"}));
}

// The files of the folder whose names end in ".tmp".
std::vector<fs::path> temp_files(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const fs::path& name : folder_files(folder))
        if (name.extension() == ".tmp") out.push_back(name);
    return out;
}

// The set "s" as listed after a start: one game's image with its own
// metadata and picture (every save of these tests writes all three).
void expect_whole_set(const fs::path& folder, const std::string& what) {
    // The folder must hold no other save, so call this before a test writes one under a second
    // name.
    const auto entries = list_saves(folder);
    ASSERT_EQ(names(entries), std::vector<std::string>{"s"}) << what;
    const std::string image = read_file(entries[0].path);
    ASSERT_TRUE(image == "image 1" || image == "image 2") << what << ": " << image;
    // A missing description is a failure here, not a tolerated gap, since the saving loop writes
    // one each time.
    ASSERT_TRUE(entries[0].meta) << what;
    EXPECT_EQ(entries[0].meta->scenario, image) << what;
    EXPECT_EQ(read_thumbnail(entries[0].path), small_thumbnail(image == "image 1" ? 1 : 2)) << what;
}

// Saves "s" as game `n` would, again and again; after each save a byte on
// `done` says so.
[[noreturn]] void save_for_ever(const fs::path& folder, std::uint8_t n, int done) {
    // The image's text, the scenario and the shade all derive from the same number, which lets
    // expect_whole_set notice parts of two different saves.
    const std::string image = "image " + std::to_string(n);
    for (;;) {
        if (!save_game(folder, "s", bytes_of(image), meta_of(image, n), small_thumbnail(n)))
            // _Exit, not exit: exit would run the forked parent's static
            // destructors here and remove the test installations it still uses.
            std::_Exit(1);
        // The byte goes out only after save_game has returned, so the parent counts finished
        // saves. The pipe buffers it and the child goes straight on to the next save, which is why
        // the number the parent reads is a minimum.
        if (::write(done, "s", 1) != 1) std::_Exit(1);
    }
}

// A child saving in a loop, killed with SIGKILL once it has finished
// `saves` saves: most often in the middle of the next one.
void kill_while_saving(const fs::path& folder, std::uint8_t n, int saves) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test runner, or the remaining tests would run twice.
    // save_for_ever sees to that by never returning.
    if (child == 0) {
        ::close(fds[0]);
        save_for_ever(folder, n, fds[1]);
    }
    ::close(fds[1]);
    char byte = 0;
    // If the child gives up early, its end of the pipe closes and read returns 0, which fails the
    // check. That works only because the parent has closed its own writing end; otherwise read
    // would wait for ever.
    for (int i = 0; i < saves; ++i)
        ASSERT_EQ(::read(fds[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is really gone before the caller looks at the folder or tidies
    // it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(fds[0]);
    // Tells a child ended by the signal from one that left by itself with status 1 after a failed
    // save.
    EXPECT_TRUE(WIFSIGNALED(status));
}

// A delete killed after its .GAM went leaves the set's description and
// picture: the start removes them, and only them, never a file it did not
// write nor the companion of a game that is there in any form.
TEST(Saves, TheStartRemovesTheDescriptionAndPictureOfAGoneGame) {
    TempDir t("orphans");
    const fs::path f = t.path();
    for (const std::string_view stem : {"kept", "gone", "lower", "linked"})
        ASSERT_TRUE(save_game(f, stem, bytes_of("image"), meta_of("image", 1), small_thumbnail(1)));
    fs::remove(f / "gone.GAM");
    // The extension counts in any letter case, so this game is still there and keeps its
    // companions.
    fs::rename(f / "lower.GAM", f / "lower.gam");
    fs::remove(f / "linked.GAM");
    // The link points nowhere, so a check that follows links would take the game for gone. The
    // name itself has to be looked at.
    fs::create_symlink(f / "nowhere.GAM", f / "linked.GAM");
    t.write("notes.toml", "title = \"my notes\"\n");
    // Parses without error, as missing keys are allowed, so being readable is not enough to count
    // as a description the game wrote.
    t.write("meta-like.toml", "kind = \"auto\"\n");
    t.write("photo.png", "not a picture");
    // An exact copy of a description the game wrote, with no image of that name. It cannot be told
    // from an orphan and is removed with the gone set.
    t.write("seats.toml", std::string(read_file(f / "kept.toml")));
    // A link to a real description, again without an image beside it, and it stays because it is a
    // link.
    fs::create_symlink(f / "kept.toml", f / "alias.toml");

    remove_stale_save_temps(f);  // as the game's start does
    EXPECT_EQ(folder_files(f), (std::vector<fs::path>{
                                   "alias.toml", "kept.GAM", "kept.png", "kept.toml", "linked.GAM",
                                   "linked.png", "linked.toml", "lower.gam", "lower.png",
                                   "lower.toml", "meta-like.toml", "notes.toml", "photo.png"}));
}

// A game killed while saving leaves at most its temporary files, which the
// next start (or the next save) removes; what is listed is a whole set.
TEST(Saves, AKillWhileSavingLeavesNoTemporaryFileAfterTheNextStart) {
    TempDir t("killed");
    for (int round = 1; round <= 6; ++round) {
        const std::string what = "round " + std::to_string(round);
        // The number alternates between 2 and 1, so a killed save usually meets the other game's
        // set and a mix would show. The count grows from 2 to 7 saves, which moves the moment of
        // the kill.
        kill_while_saving(t.path(), static_cast<std::uint8_t>(1 + round % 2), 1 + round);
        remove_stale_save_temps(t.path());  // as the game's start does
        EXPECT_EQ(temp_files(t.path()), std::vector<fs::path>{}) << what;
        expect_whole_set(t.path(), what);
    }
    // Here no start comes in between: saving under another name has to do the tidying by itself.
    kill_while_saving(t.path(), 1, 3);
    ASSERT_TRUE(save_game(t.path(), "other", bytes_of("o"), meta_of("o", 3), std::nullopt));
    EXPECT_EQ(temp_files(t.path()), std::vector<fs::path>{});
}

// Two games saving one name at once write their own temporary files, and the
// set on the disk is one game's whole: its image with its metadata and
// picture.
TEST(Saves, TwoGamesSavingOneNameLeaveOneWholeSet) {
    TempDir t("two_games");
    ASSERT_TRUE(
        save_game(t.path(), "s", bytes_of("image 1"), meta_of("image 1", 1), small_thumbnail(1)));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t children[2];
    // The second child is forked while the first is already saving. Both write to the same pipe,
    // so the parent counts their saves together and cannot tell whose they are.
    for (std::uint8_t n = 1; n <= 2; ++n) {
        children[n - 1] = ::fork();
        ASSERT_GE(children[n - 1], 0);
        if (children[n - 1] == 0) {
            ::close(fds[0]);
            save_for_ever(t.path(), n, fds[1]);
        }
    }
    ::close(fds[1]);
    // Both games save side by side for 60 saves between them.
    char byte = 0;
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(::read(fds[0], &byte, 1), 1);
    // Both children have to be killed and reaped before the clean-up below, or one still running
    // could stage new files behind it.
    for (const pid_t child : children) {
        int status = 0;
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    ::close(fds[0]);
    remove_stale_save_temps(t.path());
    EXPECT_EQ(temp_files(t.path()), std::vector<fs::path>{});
    expect_whole_set(t.path(), "after both");
}

[[noreturn]] void save_with_file_size_limit(const fs::path& folder) {
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error that save_game can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    // Sixteen times the limit of 4096 bytes, so the image breaks off part way, while the small
    // description would still fit.
    const std::vector<std::uint8_t> big(65536, 0xAB);
    // The status is turned round: 0 means that the save failed as it should, and 1 that it claimed
    // success.
    std::_Exit(save_game(folder, "s", big, meta_of("new", 2), small_thumbnail(2)) ? 1 : 0);
}

TEST(Saves, AWriteFailingPartWayLeavesTheOldSet) {
    TempDir t("partway");
    ASSERT_TRUE(save_game(t.path(), "s", bytes_of("old"), meta_of("old", 1), small_thumbnail(1)));
    // The exit test runs its statement in a child process, which keeps the file size limit and the
    // ignored signal out of the test program itself.
    EXPECT_EXIT(save_with_file_size_limit(t.path()), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file(t / "s.GAM"), "old");
    EXPECT_EQ(SaveMeta::parse(read_file(t / "s.toml")), meta_of("old", 1));
    EXPECT_EQ(read_thumbnail(t / "s.GAM"), small_thumbnail(1));
    // Besides the old contents, this checks that the half-written temporary file was removed by
    // the failing save itself; no start has run in between.
    EXPECT_EQ(folder_files(t.path()), (std::vector<fs::path>{"s.GAM", "s.png", "s.toml"}));
}
#endif

std::vector<std::uint8_t> png_file(const PngImage& image) {
    // Takes the encoder's result without checking it, so the image must be one it accepts, with a
    // buffer that fits its size, colour and depth.
    return *encode_png(image);
}

TEST(Saves, OnlyEightBitRgbThumbnailsAreReadBack) {
    TempDir t("thumbs");
    const fs::path gam = t / "s.GAM";
    auto write_png = [&](std::span<const std::uint8_t> bytes) {
        t.write("s.png", std::string(bytes.begin(), bytes.end()));
    };
    // Bytes per pixel times 3 x 2 pixels: six for three 16-bit channels, four for RGBA and one for
    // gray. The buffers have to fit exactly, or the encoder would refuse the image before the
    // reader ever saw it.
    const std::vector<std::uint8_t> rgb16(3 * 2 * 6, 0x11);
    const std::vector<std::uint8_t> rgba(3 * 2 * 4, 0x22);
    const std::vector<std::uint8_t> gray(3 * 2, 0x33);
    for (const PngImage& refused :
         {PngImage{3, 2, PngColor::Rgb, 16, rgb16}, PngImage{3, 2, PngColor::Rgba, 8, rgba},
          PngImage{3, 2, PngColor::Gray, 8, gray},
          PngImage{THUMBNAIL_MAX_SIDE + 1, 1, PngColor::Rgb, 8,
                   std::vector<std::uint8_t>((THUMBNAIL_MAX_SIDE + 1) * 3)}}) {
        write_png(png_file(refused));
        EXPECT_EQ(read_thumbnail(gam), std::nullopt);
    }
    // The same path with an accepted format shows that the refusals above come from the format and
    // not from the way the file is written.
    std::vector<std::uint8_t> good =
        png_file(PngImage{3, 2, PngColor::Rgb, 8, small_thumbnail(5).pixels});
    write_png(good);
    EXPECT_EQ(read_thumbnail(gam), small_thumbnail(5));
    // A PNG ends with an IEND chunk of 12 bytes, so taking 20 off also cuts into the chunk before
    // it.
    write_png(std::span(good).first(good.size() - 20));
    EXPECT_EQ(read_thumbnail(gam), std::nullopt);
    t.write("s.png", "not a picture");
    EXPECT_EQ(read_thumbnail(gam), std::nullopt);
}

// The game's thumbnails are radar pictures: anything larger is refused from
// its header, before its pixels are inflated.
TEST(Saves, ThumbnailsLargerThanTheRadarAreRefusedFromTheHeader) {
    const auto rgb = [](std::uint32_t w, std::uint32_t h) {
        std::vector<std::uint8_t> pixels(std::size_t{w} * h * 3);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 13);
        return SaveThumbnail{w, h, pixels};
    };
    const auto file_of = [](const SaveThumbnail& t) {
        return png_file(PngImage{t.width, t.height, PngColor::Rgb, 8, t.pixels});
    };
    // A 1 x 1 picture whose header announces 4096 x 4096: the data of a
    // deflate bomb would follow such a header.
    std::vector<std::uint8_t> announced = file_of(rgb(1, 1));
    // Width and height are big-endian at offsets 16 and 20. Writing 10 00 over their low halves
    // makes each 0x1000, which is 4096.
    for (const std::size_t at : {16u, 20u}) {
        announced[at + 2] = 0x10;
        announced[at + 3] = 0x00;
    }
    // The header's checksum is made anew over its type and 13 data bytes, so that a wrong checksum
    // cannot be what gets the picture refused.
    const auto crc = static_cast<std::uint32_t>(crc32(0, announced.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        announced[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> png;
        std::optional<SaveThumbnail> want;
    };
    // Both sides are tried at the limit and one above it, each with the other side at 1, so a
    // check of only the width or only the area would be caught.
    const std::vector<Case> cases{
        {"the radar of a wide map", file_of(rgb(112, 56)), rgb(112, 56)},
        {"the largest side", file_of(rgb(THUMBNAIL_MAX_SIDE, THUMBNAIL_MAX_SIDE)),
         rgb(THUMBNAIL_MAX_SIDE, THUMBNAIL_MAX_SIDE)},
        {"one wider", file_of(rgb(THUMBNAIL_MAX_SIDE + 1, 1)), std::nullopt},
        {"one taller", file_of(rgb(1, THUMBNAIL_MAX_SIDE + 1)), std::nullopt},
        {"4096 x 4096 announced", announced, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_thumbnail(c.png), c.want) << c.what;
}

TEST(Saves, ThumbnailFromRgbaDropsAlpha) {
    // Two pixels: the 4 and the 8 are their alpha values, and the other six bytes must close up
    // without gaps.
    const std::vector<std::uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(thumbnail_rgb(2, 1, rgba), (SaveThumbnail{2, 1, {1, 2, 3, 5, 6, 7}}));
}

}  // namespace
}  // namespace kelbo::game
