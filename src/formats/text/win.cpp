/*
 * Parses a window layout in one forward pass over its bytes, into a WinFile or the first WinError
 * met. win_parse reads the file tag, the fixed header and the window name, then hands each control
 * to read_control until the end-of-list tag. Both share one WinReader, whose position moves on
 * with each successful read, so the reads have to stay in file order. An error is passed straight
 * up and what was read before it is dropped.
 */
#include "formats/text/win.hpp"

#include <algorithm>
#include <bit>

#include "formats/text/latin1.hpp"

namespace kelbo::formats {

namespace {

// Reads the tagged blocks in order; every read checks that its bytes are
// there and reports where it stopped.
class WinReader {
  public:
    explicit WinReader(ByteView bytes) : bytes_(bytes) {}

    std::size_t pos() const { return pos_; }

    // A failed take leaves the position where it was, and the error carries that position with the
    // full length asked for: a u32 at offset 100 with two bytes left reports offset 100 and needed
    // 4.
    std::expected<ByteView, WinError> take(std::size_t len, std::uint32_t string_tag = 0) {
        if (!in_bounds(bytes_.size(), pos_, len))
            return std::unexpected(WinError::truncated(pos_, len, string_tag));
        const ByteView v = bytes_.subspan(pos_, len);
        pos_ += len;
        return v;
    }

    std::expected<std::uint32_t, WinError> u32(std::uint32_t string_tag = 0) {
        auto v = take(4, string_tag);
        if (!v) return std::unexpected(v.error());
        return *load_u32(*v, 0);
    }

    std::expected<void, WinError> tag(std::uint32_t expected, std::uint32_t string_tag = 0) {
        // Kept before the read, since u32 moves the position past the tag and the error must name
        // its start.
        const std::size_t at = pos_;
        auto found = u32(string_tag);
        if (!found) return std::unexpected(found.error());
        if (*found != expected) return std::unexpected(WinError::wrong_tag(expected, *found, at));
        return {};
    }

    // A string field: its tag, a u32 length, then that many bytes, of which
    // the text is the part before the first NUL.
    std::expected<std::string, WinError> string_field(std::uint32_t field_tag) {
        if (auto t = tag(field_tag, field_tag); !t) return std::unexpected(t.error());
        auto len = u32(field_tag);
        if (!len) return std::unexpected(len.error());
        // The whole stated length is consumed even when the NUL comes early, so that the next
        // field is found: eight bytes starting O, K, NUL give the text OK and move on by 8.
        auto v = take(*len, field_tag);
        if (!v) return std::unexpected(v.error());
        return latin1_to_string(until_nul(*v));
    }

  private:
    ByteView bytes_;
    std::size_t pos_ = 0;
};

std::uint16_t u16_at(ByteView v, std::size_t off) {
    return load_u16(v, off).value_or(0);
}
std::uint32_t u32_at(ByteView v, std::size_t off) {
    return load_u32(v, off).value_or(0);
}

std::expected<WinEntry, WinError> read_control(WinReader& r) {
    const std::size_t mask_at = r.pos();
    auto mask = r.u32();
    if (!mask) return std::unexpected(mask.error());
    // Zero, masks with several bits and bits above 512 (1 << 9) fail here. Mask 4 passes and gives
    // kind 2; the test keeps the kind below 10, the size of the tables it indexes.
    if (!std::has_single_bit(*mask) || *mask > (1u << (WIN_KIND_COUNT - 1)))
        return std::unexpected(WinError::bad_kind(*mask, mask_at));

    WinEntry e;
    e.kind = static_cast<std::uint8_t>(std::countr_zero(*mask));
    // Both fields must be present in this order; their text is dropped, but reading them brings
    // the reader to the name.
    for (std::uint32_t discarded : {WIN_TAG_CONTROL_3007, WIN_TAG_CONTROL_3000})
        if (auto s = r.string_field(discarded); !s) return std::unexpected(s.error());
    auto name = r.string_field(WIN_TAG_CONTROL_NAME);
    if (!name) return std::unexpected(name.error());
    e.name = std::move(*name);

    auto fixed = r.take(WIN_FIXED_LEN[e.kind]);
    if (!fixed) return std::unexpected(fixed.error());
    const ByteView f = *fixed;
    e.id_word = u32_at(f, 0);
    e.id = u16_at(f, 0);
    e.overlay = load_u8(f, 4).value_or(0);
    e.field_05 = u16_at(f, 5);
    e.x = u16_at(f, 7);
    e.y = u16_at(f, 9);
    // Overlaps x and y: the first four bytes are theirs, kept raw with the four that follow.
    const ByteView position = f.subspan(7, e.position.size());
    std::copy(position.begin(), position.end(), e.position.begin());
    e.field_35 = load_u8(f, 35).value_or(0);
    // Every fixed block holds at least the common bytes (kind 4 exactly).
    const ByteView common = f.first(WIN_COMMON_LEN);
    std::copy(common.begin(), common.end(), e.common.begin());
    const ByteView extra = f.subspan(WIN_COMMON_LEN);
    e.extra.assign(extra.begin(), extra.end());

    // Kinds with tag 0 leave the text unset, which differs from a text field that is present but
    // empty.
    if (const std::uint32_t text_tag = WIN_TEXT_TAG[e.kind]; text_tag != 0) {
        auto text = r.string_field(text_tag);
        if (!text) return std::unexpected(text.error());
        e.text = std::move(*text);
    }
    if (auto t = r.tag(WIN_TAG_CONTROL_END); !t) return std::unexpected(t.error());
    return e;
}

}  // namespace

WinError WinError::truncated(std::uint64_t offset, std::uint64_t needed, std::uint32_t string_tag) {
    WinError e;
    e.kind = Kind::Truncated;
    e.offset = offset;
    e.needed = needed;
    e.string_tag = string_tag;
    return e;
}

WinError WinError::wrong_tag(std::uint32_t expected, std::uint32_t found, std::uint64_t offset) {
    WinError e;
    e.kind = Kind::WrongTag;
    e.expected = expected;
    e.found = found;
    e.offset = offset;
    return e;
}

WinError WinError::bad_kind(std::uint32_t mask, std::uint64_t offset) {
    WinError e;
    e.kind = Kind::BadKind;
    e.mask = mask;
    e.offset = offset;
    return e;
}

std::optional<std::uint16_t> WinEntry::image_index() const {
    if (kind != WIN_KIND_PICTURE) return std::nullopt;
    // The first two extra bytes are bytes 53 and 54 of the fixed block.
    return load_u16(extra, 0);
}

std::expected<WinFile, WinError> win_parse(ByteView bytes) {
    WinReader r(bytes);
    if (auto t = r.tag(WIN_TAG_FILE); !t) return std::unexpected(t.error());
    auto header = r.take(WIN_HEADER_LEN);
    if (!header) return std::unexpected(header.error());

    WinFile win;
    std::copy(header->begin(), header->end(), win.header.begin());
    // Header offsets below are file offsets less the 4-byte tag.
    win.width = u32_at(*header, 13 - 4);
    win.height = u32_at(*header, 17 - 4);
    // The six words start at header bytes 33, 37 and so on up to 53, so the last one ends inside
    // the 65 bytes.
    for (std::size_t i = 0; i < win.header_words.size(); ++i)
        win.header_words[i] = u32_at(*header, 37 - 4 + 4 * i);

    auto name = r.string_field(WIN_TAG_WINDOW_NAME);
    if (!name) return std::unexpected(name.error());
    win.name = std::move(*name);
    if (auto t = r.tag(WIN_TAG_LIST); !t) return std::unexpected(t.error());

    // Each round consumes at least a tag, so the loop ends at the end tag or, when that is
    // missing, with an error. Bytes after the end tag are not looked at.
    for (;;) {
        const std::size_t at = r.pos();
        auto tag = r.u32();
        if (!tag) return std::unexpected(tag.error());
        if (*tag == WIN_TAG_LIST_END) return win;
        // Only a control or the end of the list may stand here.
        if (*tag != WIN_TAG_CONTROL)
            return std::unexpected(WinError::wrong_tag(WIN_TAG_CONTROL, *tag, at));
        auto entry = read_control(r);
        if (!entry) return std::unexpected(entry.error());
        win.entries.push_back(std::move(*entry));
    }
}

}  // namespace kelbo::formats
