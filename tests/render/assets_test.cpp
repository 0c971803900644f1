#include "render/assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "support/classic_art_kit.hpp"
#include "support/imb_writer.hpp"
#include "support/palette_writer.hpp"
#include "support/pk2_writer.hpp"

namespace kelbo::render {
namespace {

using support::Pk2FileSpec;
using support::write_pk2;

Bytes text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

std::array<Bytes, ARCHIVE_COUNT> only_base(Bytes base) {
    std::array<Bytes, ARCHIVE_COUNT> files;
    files[3] = std::move(base);
    return files;
}

class GameFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() /
            ("kelbo-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "data");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void write(std::string_view name, const Bytes& bytes) {
        std::ofstream out(dir_ / "data" / std::string(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path dir_;
};

TEST_F(GameFolder, OpensWithOnlyTheBaseArchive) {
    write("KB3.PK2", write_pk2({{"ground.imb", text("base")}}));
    auto set = open_archives(dir_);
    ASSERT_TRUE(set.has_value()) << set.error().message;
    EXPECT_TRUE(set->archives[0].empty());
    EXPECT_TRUE(set->archives[1].empty());
    EXPECT_TRUE(set->archives[2].empty());
    EXPECT_EQ(set->find("ground.imb"), text("base"));
}

TEST_F(GameFolder, MissingBaseArchiveNamesThePathAndTheSystemText) {
    write("KB3_06.PK2", write_pk2({}));
    auto set = open_archives(dir_);
    ASSERT_FALSE(set.has_value());
    const std::filesystem::path path = dir_ / "data" / "KB3.PK2";
    const std::string reason = std::make_error_code(std::errc::no_such_file_or_directory).message();
    EXPECT_EQ(set.error().message, "cannot read " + path.string() + ": " + reason);
}

TEST_F(GameFolder, TruncatedOptionalArchiveFailsTheWholeSet) {
    write("KB3.PK2", write_pk2({{"ground.imb", text("base")}}));
    write("KB3_06.PK2", Bytes{5, 0});
    auto set = open_archives(dir_);
    ASSERT_FALSE(set.has_value());
    EXPECT_EQ(set.error().message,
              "KB3_06.PK2 is not a valid PK2: " + formats::Pk2Error::truncated(4, 2).message());
}

// A base archive that holds nothing is refused as a missing one is, naming
// it, however large: only its directory is read. An optional one of no
// entries counts as absent.
TEST_F(GameFolder, BaseArchiveOfNoEntriesIsRefusedNamingIt) {
    const std::filesystem::path path = dir_ / "data" / "KB3.PK2";
    for (const std::uintmax_t size :
         {std::uintmax_t{0}, std::uintmax_t{4}, std::uintmax_t{3} << 30}) {
        SCOPED_TRACE(size);
        write("KB3_06.PK2", Bytes{});
        write("KB3.PK2", Bytes{});
        // All zero, taking no room on the disk: a directory of no entries.
        std::filesystem::resize_file(path, size);
        auto set = open_archives(dir_);
        ASSERT_FALSE(set.has_value());
        EXPECT_EQ(set.error().message,
                  "cannot read " + path.string() + ": the archive holds no entries");
    }
}

// An optional archive of no entries counts as absent, and says so: one line
// naming it, and none for an archive that is simply not there.
TEST_F(GameFolder, EmptyOptionalArchiveIsLeftOutNamingIt) {
    write("KB3.PK2", write_pk2({{"ground.imb", text("base")}}));
    write("KB3_06.PK2", Bytes{});
    write("KB3_09BV.PK2", write_pk2({}));
    auto set = open_archives(dir_);
    ASSERT_TRUE(set.has_value()) << set.error().message;
    const std::string reason = "the archive holds no entries";
    EXPECT_EQ(set->skipped,
              (std::vector<std::string>{
                  "skipping " + (dir_ / "data" / "KB3_09BV.PK2").string() + ": " + reason,
                  "skipping " + (dir_ / "data" / "KB3_06.PK2").string() + ": " + reason}));
    EXPECT_TRUE(set->find("ground.imb"));
}

// Of an archive, only the directory and the data its entries span are read.
TEST_F(GameFolder, BytesPastTheLastEntryAreNotRead) {
    const Bytes base = write_pk2({{"ground.imb", text("base")}, {"rails.imb", text("iron")}});
    write("KB3.PK2", base);
    std::filesystem::resize_file(dir_ / "data" / "KB3.PK2", std::uintmax_t{2} << 30);
    auto set = open_archives(dir_);
    ASSERT_TRUE(set.has_value()) << set.error().message;
    EXPECT_TRUE(set->archives[3].bytes.empty());
    EXPECT_EQ(set->find("rails.imb"), text("iron"));
}

// The set holds the archives' directories, not their bytes: a file is read
// from its archive when it is looked up, and one its archive no longer
// holds (the archive cut short since) is not found; the others still are.
TEST_F(GameFolder, FilesAreReadFromTheArchiveWhenLookedUp) {
    write("KB3.PK2", write_pk2({{"ground.imb", text("base")}, {"rails.imb", text("iron")}}));
    write("KB3_06.PK2", write_pk2({{"ground.imb", text("edit")}}));
    auto set = open_archives(dir_);
    ASSERT_TRUE(set.has_value()) << set.error().message;
    for (const ArchiveSource& source : set->archives)
        EXPECT_TRUE(source.bytes.empty());
    EXPECT_EQ(set->archives[2].path, dir_ / "data" / "KB3_06.PK2");
    EXPECT_EQ(set->archives[3].path, dir_ / "data" / "KB3.PK2");
    EXPECT_TRUE(set->archives[0].empty());

    // The same bytes changed in place are read as they are now.
    write("KB3_06.PK2", write_pk2({{"ground.imb", text("EDIT")}}));
    EXPECT_EQ(set->find("GROUND.IMB"), text("EDIT"));
    const auto base = dir_ / "data" / "KB3.PK2";
    std::filesystem::resize_file(base, std::filesystem::file_size(base) - 1);
    EXPECT_FALSE(set->find("rails.imb"));
    EXPECT_TRUE(set->contains("rails.imb"));
    EXPECT_EQ(set->find("ground.imb"), text("EDIT"));
    std::filesystem::remove(base);
    EXPECT_FALSE(set->find("rails.imb"));
}

// A directory damaged as the archive file stands is refused at opening, as
// the same bytes given whole are, with the same words.
TEST_F(GameFolder, DamagedDirectoriesAreRefusedAsTheirBytesAre) {
    const Bytes good = write_pk2({{"ground.imb", text("base")}});
    const std::vector<Bytes> damaged{
        Bytes{5, 0},
        Bytes(good.begin(), good.end() - 1),
        Bytes(good.begin(), good.begin() + 10),
        support::write_pk2_raw({{formats::pk2_name_hash("x"), 1, 10}}, text("abc")),
    };
    for (const Bytes& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        write("KB3.PK2", bytes);
        const auto opened = open_archives(dir_);
        ASSERT_FALSE(opened.has_value());
        const auto given = ArchiveSet::from_files(only_base(bytes));
        ASSERT_FALSE(given.has_value());
        EXPECT_EQ(opened.error().message, given.error().message);
        EXPECT_TRUE(opened.error().message.starts_with("KB3.PK2 is not a valid PK2: "));
    }
}

TEST(ArchiveSet, EarlierArchivesOverrideAndTheLastEntryOfAnArchiveWins) {
    std::array<Bytes, ARCHIVE_COUNT> files;
    files[3] = write_pk2({{"a.imb", text("base")}, {"b.imb", text("b1")}, {"B.IMB", text("b2")}});
    files[2] = write_pk2({{"a.imb", text("patch")}});
    auto set = ArchiveSet::from_files(std::move(files));
    ASSERT_TRUE(set.has_value());
    const auto str = [&](std::string_view n) {
        const auto b = set->find(n);
        return b ? std::string(b->begin(), b->end()) : std::string("<none>");
    };
    const std::vector<std::pair<std::string_view, std::string>> cases{
        {"a.imb", "patch"}, {"A.IMB", "patch"}, {"b.imb", "b2"}, {"c.imb", "<none>"}};
    for (const auto& [name, want] : cases)
        EXPECT_EQ(str(name), want) << name;
    EXPECT_TRUE(set->contains("A.imb"));
    EXPECT_FALSE(set->contains("c.imb"));
}

TEST(ArchiveSet, EntryPastTheEndRefusesTheArchive) {
    const Bytes data = text("abc");
    std::array<Bytes, ARCHIVE_COUNT> files;
    files[3] = support::write_pk2_raw({{formats::pk2_name_hash("x"), 1, 10}}, data);
    auto set = ArchiveSet::from_files(std::move(files));
    ASSERT_FALSE(set.has_value());
    EXPECT_TRUE(set.error().message.starts_with("KB3.PK2 is not a valid PK2: entry 0"));
}

// A one-group sprite file whose single frame is the given raw pixels.
Bytes raw_sprite(std::vector<std::uint8_t> pixels, std::int32_t w, std::int32_t h,
                 std::uint8_t flags, std::int32_t palette_number) {
    support::ImbRecord r;
    r.header[1] = palette_number;
    support::ImbGroup g;
    support::ImbFrame f;
    f.flags = flags;
    f.width = w;
    f.height = h;
    f.offset_x = -3;
    f.offset_y = 5;
    f.pixels = std::move(pixels);
    g.frames.push_back(f);
    r.groups.push_back(g);
    return support::write_imb({r});
}

TEST(SpriteSheet, MissingPaletteMakesTheSheetAbsentButNotTheFile) {
    auto set = ArchiveSet::from_files(
        only_base(write_pk2({{"t.imb", raw_sprite({1, 2}, 2, 1, 0x02, 22)}})));
    ASSERT_TRUE(set.has_value());
    EXPECT_TRUE(set->sprite_file("t.imb").has_value());
    EXPECT_FALSE(set->sprite_sheet("t.imb").has_value());
    EXPECT_FALSE(set->palette(22).has_value());
}

// A sprite file read from the set holds the bytes its frames view: it
// decodes after the set is gone.
TEST(SpriteSheet, AFileOutlivesTheSetItWasReadFrom) {
    auto set = std::make_optional(*ArchiveSet::from_files(
        only_base(write_pk2({{"g.imb", raw_sprite({0, 8, 255, 7}, 4, 1, 0, 0)}}))));
    auto sheet = set->sprite_sheet("g.imb");
    ASSERT_TRUE(sheet.has_value());
    const auto want = sheet->frame_rgba(0, 0, 0, 0);
    ASSERT_TRUE(want.has_value());
    set.reset();
    const SpriteSheet copy = *sheet;
    sheet.reset();
    const auto img = copy.frame_rgba(0, 0, 0, 0);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->pixels, want->pixels);
}

TEST(SpriteSheet, GreyRampWithoutThePaletteFlag) {
    auto set = ArchiveSet::from_files(
        only_base(write_pk2({{"g.imb", raw_sprite({0, 8, 255, 7}, 4, 1, 0, 0)}})));
    ASSERT_TRUE(set.has_value());
    const auto sheet = set->sprite_sheet("g.imb");
    ASSERT_TRUE(sheet.has_value());
    const auto img = sheet->frame_rgba(0, 0, 0, 0);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width, 4u);
    EXPECT_EQ(img->height, 1u);
    EXPECT_EQ(img->offset_x, -3);
    EXPECT_EQ(img->offset_y, 5);
    // Index 0 keeps entry 0's colour but is transparent; 8 is level 1.
    EXPECT_EQ(img->pixels, (Bytes{0, 0, 0, 0, 8, 8, 8, 255, 255, 255, 255, 255, 0, 0, 0, 255}));
}

TEST(SpriteSheet, PaletteEntryIsClampedToTheLastPalette) {
    auto set = ArchiveSet::from_files(
        only_base(write_pk2({{"p.imb", raw_sprite({9}, 1, 1, 0x02, 22)},
                             {"PALT0022.PAL", support::kit_palette_file(22, 3)}})));
    ASSERT_TRUE(set.has_value());
    const auto sheet = set->sprite_sheet("p.imb");
    ASSERT_TRUE(sheet.has_value());
    for (std::uint64_t p : {0u, 2u, 22u}) {
        const auto img = sheet->frame_rgba(0, 0, 0, p);
        ASSERT_TRUE(img.has_value());
        const auto want = support::kit_rgba(22, std::min<std::uint64_t>(p, 2), 9);
        EXPECT_EQ(img->pixels, Bytes(want.begin(), want.end())) << p;
    }
}

TEST(SpriteSheet, AbsentFramesAndShortDecodes) {
    // A run-length frame whose rows stop after one row: the rest stays
    // transparent, and the image still has width x height pixels.
    support::ImbRecord r;
    support::ImbGroup g;
    support::ImbFrame rle;
    rle.encoding = 3;
    rle.width = 3;
    rle.height = 2;
    rle.pixels = support::rle_row({2, 5, 6, 0x00});
    support::ImbFrame empty;
    empty.width = 0;
    empty.height = 4;
    g.frames = {rle, empty};
    r.groups.push_back(g);
    auto set = ArchiveSet::from_files(only_base(write_pk2({{"r.imb", support::write_imb({r})}})));
    ASSERT_TRUE(set.has_value());
    const auto sheet = set->sprite_sheet("r.imb");
    ASSERT_TRUE(sheet.has_value());
    const auto img = sheet->frame_rgba(0, 0, 0, 0);
    ASSERT_TRUE(img.has_value());
    ASSERT_EQ(img->pixels.size(), 3u * 2u * 4u);
    EXPECT_EQ(img->pixels[3], 255);
    EXPECT_EQ(img->pixels[7], 255);
    EXPECT_EQ(img->pixels[11], 0);
    for (std::size_t i = 12; i < 24; i += 4)
        EXPECT_EQ(img->pixels[i + 3], 0);
    // Indices out of range and a frame without pixels.
    EXPECT_FALSE(sheet->frame_rgba(0, 0, 1, 0));
    EXPECT_FALSE(sheet->frame_rgba(0, 0, 2, 0));
    EXPECT_FALSE(sheet->frame_rgba(0, 1, 0, 0));
    EXPECT_FALSE(sheet->frame_rgba(1, 0, 0, 0));
}

}  // namespace
}  // namespace kelbo::render
