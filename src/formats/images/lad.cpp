/*
 * Parses a sprite bank held in memory into records, groups and frames without decoding the pixel
 * data. sprite_file_parse, read_record, read_group and read_frame nest and advance one shared
 * BankReader, so fields must be taken in file order. The first shortfall is passed up unchanged
 * and drops what was built so far. SpriteBank::frame looks up a frame in the result.
 */
#include "formats/images/lad.hpp"

#include <fmt/format.h>

namespace kelbo::formats {

namespace {

// A reader that reports its shortfalls as (offset, bytes missing).
class BankReader {
  public:
    explicit BankReader(ByteView bytes) : r_(bytes) {}

    std::size_t pos() const { return r_.pos(); }

    // The next `len` bytes, or the shortfall at the current position.
    std::expected<ByteView, SpriteTruncated> take(std::size_t len) {
        if (auto v = r_.take(len)) return *v;
        // With 10 bytes left and 25 asked, the missing count is 15.
        return std::unexpected(SpriteTruncated{r_.pos(), len - r_.remaining()});
    }

  private:
    ByteReader r_;
};

// Gives 0 instead of failing when the load finds no value, so the header lengths must cover the
// offsets used below: 68 bytes for a record, 6 for a group, 33 for a frame.
std::int32_t i32_at(ByteView b, std::size_t off) {
    return load_i32(b, off).value_or(0);
}
std::uint32_t u32_at(ByteView b, std::size_t off) {
    return load_u32(b, off).value_or(0);
}

std::expected<SpriteFrame, SpriteTruncated> read_frame(BankReader& in) {
    auto head = in.take(SPRITE_FRAME_HEADER_LEN);
    if (!head) return std::unexpected(head.error());
    SpriteFrame f;
    f.flags = (*head)[0];
    f.encoding = u32_at(*head, 5);
    f.offset_x = i32_at(*head, 9);
    f.offset_y = i32_at(*head, 13);
    f.width = i32_at(*head, 17);
    f.height = i32_at(*head, 21);
    // This stored byte count alone decides how far the reader moves; width and height are passed
    // on as read.
    auto pixels = in.take(u32_at(*head, 29));
    if (!pixels) return std::unexpected(pixels.error());
    f.data = *pixels;
    return f;
}

std::expected<SpriteGroup, SpriteTruncated> read_group(BankReader& in) {
    auto head = in.take(SPRITE_GROUP_HEADER_LEN);
    if (!head) return std::unexpected(head.error());
    SpriteGroup g;
    // Kept as stored, so data_len can be 1 while data is empty.
    g.data_len = u32_at(*head, 0);
    const std::uint16_t frame_count = load_u16(*head, 4).value_or(0);
    // A stored length of 0 or 1 carries no data bytes at all.
    if (g.data_len >= 2) {
        auto data = in.take(g.data_len);
        if (!data) return std::unexpected(data.error());
        g.data.assign(data->begin(), data->end());
    }
    for (std::uint16_t i = 0; i < frame_count; ++i) {
        auto f = read_frame(in);
        if (!f) return std::unexpected(f.error());
        g.frames.push_back(*f);
    }
    return g;
}

std::expected<SpriteRecord, SpriteTruncated> read_record(BankReader& in) {
    auto head = in.take(SPRITE_RECORD_HEADER_LEN);
    if (!head) return std::unexpected(head.error());
    SpriteRecord rec;
    for (std::size_t i = 0; i < rec.header.size(); ++i)
        rec.header[i] = i32_at(*head, 4 * i);
    // The group count comes from the file: groups are appended as they are
    // read, so it never sizes an allocation by itself.
    const std::uint32_t group_count = u32_at(*head, 64);
    // Each group uses up header bytes, so a count beyond what the file holds ends in a shortfall.
    for (std::uint32_t i = 0; i < group_count; ++i) {
        auto g = read_group(in);
        if (!g) return std::unexpected(g.error());
        rec.groups.push_back(std::move(*g));
    }
    return rec;
}

}  // namespace

// Each index is checked before the next level is touched; one out of range gives null. The pointer
// leads into the bank's own lists and lasts only while they stay unchanged.
const SpriteFrame* SpriteBank::frame(std::size_t record, std::size_t group,
                                     std::size_t frame) const {
    if (record >= records.size()) return nullptr;
    const auto& groups = records[record].groups;
    if (group >= groups.size()) return nullptr;
    const auto& frames = groups[group].frames;
    if (frame >= frames.size()) return nullptr;
    return &frames[frame];
}

std::string SpriteTruncated::message() const {
    return fmt::format("sprite bank truncated at offset {}: {} byte(s) missing", offset, missing);
}

std::expected<SpriteBank, SpriteTruncated> sprite_file_parse(ByteView file) {
    BankReader in(file);
    // Only the first two of these four bytes are used, as the record count. A count of 0 gives an
    // empty bank, and bytes after the last record are ignored.
    auto head = in.take(4);
    if (!head) return std::unexpected(head.error());
    const std::uint16_t record_count = load_u16(*head, 0).value_or(0);
    SpriteBank bank;
    for (std::uint16_t i = 0; i < record_count; ++i) {
        auto rec = read_record(in);
        if (!rec) return std::unexpected(rec.error());
        bank.records.push_back(std::move(*rec));
    }
    return bank;
}

}  // namespace kelbo::formats
