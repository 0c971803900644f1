#pragma once
// The classic executable read as data: a 32-bit PE image whose section table
// maps classic virtual addresses to bytes of the file. Nothing is ever run;
// only bytes present in the file are addressable.

#include <array>
#include <bit>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::formats {

// One entry of the PE section table, with its address already moved by the
// image base.
struct ExeSection {
    std::uint32_t va = 0;          // image base + VirtualAddress (32-bit sum)
    std::uint32_t raw_offset = 0;  // PointerToRawData
    std::uint32_t size = 0;        // SizeOfRawData (the virtual size is not used)
    friend bool operator==(const ExeSection&, const ExeSection&) = default;
};

// The error of every reader of the classic executable.
struct ExeError {
    enum class Kind : std::uint8_t { BadImage, Unmapped };
    Kind kind = Kind::BadImage;
    const char* what = "";  // BadImage: one of the fixed texts
    std::uint32_t va = 0;   // Unmapped: the requested address
    std::uint64_t len = 0;  // Unmapped: the number of bytes requested

    static ExeError bad_image(const char* what);
    static ExeError unmapped(std::uint32_t va, std::uint64_t len);

    // "not a PE32 image: ..." or "virtual range 0x...+0x... is not backed by file data".
    std::string message() const;
    // The variant with its fields, for diagnostics.
    std::string debug() const;
    friend bool operator==(const ExeError& a, const ExeError& b);
};

template <typename T>
using ExeResult = std::expected<T, ExeError>;

struct ExeImage {
    Bytes bytes;
    std::vector<ExeSection> sections;  // in table order
    std::uint32_t image_base = 0;

    // Takes the whole file; every malformed header ends in `BadImage`.
    static ExeResult<ExeImage> parse(Bytes file);

    // The `len` file bytes at classic address `va`: the first section whose raw
    // data holds the whole run. A run crossing into the next section is not found.
    ExeResult<ByteView> read_bytes(std::uint32_t va, std::uint64_t len) const;

    ExeResult<std::uint32_t> read_u32(std::uint32_t va) const;
    ExeResult<std::vector<std::uint32_t>> read_u32s(std::uint32_t va, std::uint64_t count) const;
    ExeResult<std::array<std::uint32_t, 3>> read_record12(std::uint32_t va) const;
    ExeResult<std::array<std::uint32_t, 5>> read_record20(std::uint32_t va) const;
    ExeResult<std::array<std::uint32_t, 11>> read_record44(std::uint32_t va) const;
    // The fixed blocks at 0x55050C (6 words) and 0x550524 (10 words).
    ExeResult<std::array<std::uint32_t, 6>> read_record24() const;
    ExeResult<std::array<std::uint32_t, 10>> read_record40() const;
    // 256 two-byte entries at `va`; flag k is set unless entry k starts with 99.
    ExeResult<std::array<bool, 256>> read_marker_flags(std::uint32_t va) const;

    // N little-endian u32 words at `va`, read as one run of 4 * N bytes.
    template <std::size_t N>
    ExeResult<std::array<std::uint32_t, N>> read_array(std::uint32_t va) const {
        auto run = read_bytes(va, 4 * N);
        if (!run) return std::unexpected(run.error());
        std::array<std::uint32_t, N> out{};
        for (std::size_t i = 0; i < N; ++i)
            out[i] = *load_u32(*run, 4 * i);
        return out;
    }
};

// The words of a block taken as values of another 32-bit type (the bits of
// f32 values, signed words).
template <typename T, std::size_t N>
std::array<T, N> words_as(const std::array<std::uint32_t, N>& words) {
    static_assert(sizeof(T) == 4);
    std::array<T, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = std::bit_cast<T>(words[i]);
    return out;
}

}  // namespace kelbo::formats
