/*
 * Checks win_parse in two ways. Well-formed windows are described as a WinSpec, turned into bytes
 * by write_win and compared field by field after parsing. Malformed input comes from such bytes
 * with a value overwritten or the end cut off, or from a few bytes laid down by hand, and there
 * the exact error is compared, with the byte offset it names. Those offsets follow from the layout
 * in first_control_at, so a change of the layout has to be followed there and in the literal
 * positions used below.
 */
#include "formats/text/win.hpp"

#include <gtest/gtest.h>

#include "support/win_writer.hpp"

namespace kelbo::formats {
namespace {

using support::WinControlSpec;
using support::WinSpec;
using support::write_win;

// Leaves mask and text_tag at their defaults, with which each kind parses. The tests for malformed
// controls override just those two.
WinControlSpec control(std::uint8_t kind, std::string name = "", std::string text = "") {
    WinControlSpec c;
    c.kind = kind;
    c.name = std::move(name);
    c.text = std::move(text);
    return c;
}

// The 1 x 1 size is filler: the tests that use this helper look at names, tags and controls, not
// at the size.
WinSpec window(std::string name, std::vector<WinControlSpec> controls = {}) {
    WinSpec w;
    w.name = std::move(name);
    w.width = 1;
    w.height = 1;
    w.controls = std::move(controls);
    return w;
}

// Four bytes holding one tag are the shortest input that gets past the length check for the file
// tag.
Bytes u32_bytes(std::uint32_t v) {
    ByteWriter w;
    w.u32(v);
    return w.take();
}

// Offset of the first control: tag, 65 header bytes, the name field, tag 2001.
std::size_t first_control_at(std::size_t name_len) {
    // The 8 is the tag and the length of the name field, so an empty name gives 81 and "abc" gives
    // 84.
    return 4 + 65 + 8 + name_len + 4;
}

TEST(Win, ParsesWindowAndControls) {
    WinSpec spec{"trainbuy", 640, 480, {}};
    WinControlSpec picture = control(2, "trainbuy.imb");
    picture.id = 2000;
    picture.overlay = 1;
    picture.x = 12;
    picture.y = 34;
    picture.frame = 17;
    spec.controls = {picture, control(0, "ok", "OK"), control(4, "frame"),
                     control(8, "help", "Caf\xC3\xA9")};
    const Bytes bytes = write_win(spec);
    const auto win = win_parse(bytes);
    ASSERT_TRUE(win.has_value());
    EXPECT_EQ(win->name, "trainbuy");
    EXPECT_EQ(win->width, 640u);
    EXPECT_EQ(win->height, 480u);
    ASSERT_EQ(win->entries.size(), 4u);

    const WinEntry& pic = win->entries[0];
    EXPECT_EQ(pic.kind, 2);
    EXPECT_EQ(pic.name, "trainbuy.imb");
    EXPECT_EQ(pic.id, 2000);
    EXPECT_EQ(pic.overlay, 1);
    EXPECT_EQ(pic.x, 12);
    EXPECT_EQ(pic.y, 34);
    EXPECT_EQ(pic.extra.size(), 10u);
    EXPECT_EQ(pic.image_index(), 17);
    EXPECT_FALSE(pic.text.has_value());

    EXPECT_EQ(win->entries[1].text, "OK");
    // 53 bytes of the fixed block are common to the kinds and the rest goes to extra: 82 - 53 = 29
    // for this button, 63 - 53 = 10 for the picture above, nothing for kind 4.
    EXPECT_EQ(win->entries[1].extra.size(), 82u - 53u);
    EXPECT_FALSE(win->entries[1].image_index().has_value());
    EXPECT_TRUE(win->entries[2].extra.empty());
    EXPECT_FALSE(win->entries[2].image_index().has_value());
    EXPECT_EQ(win->entries[3].text, "Caf\xC3\xA9");

    // Anything after the end of the list is ignored.
    Bytes padded = bytes;
    padded.insert(padded.end(), {1, 2, 3});
    EXPECT_EQ(win_parse(padded), win);
}

TEST(Win, HeaderIsKeptVerbatim) {
    Bytes bytes = write_win({"w", 3, 4, {}});
    // Header bytes 9 to 16 hold the width and height, so the fill skips them. Each other byte gets
    // its index plus one, which makes a shifted byte show.
    for (std::size_t i = 0; i < 65; ++i)
        if (i < 9 || i >= 17) bytes[4 + i] = static_cast<std::uint8_t>(i + 1);
    // File offset 41 is header byte 37, where the second header word lies.
    store_le<std::uint32_t>(bytes, 41, 0xDEADBEEF);
    const auto win = win_parse(bytes);
    ASSERT_TRUE(win.has_value());
    EXPECT_EQ(win->width, 3u);
    EXPECT_EQ(win->height, 4u);
    EXPECT_EQ(win->header_words[1], 0xDEADBEEFu);
    EXPECT_EQ(win->header[0], 1);
    EXPECT_EQ(win->header[64], 65);
    EXPECT_TRUE(win->entries.empty());
}

TEST(Win, StringFieldsStopAtNulAndAreLatin1) {
    ByteWriter w;
    w.u32(WIN_TAG_FILE);
    w.zeros(65);
    w.u32(WIN_TAG_WINDOW_NAME);
    w.u32(6);
    // The length of 6 counts the NUL and the x behind it. All 6 bytes must be consumed, or the
    // list tag would be read from the wrong place, while the name ends at the NUL and 0xE9 becomes
    // the UTF-8 pair C3 A9.
    w.bytes(Bytes{'c', 'a', 'f', 0xE9, 0, 'x'});
    w.u32(WIN_TAG_LIST);
    w.u32(WIN_TAG_LIST_END);
    const auto win = win_parse(w.buffer());
    ASSERT_TRUE(win.has_value());
    EXPECT_EQ(win->name, "caf\xC3\xA9");
}

TEST(Win, Truncated) {
    EXPECT_EQ(win_parse(Bytes{0xD0, 0x07, 0}).error(), WinError::truncated(0, 4));
    Bytes short_header = u32_bytes(WIN_TAG_FILE);
    // 68 bytes are the tag and 64 of the 65 header bytes. The error gives the start of the block
    // and its full length, not the one byte that is lacking.
    short_header.resize(68);
    EXPECT_EQ(win_parse(short_header).error(), WinError::truncated(4, 65));

    const Bytes whole = write_win(window("abc", {control(2, "x.imb")}));
    // Cut inside the window name's length, inside its text, and inside the fixed block.
    EXPECT_EQ(win_parse(ByteView(whole).first(75)).error(),
              WinError::truncated(73, 4, WIN_TAG_WINDOW_NAME));
    // The name's tag is at 69, its length at 73 and its text at 77, so 79 bytes hold two of the
    // three letters.
    EXPECT_EQ(win_parse(ByteView(whole).first(79)).error(),
              WinError::truncated(77, 3, WIN_TAG_WINDOW_NAME));
    // Counted from the start of the control: 8 for its tag and mask, three times 8 for the tags
    // and lengths of the string fields, and 5 for the letters of x.imb.
    const std::size_t fixed_at = first_control_at(3) + 8 + 8 + 8 + 8 + 5;
    EXPECT_EQ(win_parse(ByteView(whole).first(fixed_at + 10)).error(),
              WinError::truncated(fixed_at, 63));
    // A list that never ends.
    EXPECT_EQ(win_parse(ByteView(whole).first(whole.size() - 4)).error(),
              WinError::truncated(whole.size() - 4, 4));

    // A declared string length far beyond the file is a truncation, not an allocation.
    Bytes huge = write_win(window("abc"));
    // Offset 73 is the name's length. 77 + 0xFFFFFFF0 wraps to 61 in 32 bits, so a bounds check
    // added up in that width would let it pass.
    store_le<std::uint32_t>(huge, 73, 0xFFFFFFF0u);
    EXPECT_EQ(win_parse(huge).error(), WinError::truncated(77, 0xFFFFFFF0u, WIN_TAG_WINDOW_NAME));
}

TEST(Win, WrongTags) {
    EXPECT_EQ(win_parse(u32_bytes(WIN_TAG_LIST)).error(),
              WinError::wrong_tag(WIN_TAG_FILE, WIN_TAG_LIST, 0));

    const std::size_t list_at = first_control_at(2) - 4;
    Bytes no_list = write_win(window("ab"));
    store_le<std::uint32_t>(no_list, list_at, 2005);
    EXPECT_EQ(win_parse(no_list).error(), WinError::wrong_tag(WIN_TAG_LIST, 2005, list_at));

    Bytes stray = write_win(window("ab"));
    store_le<std::uint32_t>(stray, list_at + 4, 2003);
    EXPECT_EQ(win_parse(stray).error(), WinError::wrong_tag(WIN_TAG_CONTROL, 2003, list_at + 4));

    // The control's three string fields are checked by tag.
    Bytes bad_field = write_win(window("ab", {control(4)}));
    // 12 bytes skip the list tag, the control tag and the mask, which leads to the tag of the
    // first string field.
    store_le<std::uint32_t>(bad_field, list_at + 12, WIN_TAG_CONTROL_NAME);
    EXPECT_EQ(win_parse(bad_field).error(),
              WinError::wrong_tag(WIN_TAG_CONTROL_3007, WIN_TAG_CONTROL_NAME, list_at + 12));
}

TEST(Win, TextFieldsBelongToTheirKinds) {
    const std::size_t control_at = first_control_at(0);
    // Each control's three string fields are empty.
    // A button without its 3002 text finds the end tag where the text belongs.
    WinControlSpec bare_button = control(0);
    // A text_tag of 0 makes the writer leave the text field out.
    bare_button.text_tag = 0;
    const Bytes button = write_win(window("", {bare_button}));
    const std::size_t after_fixed = control_at + 8 + 3 * 8 + 82;
    EXPECT_EQ(win_parse(button).error(),
              WinError::wrong_tag(3002, WIN_TAG_CONTROL_END, after_fixed));
    // A picture with a text field finds the text where the end tag belongs.
    WinControlSpec texted_picture = control(2);
    texted_picture.text_tag = 3002;
    const Bytes picture = write_win(window("", {texted_picture}));
    EXPECT_EQ(win_parse(picture).error(),
              WinError::wrong_tag(WIN_TAG_CONTROL_END, 3002, control_at + 8 + 3 * 8 + 63));
    // Each kind's own text tag.
    for (std::uint8_t kind = 0; kind < WIN_KIND_COUNT; ++kind) {
        // Kinds whose entry in WIN_TEXT_TAG is 0 are given the text "t" as well. It must come back
        // as no text at all, not as an empty one.
        const auto win = win_parse(write_win(window("", {control(kind, "n", "t")})));
        ASSERT_TRUE(win.has_value()) << int(kind);
        EXPECT_EQ(win->entries[0].kind, kind);
        EXPECT_EQ(win->entries[0].common.size() + win->entries[0].extra.size(),
                  WIN_FIXED_LEN[kind]);
        EXPECT_EQ(win->entries[0].text.has_value(), WIN_TEXT_TAG[kind] != 0) << int(kind);
    }
}

TEST(Win, BadKinds) {
    const std::size_t mask_at = first_control_at(1) + 4;
    // The kind is stored as a mask with a single bit set. 0 has none, 3 has two, and 1024 is bit
    // 10, one past kind 9, which is accepted below.
    for (std::uint32_t mask : {0u, 3u, 1024u, 0x80000000u, 0xFFFFFFFFu}) {
        WinControlSpec c = control(2, "x");
        c.mask = mask;
        const auto r = win_parse(write_win(window("w", {c})));
        ASSERT_FALSE(r.has_value()) << mask;
        EXPECT_EQ(r.error(), WinError::bad_kind(mask, mask_at)) << mask;
    }
    const auto nine = win_parse(write_win(window("w", {control(9)})));
    ASSERT_TRUE(nine.has_value());
    EXPECT_EQ(nine->entries[0].kind, 9);
}

}  // namespace
}  // namespace kelbo::formats
