/*
 * Tests ExeImage, which parses the headers and section table of a PE32 file and then serves reads
 * by address. A read looks for the first section that holds the whole requested range and takes
 * the bytes from that section's raw data in the file. Broken headers make parse fail with a
 * bad-image error and a fixed text. A range that no section can supply makes only that read fail,
 * with an unmapped error giving its start and length.
 */
#include "formats/exe/exe.hpp"

#include <gtest/gtest.h>

#include "support/exe_image_builder.hpp"

namespace kelbo::formats {
namespace {

using test::ExeImageBuilder;

// Header positions below are counted from the PE signature: the signature takes 4 bytes and the
// file header 20, so the optional header starts at E + 24.
constexpr std::size_t E = ExeImageBuilder::PE_OFFSET;

// Returns the error of a file that must not parse. On an unexpected success a default error is
// returned, because calling error() on a result with a value is not allowed.
ExeError parse_error(Bytes file) {
    auto exe = ExeImage::parse(std::move(file));
    EXPECT_FALSE(exe.has_value());
    return exe ? ExeError{} : exe.error();
}

Bytes minimal_file() {
    return ExeImageBuilder().file();
}

TEST(ExeImage, MalformedHeadersGiveTheirFixedTexts) {
    struct Case {
        const char* name;
        Bytes file;
        const char* text;
    };
    Bytes one_byte{'M'};
    // The DOS header is 64 bytes long, so this is one byte short. The MZ mark is present, which
    // makes the length the only reason for refusal.
    Bytes mz63(63, 0);
    mz63[0] = 'M', mz63[1] = 'Z';
    Bytes bad_sig = minimal_file();
    bad_sig[E + 1] = 'X';
    Bytes sig_past_end = minimal_file();
    // The field at 0x3C holds the file offset of the PE signature. An offset past the end counts
    // as a missing signature and not as a truncated header.
    store_le<std::uint32_t>(sig_past_end, 0x3C, 0xFFFFFFF0u);
    Bytes short_file_header = minimal_file();
    // 25 bytes leave the signature, the file header and one byte of the 2-byte optional header
    // magic.
    short_file_header.resize(E + 25);
    Bytes pe32_plus = minimal_file();
    // 0x20B is the magic of PE32+, the 64-bit form; PE32 has 0x10B.
    store_le<std::uint16_t>(pe32_plus, E + 24, 0x20B);
    Bytes short_optional = minimal_file();
    // ImageBase fills bytes E + 52 to E + 55, so this length drops its last byte.
    short_optional.resize(E + 55);
    // The file ends inside PointerToRawData of the last section entry.
    ExeImageBuilder split;
    split.split_at(0x540000);
    Bytes short_table = split.file();
    // Section entries are 40 bytes, so the cut falls 22 bytes into the second one.
    // PointerToRawData takes bytes 20 to 23 of an entry, which leaves half of it.
    short_table.resize(ExeImageBuilder::SECTION_TABLE_OFFSET + 40 + 22);

    const Case cases[] = {
        {"empty", {}, "missing MZ"},
        {"one byte", one_byte, "missing MZ"},
        {"63 bytes with MZ", mz63, "truncated header"},
        {"bad PE signature", bad_sig, "missing PE signature"},
        {"PE offset past the end", sig_past_end, "missing PE signature"},
        {"cut in the file header", short_file_header, "truncated header"},
        {"PE32+", pe32_plus, "not PE32"},
        {"cut in the optional header", short_optional, "truncated header"},
        {"cut in the section table", short_table, "truncated header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExeError e = parse_error(c.file);
        EXPECT_EQ(e, ExeError::bad_image(c.text));
        EXPECT_EQ(e.message(), std::string("not a PE32 image: ") + c.text);
    }
}

TEST(ExeImage, ErrorTextsAndDebugForms) {
    EXPECT_EQ(ExeError::unmapped(0x5404B1, 33).message(),
              "virtual range 0x5404b1..+0x21 is not backed by file data");
    EXPECT_EQ(ExeError::unmapped(0x5404B1, 33).debug(), "Unmapped { va: 0x5404b1, len: 0x21 }");
    EXPECT_EQ(ExeError::bad_image("not PE32").debug(), "BadImage(\"not PE32\")");
    // Equality takes the length into account, not just the address.
    EXPECT_NE(ExeError::unmapped(1, 4), ExeError::unmapped(1, 8));
}

TEST(ExeImage, ParsesSectionsMovedByTheImageBase) {
    ExeImageBuilder b;
    // The split turns the single section into two adjacent ones, and 0x4000 + 0x2C000 adds up to
    // the same 0x30000 bytes.
    b.split_at(0x539000);
    auto exe = ExeImage::parse(b.file());
    ASSERT_TRUE(exe.has_value()) << exe.error().message();
    EXPECT_EQ(exe->image_base, ExeImageBuilder::IMAGE_BASE);
    ASSERT_EQ(exe->sections.size(), 2u);
    EXPECT_EQ(exe->sections[0].va, 0x535000u);
    EXPECT_EQ(exe->sections[0].size, 0x4000u);
    EXPECT_EQ(exe->sections[1].va, 0x539000u);
    EXPECT_EQ(exe->sections[1].size, 0x2C000u);

    // No sections is a valid image in which nothing is addressable.
    auto empty = ExeImage::parse(ExeImageBuilder().no_sections().file());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->sections.empty());
    EXPECT_EQ(empty->read_u32(0x540AA0).error(), ExeError::unmapped(0x540AA0, 4));
}

TEST(ExeImage, ReadsByClassicAddress) {
    ExeImageBuilder b;
    b.set_u32(0x550000, 0x11223344).set_u32(0x550004, 0xAABBCCDD).set_f32(0x550008, 1.5f);
    b.set_u8(0x5365E8, 99).set_u8(0x5365E9, 7);  // entry 0: first byte 99
    b.set_u8(0x5365EA, 7).set_u8(0x5365EB, 99);  // entry 1: second byte 99 only
    auto exe = ExeImage::parse(b.file());
    ASSERT_TRUE(exe.has_value());
    EXPECT_EQ(exe->read_u32(0x550000), 0x11223344u);
    EXPECT_EQ(exe->read_u32s(0x550000, 2), (std::vector<std::uint32_t>{0x11223344, 0xAABBCCDD}));
    auto rec = exe->read_record12(0x550000);
    ASSERT_TRUE(rec.has_value());
    // A 12-byte record is three words, and words_as reads their bits as floats, so element 2 is
    // the value stored at offset 8.
    EXPECT_EQ(words_as<float>(*rec)[2], 1.5f);
    // Entries are 2 bytes wide. The flag is false for entry 0, whose first byte is 99, and true
    // for the other two.
    auto flags = exe->read_marker_flags(0x5365E8);
    ASSERT_TRUE(flags.has_value());
    EXPECT_FALSE((*flags)[0]);
    EXPECT_TRUE((*flags)[1]);
    EXPECT_TRUE((*flags)[2]);  // a zero entry is not a marker
    // The first of the two words exists, but the range ends at 0x565004, past the last section, so
    // the whole read is refused.
    EXPECT_EQ(exe->read_u32s(0x564FFC, 2).error(), ExeError::unmapped(0x564FFC, 8));
    EXPECT_EQ(exe->read_u32(0x534FFE).error(), ExeError::unmapped(0x534FFE, 4));
}

TEST(ExeImage, RunCrossingIntoTheNextSectionIsUnmapped) {
    ExeImageBuilder b;
    // The two sections touch, yet a read is never pieced together from both of them.
    b.split_at(0x550008);
    b.set_u32(0x550000, 1).set_u32(0x550004, 2).set_u32(0x550008, 3);
    auto exe = ExeImage::parse(b.file());
    ASSERT_TRUE(exe.has_value());
    // The last 4 of the 12 bytes lie in the next section: not found there.
    EXPECT_EQ(exe->read_record12(0x550000).error(), ExeError::unmapped(0x550000, 12));
    // Word by word each read lies inside one section.
    EXPECT_EQ(exe->read_u32(0x550004), 2u);
    EXPECT_EQ(exe->read_u32(0x550008), 3u);
}

TEST(ExeImage, SectionWhoseRawDataRunsPastTheFileIsUnmapped) {
    Bytes file = minimal_file();
    // The section still claims the 0x100 bytes removed here. Parsing accepts that, and only reads
    // reaching the lost bytes fail.
    file.resize(file.size() - 0x100);
    auto exe = ExeImage::parse(std::move(file));
    ASSERT_TRUE(exe.has_value());
    EXPECT_TRUE(exe->read_u32(0x535000).has_value());
    EXPECT_EQ(exe->read_u32(0x564FF0).error(), ExeError::unmapped(0x564FF0, 4));
    // A huge count is refused by the lookup, before anything is allocated.
    EXPECT_EQ(exe->read_u32s(0x535000, std::uint64_t{1} << 40).error(),
              ExeError::unmapped(0x535000, std::uint64_t{1} << 42));
}

TEST(ExeImage, LookupTakesTheFirstSectionThatHoldsTheWholeRun) {
    // Two sections mapping the same addresses: the first in table order wins.
    ExeImageBuilder b;
    b.set_u32(0x540000, 0xFEEDBEEF);
    Bytes file = b.file();
    auto exe = ExeImage::parse(file);
    ASSERT_TRUE(exe.has_value());
    // The section list is changed on a copy, so the original image can still be read without the
    // shadow below.
    ExeImage twice = *exe;
    ExeSection shadow = twice.sections[0];
    shadow.raw_offset += 4;  // the same addresses, shifted by one word
    twice.sections.insert(twice.sections.begin(), shadow);
    // Through the shadow each address yields the word 4 bytes further on, so 0x53FFFC returns what
    // was stored at 0x540000. Had the original section been used, the result would be the word
    // before it.
    EXPECT_EQ(twice.read_u32(0x53FFFC), 0xFEEDBEEFu);
    EXPECT_EQ(exe->read_u32(0x540000), 0xFEEDBEEFu);
}

}  // namespace
}  // namespace kelbo::formats
