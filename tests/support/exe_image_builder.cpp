/*
 * Lays out a small PE file from the data area and a list of address ranges. split_at, cut_at,
 * no_sections and shadow_unbacked only edit the range lists; file then writes headers, section
 * table and raw data, and exe parses the result. Bytes are copied when file is called, so values
 * and ranges may be set in any order before that.
 */
#include "support/exe_image_builder.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kelbo::test {

namespace {

constexpr std::size_t FILE_ALIGN = 0x200;
// Differs from the zeros of an untouched data area, so a read that strays into a gap shows.
constexpr std::uint8_t GAP_FILL = 0xCC;
// Far past the end of any file the builder writes.
constexpr std::size_t UNBACKED_RAW_OFFSET = 0x7FFF0000;

// Rounds up to a multiple of 0x200: 0x201 becomes 0x400, while 0x200 stays.
std::size_t align_up(std::size_t v) {
    return (v + FILE_ALIGN - 1) / FILE_ALIGN * FILE_ALIGN;
}

}  // namespace

ExeImageBuilder& ExeImageBuilder::split_at(std::uint32_t va) {
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        // Both comparisons are strict, so an address on a boundary or outside the ranges changes
        // nothing and no empty section arises. Splitting the full area at 0x540000 gives
        // 0x535000..0x540000 and 0x540000..0x565000.
        if (ranges_[i].start < va && va < ranges_[i].end) {
            const Range tail{va, ranges_[i].end};
            ranges_[i].end = va;
            ranges_.insert(ranges_.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
            break;
        }
    }
    return *this;
}

ExeImageBuilder& ExeImageBuilder::cut_at(std::uint32_t va) {
    // Ranges starting at or after the cut go first; clipping them instead would put their end at
    // or before their start.
    std::erase_if(ranges_, [va](const Range& r) { return r.start >= va; });
    for (Range& r : ranges_)
        r.end = std::min(r.end, va);
    return *this;
}

ExeImageBuilder& ExeImageBuilder::no_sections() {
    // Sections added by shadow_unbacked stay in the table.
    ranges_.clear();
    return *this;
}

ExeImageBuilder& ExeImageBuilder::shadow_unbacked(std::uint32_t start, std::uint32_t end) {
    unbacked_.push_back(Range{start, end});
    return *this;
}

formats::Bytes ExeImageBuilder::file() const {
    formats::ByteWriter w(0x400);
    // DOS header: the magic and the offset of the PE header.
    w.u16(0x5A4D);
    // The offset of the PE header is stored at byte 0x3C.
    w.zeros(0x3C - w.size());
    w.u32(PE_OFFSET);
    w.zeros(PE_OFFSET - w.size());

    // PE signature and file header (i386, executable 32-bit image).
    w.u32(0x4550);
    w.u16(0x14C);
    w.u16(static_cast<std::uint16_t>(unbacked_.size() + ranges_.size()));
    w.zeros(12);
    w.u16(OPTIONAL_HEADER_LEN);
    w.u16(0x0102);

    // Optional header: PE32 magic and the image base; the rest stays zero.
    const std::size_t optional_at = w.size();
    w.u16(0x10B);
    // Puts the image base at byte 28 of the optional header, after the 2 bytes of the magic.
    w.zeros(26);
    w.u32(IMAGE_BASE);
    w.zeros(optional_at + OPTIONAL_HEADER_LEN - w.size());

    // Section table, then each section's raw data after an aligned gap.
    auto entry = [&w](const Range& r, std::size_t raw) {
        const std::uint32_t len = r.end - r.start;
        const std::uint8_t name[8] = {'.', 'd', 'a', 't', 'a', 0, 0, 0};
        w.bytes(name);
        w.u32(len);                   // VirtualSize
        w.u32(r.start - IMAGE_BASE);  // VirtualAddress
        w.u32(len);                   // SizeOfRawData
        w.u32(static_cast<std::uint32_t>(raw));
        w.zeros(12);
        w.u32(0xC0000040);  // initialised data, read, write
    };
    // These entries come first because a lookup takes the first section that holds the address.
    for (const Range& r : unbacked_)
        entry(r, UNBACKED_RAW_OFFSET);
    // Raw data starts after the whole table. With one section the table ends at 312 + 40 = 352, so
    // the data begins at 0x200.
    std::size_t raw =
        align_up(SECTION_TABLE_OFFSET + SECTION_ENTRY_LEN * (unbacked_.size() + ranges_.size()));
    std::vector<std::size_t> raw_at;
    for (const Range& r : ranges_) {
        raw_at.push_back(raw);
        entry(r, raw);
        // Adds one full alignment unit, so there is a gap even when a section ends on a boundary.
        // A first section of 0xB000 bytes at 0x200 ends at 0xB200, and the next starts at 0xB400.
        raw = align_up(raw + (r.end - r.start)) + FILE_ALIGN;
    }
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        // Pads up to the offset already written in the table, which fills both the space after the
        // headers and the gaps.
        w.buffer().resize(raw_at[i], GAP_FILL);
        const Range& r = ranges_[i];
        w.bytes(
            formats::ByteView(data()).subspan(r.start - formats::DATA_IMAGE_BASE, r.end - r.start));
    }
    return w.take();
}

formats::ExeImage ExeImageBuilder::exe() const {
    // Builds and parses the file afresh on each call, so later changes to the builder do not reach
    // an image returned earlier.
    auto exe = formats::ExeImage::parse(file());
    if (!exe) {
        std::fprintf(stderr, "test writer: %s\n", exe.error().message().c_str());
        std::abort();
    }
    return std::move(*exe);
}

}  // namespace kelbo::test
