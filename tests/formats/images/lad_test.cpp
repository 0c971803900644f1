/*
 * Checks the parsers for sprite banks and palette files on files built by the writers in support.
 * A sprite bank is a 4-byte file header, then records of 68 bytes, whose groups (6 bytes plus
 * data) and frames (33 bytes plus pixels) follow in file order. Parsed frames keep views into the
 * file bytes, so the file must outlive the bank. A bank that ends early is reported with the
 * offset of the item being read and the number of bytes it lacks.
 */
#include "formats/images/lad.hpp"

#include <gtest/gtest.h>

#include "formats/images/lad_palette.hpp"
#include "support/imb_writer.hpp"
#include "support/palette_writer.hpp"

namespace kelbo::formats {
namespace {

using support::ImbFrame;
using support::ImbGroup;
using support::ImbRecord;

// Pixels count up from first, wrapping past 255, so a frame read from a wrong offset shows up by
// its values.
ImbFrame raw_frame(std::int32_t w, std::int32_t h, std::uint8_t first) {
    ImbFrame f;
    f.width = w;
    f.height = h;
    for (std::int32_t i = 0; i < w * h; ++i)
        f.pixels.push_back(static_cast<std::uint8_t>(first + i));
    return f;
}

TEST(SpriteBank, ParsesRecordsGroupsAndFramesInFileOrder) {
    ImbRecord a;
    // Distinct header words show which one palette_number picks: 101 is word 1.
    for (std::int32_t i = 0; i < 16; ++i)
        a.header[i] = 100 + i;
    ImbFrame f0 = raw_frame(2, 2, 1);
    f0.flags = SPRITE_FLAG_RECORD_PALETTE;
    f0.offset_x = -3;
    f0.offset_y = 7;
    ImbFrame f1 = raw_frame(1, 3, 9);
    // Marked as run-length data although the pixels are plain: parsing hands the stored bytes on
    // without decoding them.
    f1.encoding = 3;
    a.groups.push_back(ImbGroup{Bytes{0xAA, 0xBB, 0xCC}, std::nullopt, {f0, f1}});
    a.groups.push_back(ImbGroup{});  // no data, no frames
    ImbRecord b;                     // no groups
    const Bytes file = support::write_imb({a, b});

    auto bank = sprite_file_parse(file);
    ASSERT_TRUE(bank) << bank.error().message();
    ASSERT_EQ(bank->records.size(), 2u);
    const SpriteRecord& r = bank->records[0];
    EXPECT_EQ(r.header[0], 100);
    EXPECT_EQ(r.header[15], 115);
    EXPECT_EQ(r.palette_number(), 101);
    ASSERT_EQ(r.groups.size(), 2u);
    EXPECT_EQ(r.groups[0].data, (Bytes{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(r.groups[0].data_len, 3u);
    ASSERT_EQ(r.groups[0].frames.size(), 2u);
    EXPECT_TRUE(r.groups[1].frames.empty());
    EXPECT_TRUE(bank->records[1].groups.empty());

    const SpriteFrame* f = bank->first_frame(0);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->uses_record_palette());
    EXPECT_EQ(f->encoding, 2u);
    EXPECT_EQ(f->offset_x, -3);
    EXPECT_EQ(f->offset_y, 7);
    EXPECT_EQ(f->width, 2);
    EXPECT_EQ(f->height, 2);
    EXPECT_EQ(Bytes(f->data.begin(), f->data.end()), (Bytes{1, 2, 3, 4}));
    const SpriteFrame* g = bank->frame(0, 0, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->uses_record_palette());
    EXPECT_EQ(g->encoding, 3u);
    EXPECT_EQ(Bytes(g->data.begin(), g->data.end()), (Bytes{9, 10, 11}));
    // The view points into the file bytes.
    EXPECT_GE(g->data.data(), file.data());
    EXPECT_LE(g->data.data() + g->data.size(), file.data() + file.size());

    // One past the last frame, group and record in turn. An index out of range gives a null
    // pointer, and so does asking for the first frame of a record without groups.
    EXPECT_EQ(bank->frame(0, 0, 2), nullptr);
    EXPECT_EQ(bank->frame(0, 2, 0), nullptr);
    EXPECT_EQ(bank->frame(2, 0, 0), nullptr);
    EXPECT_EQ(bank->first_frame(1), nullptr);
}

TEST(SpriteBank, SmallFilesAndTrailingBytes) {
    EXPECT_EQ(sprite_file_parse(Bytes{0, 0, 0}).error(), (SpriteTruncated{0, 1}));
    EXPECT_EQ(sprite_file_parse(Bytes{}).error(), (SpriteTruncated{0, 4}));
    // The record count is in the first two bytes. 0x12 and 0x34 take no part in it, or the file
    // would be far too short for its records.
    auto empty = sprite_file_parse(Bytes{0, 0, 0x12, 0x34});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->records.empty());
    Bytes extra = support::write_imb({ImbRecord{}});
    extra.insert(extra.end(), {1, 2, 3});
    auto parsed = sprite_file_parse(extra);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->records.size(), 1u);
}

TEST(SpriteBank, GroupLengthOneCarriesNoData) {
    for (std::uint32_t len : {0u, 1u}) {
        ImbRecord r;
        ImbGroup g;
        // stored_len sets the length written to the file apart from the data, so a length of 1 can
        // stand with no data byte behind it. The parser keeps that 1 in data_len but consumes
        // nothing for it, otherwise the frames would be read one byte off.
        g.stored_len = len;
        g.frames = {raw_frame(1, 1, 5), raw_frame(1, 1, 6)};
        r.groups.push_back(g);
        const Bytes file = support::write_imb({r});
        auto bank = sprite_file_parse(file);
        ASSERT_TRUE(bank) << len;
        const SpriteGroup& sg = bank->records[0].groups[0];
        EXPECT_TRUE(sg.data.empty());
        EXPECT_EQ(sg.data_len, len);
        ASSERT_EQ(sg.frames.size(), 2u);
        // The first frame header starts right after the 6-byte group header.
        EXPECT_EQ(sg.frames[0].data.data() - file.data(), 4 + 68 + 6 + 33);
        EXPECT_EQ(sg.frames[1].data[0], 6);
    }
}

TEST(SpriteBank, TruncationReportsOffsetAndShortfall) {
    ImbRecord r;
    r.groups.push_back(ImbGroup{Bytes(10, 0xEE), std::nullopt, {raw_frame(2, 2, 1)}});
    const Bytes whole = support::write_imb({r});
    // record at 4, group at 72, data at 78, frame header at 88, pixels at 121..125
    struct Case {
        std::size_t keep;
        // The offset is where the cut item begins, not where the file ends: with 100 bytes kept,
        // the 33-byte frame header at 88 has 12 bytes and lacks 21.
        SpriteTruncated want;
    };
    const Case cases[] = {
        {2, {0, 2}},      // file header
        {40, {4, 32}},    // record header
        {75, {72, 3}},    // group header
        {80, {78, 8}},    // group data
        {100, {88, 21}},  // frame header
        {123, {121, 2}},  // pixel data
    };
    ASSERT_EQ(whole.size(), 125u);
    ASSERT_TRUE(sprite_file_parse(whole));
    for (const Case& c : cases) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.keep));
        auto res = sprite_file_parse(cut);
        ASSERT_FALSE(res) << c.keep;
        EXPECT_EQ(res.error(), c.want) << c.keep;
    }
}

TEST(SpriteBank, HugeCountsFailWithoutAllocating) {
    // A frame whose stored pixel length runs far past the end of the file.
    ImbRecord r;
    ImbFrame f = raw_frame(1, 1, 0);
    // One pixel byte is present, so the shortfall is the stored length less 1. Offset plus length
    // passes 2^32 here and must not wrap.
    f.stored_len = 0xFFFFFFFFu;
    r.groups.push_back(ImbGroup{{}, std::nullopt, {f}});
    auto res = sprite_file_parse(support::write_imb({r}));
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error(), (SpriteTruncated{4 + 68 + 6 + 33, 0xFFFFFFFFu - 1}));

    // Group count 2^32 - 1 with nothing behind it.
    Bytes file{1, 0, 0, 0};
    file.resize(4 + 64, 0);
    // The record's 64 header bytes end at 68 and the count at 72, where the first group header
    // lacks its 6 bytes. The failure must come before room is made for the claimed groups.
    file.insert(file.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(sprite_file_parse(file).error(), (SpriteTruncated{68 + 4, 6}));
}

TEST(Palette, FileNames) {
    EXPECT_EQ(palette_file_name(7), "PALT0007.PAL");
    EXPECT_EQ(palette_file_name(12), "PALT0012.PAL");
    EXPECT_EQ(palette_file_name(0), "PALT0000.PAL");
    EXPECT_EQ(palette_file_name(12345), "PALT12345.PAL");
}

TEST(Palette, ParsesPalettesAndRejectsShortFiles) {
    support::PaletteColours p0{};
    support::PaletteColours p1{};
    p0[0] = support::rgb555(31, 0, 0);
    p0[255] = support::rgb555(1, 2, 3);
    p1[17] = support::rgb555(0, 31, 5);
    std::array<std::uint8_t, 35> header{};
    header[0] = 0x11;
    header[34] = 0x99;
    const Bytes file = support::write_palette_file({p0, p1}, header);
    // 35 header bytes, a 4-byte count and two palettes of 256 two-byte colours: 39 + 2 * 512 =
    // 1063.
    ASSERT_EQ(file.size(), 1063u);

    auto pal = palette_file_parse(file);
    ASSERT_TRUE(pal) << pal.error().message();
    ASSERT_EQ(pal->palettes.size(), 2u);
    EXPECT_EQ(pal->header[0], 0x11);
    EXPECT_EQ(pal->header[34], 0x99);
    EXPECT_EQ(pal->palettes[0][0].red(), 31);
    EXPECT_EQ(pal->palettes[0][0].green(), 0);
    const Rgb555 c = pal->palettes[0][255];
    EXPECT_EQ(c.red(), 1);
    EXPECT_EQ(c.green(), 2);
    EXPECT_EQ(c.blue(), 3);
    EXPECT_EQ(pal->palettes[1][17].green(), 31);
    EXPECT_EQ(pal->palettes[1][17].blue(), 5);

    const Bytes short_by_one(file.begin(), file.end() - 1);
    EXPECT_EQ(palette_file_parse(short_by_one).error(), (PaletteTooShort{1063, 1062}));
    EXPECT_EQ(palette_file_parse(Bytes(38, 0)).error(), (PaletteTooShort{39, 38}));
    auto none = palette_file_parse(Bytes(39, 0));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->palettes.empty());
    // A count near 2^32 must not wrap the size check.
    const Bytes huge = support::write_palette_file({}, {}, 0xFFFFFFFFu);
    // The writer stores the claimed count but no palettes, so the file has 39 bytes, while the
    // size it would need takes more than 32 bits.
    EXPECT_EQ(palette_file_parse(huge).error(), (PaletteTooShort{39 + 512ull * 0xFFFFFFFFull, 39}));
}

}  // namespace
}  // namespace kelbo::formats
