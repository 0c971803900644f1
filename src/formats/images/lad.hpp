#pragma once
// .imb sprite banks: a list of records, each with groups of compressed
// frames. Parsing keeps the frames' pixel data as views into the file bytes;
// decoding a frame into pixels is done on demand (lad_decode.hpp).

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::formats {

// Frame flag: the frame's colours come from its record's palette file.
inline constexpr std::uint8_t SPRITE_FLAG_RECORD_PALETTE = 0x02;

inline constexpr std::uint32_t SPRITE_ENCODING_RAW = 2;
inline constexpr std::uint32_t SPRITE_ENCODING_RLE_ROWS = 3;

inline constexpr std::size_t SPRITE_FRAME_HEADER_LEN = 33;
inline constexpr std::size_t SPRITE_RECORD_HEADER_LEN = 68;
inline constexpr std::size_t SPRITE_GROUP_HEADER_LEN = 6;

// One compressed picture. `data` points into the bank's file bytes, which
// must outlive the frame (the bank's `storage`, when it holds them).
struct SpriteFrame {
    ByteView data;
    std::uint32_t encoding = 0;
    std::int32_t offset_x = 0;
    std::int32_t offset_y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t flags = 0;

    bool uses_record_palette() const { return (flags & SPRITE_FLAG_RECORD_PALETTE) != 0; }
};

struct SpriteGroup {
    Bytes data;  // an owned copy; empty when the stored length is below 2
    std::vector<SpriteFrame> frames;
    std::uint32_t data_len = 0;  // the length as stored
};

struct SpriteRecord {
    std::array<std::int32_t, 16> header{};
    std::vector<SpriteGroup> groups;

    std::int32_t palette_number() const { return header[1]; }
};

struct SpriteBank {
    std::vector<SpriteRecord> records;
    // The file bytes the frames view, when the bank holds them itself (a
    // bank read from an archive); shared by copies of the bank.
    std::shared_ptr<const Bytes> storage;

    // The frame at (record, group, frame), or none when any index is out of range.
    const SpriteFrame* frame(std::size_t record, std::size_t group, std::size_t frame) const;
    // The picture of an interface record: its first frame of its first group.
    const SpriteFrame* first_frame(std::size_t record) const { return frame(record, 0, 0); }
};

// Where the bank's bytes ran short and how many were missing there.
struct SpriteTruncated {
    std::uint64_t offset = 0;
    std::uint64_t missing = 0;

    std::string message() const;
    friend bool operator==(const SpriteTruncated&, const SpriteTruncated&) = default;
};

// Parses a whole bank; the first shortfall fails the parse (no partial bank).
// Bytes after the last record are ignored.
std::expected<SpriteBank, SpriteTruncated> sprite_file_parse(ByteView file);

}  // namespace kelbo::formats
