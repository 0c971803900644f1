/*
 * Exercises the PK2 archive reader from the name hash through directory parsing to lookup by name.
 * An archive here is a 4-byte count, 12 bytes of directory per entry, then a data area from which
 * entry offsets are counted. The tests build such archives in memory with the writer helpers,
 * parse them and compare entries or errors. Lookup takes a list of parsed archives, and the order
 * of that list decides which one answers.
 */
#include "formats/archives/pk2.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/pk2_writer.hpp"

namespace kelbo::formats {
namespace {

using support::Pk2FileSpec;
using support::write_pk2;
using support::write_pk2_raw;

Bytes text_bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

TEST(Pk2NameHash, KnownValuesAndCaseFolding) {
    // The hash starts from 7, so a name without bytes returns that seed unchanged.
    EXPECT_EQ(pk2_name_hash(""), 7u);
    EXPECT_EQ(pk2_name_hash("abc"), 0xF5E4D846u);
    EXPECT_EQ(pk2_name_hash("ABC"), 0xF5E4D846u);
    // One step by hand: 7 * 1103515246 + 'A' + 12345 modulo 2^32.
    EXPECT_EQ(pk2_name_hash("a"), static_cast<std::uint32_t>(7ull * 1103515246ull + 65 + 12345));
    EXPECT_EQ(pk2_name_hash("setup.imb"), pk2_name_hash("SETUP.IMB"));
    EXPECT_EQ(pk2_name_hash("Setup.Imb"), pk2_name_hash("SETUP.IMB"));
}

TEST(Pk2NameHash, FoldsOnlyAsciiLettersAndTheTopSixteenBytes) {
    // A one-byte name hashes to a constant plus its folded byte, so two results here are equal
    // exactly when folding makes the bytes equal. Folding subtracts 0x20: 0xF0 becomes 0xD0.
    const auto h = [](std::uint8_t b) { return pk2_name_hash(ByteView(&b, 1)); };
    EXPECT_EQ(h(0xF0), h(0xD0));
    EXPECT_EQ(h(0xFF), h(0xDF));
    EXPECT_NE(h(0xE9), h(0xC9));  // 0xE0..0xEF are not folded
    EXPECT_NE(h('['), h('{'));    // nor punctuation next to the letters
    EXPECT_EQ(h('{'), pk2_name_hash("{"));
}

TEST(Pk2Parse, TruncatedHeaderAndDirectory) {
    const Bytes three{1, 0, 0};
    EXPECT_EQ(Pk2::parse(three).error(), Pk2Error::truncated(4, 3));
    EXPECT_EQ(Pk2::parse(three).error().message(), "archive is truncated: need 4 bytes, have 3");

    // Twenty bytes hold the count, one entry and 4 bytes of a second. Two entries need 4 + 2 * 12
    // = 28.
    Bytes two_entries(20, 0);
    two_entries[0] = 2;
    const auto err = Pk2::parse(two_entries).error();
    EXPECT_EQ(err, Pk2Error::truncated(28, 20));
    EXPECT_EQ(err.message(), "archive is truncated: need 28 bytes, have 20");

    // A huge declared count fails on the length check, before any allocation.
    const Bytes huge{0xFF, 0xFF, 0xFF, 0xFF};
    // The needed size is reported in 64 bits, since 12 * 0xFFFFFFFF would wrap in 32.
    EXPECT_EQ(Pk2::parse(huge).error(), Pk2Error::truncated(4 + 12ull * 0xFFFFFFFFull, 4));
}

TEST(Pk2Parse, EmptyArchiveFindsNothing) {
    const Bytes bytes = write_pk2({});
    ASSERT_EQ(bytes.size(), 4u);
    const auto archive = Pk2::parse(bytes);
    ASSERT_TRUE(archive.has_value());
    EXPECT_TRUE(archive->entries.empty());
    EXPECT_EQ(archive->data_start, 4u);
    // Lookup works on a list of archives, so the single one is passed as a span of length 1.
    EXPECT_FALSE(Pk2::find(std::span(&*archive, 1), "setup.imb").has_value());
}

TEST(Pk2Parse, EntryReachingTheEndIsAcceptedOneMoreIsNot) {
    const Bytes data = text_bytes("hello");
    // The leading zeros matter: the message checked below pads the hash to eight hex digits.
    const std::uint32_t hash = 0x00ABCDEF;
    // Each spec is hash, offset, length. Data starts at 4 + 2 * 12 = 28 and the file ends at 33,
    // so offset 1 with length 4 ends at 28 + 1 + 4 = 33. An end equal to the file size is allowed;
    // length 5 below gives 34 and is refused.
    const Bytes exact = write_pk2_raw({{1, 0, 2}, {hash, 1, 4}}, data);
    const auto ok = Pk2::parse(exact);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->entries.size(), 2u);
    EXPECT_EQ(ok->data_start, 28u);

    const Bytes past = write_pk2_raw({{1, 0, 2}, {hash, 1, 5}}, data);
    const auto err = Pk2::parse(past).error();
    EXPECT_EQ(err, Pk2Error::entry_out_of_bounds(1, hash, 29, 34, 33));
    EXPECT_EQ(err.message(),
              "entry 1 (hash 0x00abcdef) spans 29..34, past end of archive (33 bytes)");
}

TEST(Pk2Parse, OffsetAndLengthNearTheLimitDoNotWrap) {
    // With one entry the data starts at 16 and the file is 17 bytes long. In 32 bits the start
    // would wrap to 15 and the end to 14, both inside the file, so the sums have to be done in 64
    // bits.
    const Bytes bytes = write_pk2_raw({{9, 0xFFFFFFFFu, 0xFFFFFFFFu}}, text_bytes("x"));
    const auto err = Pk2::parse(bytes).error();
    EXPECT_EQ(err.kind, Pk2Error::Kind::EntryOutOfBounds);
    EXPECT_EQ(err.start, 16ull + 0xFFFFFFFFull);
    EXPECT_EQ(err.end, 16ull + 2ull * 0xFFFFFFFFull);
}

// The directory alone, with the file's length, reads as the whole file
// does: the same entries, the same refusals; it views no bytes.
TEST(Pk2ParseDirectory, AgreesWithTheWholeFile) {
    const Bytes data = text_bytes("hello");
    Bytes two_entries(20, 0);
    two_entries[0] = 2;
    const std::vector<Bytes> files{
        write_pk2_raw({{1, 0, 2}, {0x00ABCDEF, 1, 4}}, data),
        write_pk2_raw({{1, 0, 2}, {0x00ABCDEF, 1, 5}}, data),
        write_pk2_raw({{9, 0xFFFFFFFFu, 0xFFFFFFFFu}}, text_bytes("x")),
        two_entries,
        Bytes{1, 0, 0},
        write_pk2({}),
    };
    for (const Bytes& file : files) {
        SCOPED_TRACE(file.size());
        // The low byte of the count is enough because these files declare at most two entries. A
        // file too short for a count is treated as having none.
        const std::uint64_t count = file.size() >= 4 ? file[0] : 0;
        // The min keeps first() within bounds for the truncated files: two_entries wants 28 bytes
        // but has only 20.
        const std::size_t head = std::min<std::size_t>(file.size(), 4 + 12 * count);
        const auto whole = Pk2::parse(file);
        // The true file size is passed separately, so that entry ends can be checked although the
        // data bytes are not there.
        const auto directory = Pk2::parse_directory(ByteView(file).first(head), file.size());
        ASSERT_EQ(directory.has_value(), whole.has_value());
        if (!whole) {
            EXPECT_EQ(directory.error(), whole.error());
            // Neither result holds a value here, so the member comparisons below must be skipped.
            continue;
        }
        EXPECT_EQ(directory->entries, whole->entries);
        EXPECT_EQ(directory->data_start, whole->data_start);
        EXPECT_TRUE(directory->bytes.empty());
    }
}

// Archives are searched in list order, and the first one holding the name wins. Within one archive
// the first of two entries with the same name wins, so "shadowed" is never returned.
TEST(Pk2Find, NameCaseEmptyEntriesAndPrecedence) {
    const Bytes edition = write_pk2({{"setup.imb", text_bytes("edition")}, {"empty.wav", {}}});
    const Bytes base = write_pk2({{"setup.imb", text_bytes("base")},
                                  {"only.win", text_bytes("base only")},
                                  {"only.win", text_bytes("shadowed")}});
    std::vector<Pk2> archives;
    archives.push_back(*Pk2::parse(edition));
    archives.push_back(*Pk2::parse(base));

    const auto as_text = [](std::optional<ByteView> v) {
        return v ? std::string(v->begin(), v->end()) : std::string("<none>");
    };
    EXPECT_EQ(as_text(Pk2::find(archives, "SETUP.IMB")), "edition");
    EXPECT_EQ(as_text(Pk2::find(std::span(archives).subspan(1), "setup.imb")), "base");
    EXPECT_EQ(as_text(Pk2::find(archives, "only.win")), "base only");
    EXPECT_EQ(as_text(Pk2::find(archives, "missing.win")), "<none>");

    // An entry of length 0 is found: the optional is set and the view in it is empty.
    const auto empty = Pk2::find(archives, "empty.wav");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

}  // namespace
}  // namespace kelbo::formats
