/*
 * Serialises a window description as tagged fields: file tag and header, window name, then the
 * controls between list tags.
 */
#include "support/win_writer.hpp"

#include "formats/text/win.hpp"
#include "support/latin1.hpp"

namespace kelbo::support {

using namespace kelbo::formats;

void put_win_string(ByteWriter& w, std::uint32_t tag, std::string_view text) {
    // The length must count the converted bytes, since those are what follows it.
    const Bytes bytes = to_latin1(text);
    w.u32(tag);
    w.u32(static_cast<std::uint32_t>(bytes.size()));
    w.bytes(bytes);
}

namespace {

void put_control(ByteWriter& w, const WinControlSpec& c) {
    // An unknown kind falls back to 0 to keep the table lookups in range. The mask override
    // changes only the written mask, not the layout: kind 2 normally writes 1 << 2 = 4.
    const std::uint8_t kind = c.kind < WIN_KIND_COUNT ? c.kind : 0;
    w.u32(WIN_TAG_CONTROL);
    w.u32(c.mask.value_or(1u << kind));
    put_win_string(w, WIN_TAG_CONTROL_3007, "");
    put_win_string(w, WIN_TAG_CONTROL_3000, "");
    put_win_string(w, WIN_TAG_CONTROL_NAME, c.name);

    Bytes fixed(WIN_FIXED_LEN[kind], 0);
    store_le<std::uint16_t>(fixed, 0, c.id);
    fixed[4] = c.overlay;
    store_le<std::uint16_t>(fixed, 7, c.x);
    store_le<std::uint16_t>(fixed, 9, c.y);
    if (kind == WIN_KIND_PICTURE) store_le<std::uint16_t>(fixed, WIN_COMMON_LEN, c.frame);
    w.bytes(fixed);

    // Tag 0 leaves the text field out entirely, whether it comes from the override or the kind's
    // table.
    if (const std::uint32_t tag = c.text_tag.value_or(WIN_TEXT_TAG[kind]); tag != 0)
        put_win_string(w, tag, c.text);
    w.u32(WIN_TAG_CONTROL_END);
}

}  // namespace

Bytes write_win(const WinSpec& spec) {
    ByteWriter w;
    w.u32(WIN_TAG_FILE);
    w.zeros(WIN_HEADER_LEN);
    // Offsets 13 and 17 count from the buffer's start, including the four-byte file tag, so the
    // zeroed header must already be there.
    store_le<std::uint32_t>(w.buffer(), 13, spec.width);
    store_le<std::uint32_t>(w.buffer(), 17, spec.height);
    put_win_string(w, WIN_TAG_WINDOW_NAME, spec.name);
    w.u32(WIN_TAG_LIST);
    for (const auto& c : spec.controls)
        put_control(w, c);
    w.u32(WIN_TAG_LIST_END);
    return w.take();
}

}  // namespace kelbo::support
