#pragma once
// Window layout files (.win): a window's size and its list of controls, each
// with a kind, a name, a position and data of its kind, as tagged blocks.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::formats {

inline constexpr std::uint32_t WIN_TAG_FILE = 2000;
inline constexpr std::uint32_t WIN_TAG_LIST = 2001;
inline constexpr std::uint32_t WIN_TAG_CONTROL = 2002;
inline constexpr std::uint32_t WIN_TAG_CONTROL_END = 2003;
inline constexpr std::uint32_t WIN_TAG_LIST_END = 2004;
inline constexpr std::uint32_t WIN_TAG_WINDOW_NAME = 3006;
inline constexpr std::uint32_t WIN_TAG_CONTROL_3007 = 3007;
inline constexpr std::uint32_t WIN_TAG_CONTROL_3000 = 3000;
inline constexpr std::uint32_t WIN_TAG_CONTROL_NAME = 3001;

inline constexpr std::size_t WIN_HEADER_LEN = 65;  // file offsets 4..68
inline constexpr std::size_t WIN_COMMON_LEN = 53;  // leading bytes of every fixed block
inline constexpr std::uint8_t WIN_KIND_COUNT = 10;
inline constexpr std::uint8_t WIN_KIND_PICTURE = 2;

// The fixed block size of each control kind, and the tag of its text field
// (0: the kind has none).
inline constexpr std::array<std::size_t, WIN_KIND_COUNT> WIN_FIXED_LEN = {82, 77, 63, 145, 53,
                                                                          69, 69, 79, 97,  85};
inline constexpr std::array<std::uint32_t, WIN_KIND_COUNT> WIN_TEXT_TAG = {3002, 3003, 0, 3008, 0,
                                                                           0,    0,    0, 3009, 0};

struct WinEntry {
    std::string name;  // for a picture: the sprite bank's file name
    std::uint8_t kind = 0;
    std::uint16_t id = 0;
    std::uint32_t id_word = 0;  // the whole u32 the id is the low half of
    std::uint8_t overlay = 0;   // non-zero: a picture drawn after the others
    std::uint16_t field_05 = 0;
    std::uint16_t x = 0;  // position in the window, pixels
    std::uint16_t y = 0;
    std::array<std::uint8_t, 8> position{};  // bytes 7..14 of the fixed block
    std::uint8_t field_35 = 0;
    std::array<std::uint8_t, WIN_COMMON_LEN> common{};
    Bytes extra;                      // the fixed block past the common bytes
    std::optional<std::string> text;  // kinds 0, 1, 3 and 8

    // A picture's frame index in its sprite bank; none for other kinds or
    // when the extra bytes are too short.
    std::optional<std::uint16_t> image_index() const;

    friend bool operator==(const WinEntry&, const WinEntry&) = default;
};

struct WinFile {
    std::string name;
    std::vector<WinEntry> entries;  // in file order
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::array<std::uint32_t, 6> header_words{};
    std::array<std::uint8_t, WIN_HEADER_LEN> header{};
    friend bool operator==(const WinFile&, const WinFile&) = default;
};

struct WinError {
    enum class Kind : std::uint8_t { Truncated, WrongTag, BadKind };
    Kind kind = Kind::Truncated;
    std::uint64_t offset = 0;      // where the field, tag or mask starts
    std::uint64_t needed = 0;      // Truncated: bytes the field needs
    std::uint32_t string_tag = 0;  // Truncated inside a string field: its tag; else 0
    std::uint32_t expected = 0;    // WrongTag
    std::uint32_t found = 0;       // WrongTag
    std::uint32_t mask = 0;        // BadKind

    static WinError truncated(std::uint64_t offset, std::uint64_t needed,
                              std::uint32_t string_tag = 0);
    static WinError wrong_tag(std::uint32_t expected, std::uint32_t found, std::uint64_t offset);
    static WinError bad_kind(std::uint32_t mask, std::uint64_t offset);
    friend bool operator==(const WinError&, const WinError&) = default;
};

std::expected<WinFile, WinError> win_parse(ByteView bytes);

}  // namespace kelbo::formats
