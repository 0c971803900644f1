/*
 * Parses a PE32 file into a list of sections and then serves reads by virtual address.
 * ExeImage::parse checks the headers and moves the file's bytes into the image; from then on every
 * reader goes through read_bytes, which finds the section and turns the address into a file
 * offset. The typed readers decode words from the view it returns. That view points into the
 * image's own bytes, so it must not outlive them. Failures come back as ExeError values.
 */
#include "formats/exe/exe.hpp"

#include <fmt/format.h>

#include <cstring>

namespace kelbo::formats {

namespace {

constexpr std::uint16_t DOS_MAGIC = 0x5A4D;     // "MZ"
constexpr std::uint32_t PE_SIGNATURE = 0x4550;  // "PE\0\0"
constexpr std::uint16_t PE32_MAGIC = 0x10B;
constexpr std::size_t SECTION_ENTRY_LEN = 40;

constexpr std::uint32_t RECORD24_VA = 0x55050C;
constexpr std::uint32_t RECORD40_VA = 0x550524;

}  // namespace

ExeError ExeError::bad_image(const char* what) {
    ExeError e;
    e.kind = Kind::BadImage;
    e.what = what;
    return e;
}

ExeError ExeError::unmapped(std::uint32_t va, std::uint64_t len) {
    ExeError e;
    e.kind = Kind::Unmapped;
    e.va = va;
    e.len = len;
    return e;
}

std::string ExeError::message() const {
    if (kind == Kind::BadImage) return fmt::format("not a PE32 image: {}", what);
    return fmt::format("virtual range {:#x}..+{:#x} is not backed by file data", va, len);
}

std::string ExeError::debug() const {
    if (kind == Kind::BadImage) return fmt::format("BadImage(\"{}\")", what);
    return fmt::format("Unmapped {{ va: {:#x}, len: {:#x} }}", va, len);
}

// Only the fields that belong to the kind take part. The texts are compared by content, since
// equal messages may sit at different pointers.
bool operator==(const ExeError& a, const ExeError& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == ExeError::Kind::BadImage) return std::strcmp(a.what, b.what) == 0;
    return a.va == b.va && a.len == b.len;
}

ExeResult<ExeImage> ExeImage::parse(Bytes file) {
    const ByteView b(file);
    const std::uint64_t len = b.size();
    if (len < 2 || load_u16(b, 0) != DOS_MAGIC)
        return std::unexpected(ExeError::bad_image("missing MZ"));
    if (len < 64) return std::unexpected(ExeError::bad_image("truncated header"));
    // Held in 64 bits so that the sums below cannot wrap, even for a stored offset of 0xFFFFFFFF.
    // Each length check must stay ahead of the unchecked loads that rely on it.
    const std::uint64_t e = *load_u32(b, 0x3C);
    if (len < e + 4 || load_u32(b, e) != PE_SIGNATURE)
        return std::unexpected(ExeError::bad_image("missing PE signature"));
    // 26 is the 4-byte signature, the 20-byte file header and the 2-byte magic that opens the
    // optional header.
    if (len < e + 26) return std::unexpected(ExeError::bad_image("truncated header"));
    if (load_u16(b, e + 24) != PE32_MAGIC) return std::unexpected(ExeError::bad_image("not PE32"));
    // Covers the image base, the last header field read, at e + 52 to e + 55.
    if (len < e + 56) return std::unexpected(ExeError::bad_image("truncated header"));

    const std::uint16_t count = *load_u16(b, e + 6);
    const std::uint16_t optional_len = *load_u16(b, e + 20);
    const std::uint32_t image_base = *load_u32(b, e + 52);
    // The section table follows the optional header, whose length the file states itself. With e =
    // 0x80 and a length of 0xE0 the table starts at 0x178.
    const std::uint64_t table = e + 24 + optional_len;

    std::vector<ExeSection> sections;
    sections.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = table + SECTION_ENTRY_LEN * i;
        const auto virtual_address = load_u32(b, entry + 12);
        const auto raw_size = load_u32(b, entry + 16);
        const auto raw_offset = load_u32(b, entry + 20);
        // A load past the end gives none, so a section count larger than the file can hold ends
        // here.
        if (!virtual_address || !raw_size || !raw_offset)
            return std::unexpected(ExeError::bad_image("truncated header"));
        sections.push_back(ExeSection{
            .va = image_base + *virtual_address, .raw_offset = *raw_offset, .size = *raw_size});
    }
    // The view b refers to file, so nothing may read through it once the bytes are moved.
    return ExeImage{
        .bytes = std::move(file), .sections = std::move(sections), .image_base = image_base};
}

ExeResult<ByteView> ExeImage::read_bytes(std::uint32_t va, std::uint64_t len) const {
    for (const ExeSection& s : sections) {
        if (va < s.va) continue;
        const std::uint64_t into = va - s.va;
        // Comparing with the remaining size avoids an overflowing into + len, and the first test
        // keeps the subtraction from going below zero. For a section of 0x1000 bytes, 4 bytes at
        // into 0xFFE fail because only 2 remain.
        if (into > s.size || len > s.size - into) continue;
        const std::uint64_t offset = std::uint64_t{s.raw_offset} + into;
        // The section claims the run but the file is too short for it; the search stops here and
        // later sections are not tried.
        if (!in_bounds(bytes.size(), offset, len)) break;
        return ByteView(bytes).subspan(offset, len);
    }
    return std::unexpected(ExeError::unmapped(va, len));
}

ExeResult<std::uint32_t> ExeImage::read_u32(std::uint32_t va) const {
    auto run = read_bytes(va, 4);
    if (!run) return std::unexpected(run.error());
    return *load_u32(*run, 0);
}

ExeResult<std::vector<std::uint32_t>> ExeImage::read_u32s(std::uint32_t va,
                                                          std::uint64_t count) const {
    // The lookup bounds the count by the file's own size before anything is
    // allocated; a count whose byte length overflows can never be backed.
    if (count > UINT64_MAX / 4) return std::unexpected(ExeError::unmapped(va, UINT64_MAX));
    // The check above keeps this product from wrapping.
    auto run = read_bytes(va, 4 * count);
    if (!run) return std::unexpected(run.error());
    std::vector<std::uint32_t> out(count);
    for (std::uint64_t i = 0; i < count; ++i)
        out[i] = *load_u32(*run, 4 * i);
    return out;
}

ExeResult<std::array<std::uint32_t, 3>> ExeImage::read_record12(std::uint32_t va) const {
    return read_array<3>(va);
}
ExeResult<std::array<std::uint32_t, 5>> ExeImage::read_record20(std::uint32_t va) const {
    return read_array<5>(va);
}
ExeResult<std::array<std::uint32_t, 11>> ExeImage::read_record44(std::uint32_t va) const {
    return read_array<11>(va);
}
ExeResult<std::array<std::uint32_t, 6>> ExeImage::read_record24() const {
    return read_array<6>(RECORD24_VA);
}
ExeResult<std::array<std::uint32_t, 10>> ExeImage::read_record40() const {
    return read_array<10>(RECORD40_VA);
}

ExeResult<std::array<bool, 256>> ExeImage::read_marker_flags(std::uint32_t va) const {
    auto run = read_bytes(va, 512);
    if (!run) return std::unexpected(run.error());
    std::array<bool, 256> flags{};
    // Entry k occupies bytes 2k and 2k + 1, and only the first is tested: flag 5 depends on byte
    // 10 alone.
    for (std::size_t k = 0; k < flags.size(); ++k)
        flags[k] = (*run)[2 * k] != 99;
    return flags;
}

}  // namespace kelbo::formats
