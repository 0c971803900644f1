#pragma once
// PNG images in memory: save thumbnails and screenshots are encoded here and
// thumbnails decoded back. Samples are stored as the file holds them, rows top
// to bottom, 16-bit samples big-endian.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace kelbo::render {

enum class PngColor : std::uint8_t { Gray, Rgb, Rgba };

struct PngImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PngColor color = PngColor::Rgb;
    std::uint8_t bit_depth = 8;  // 8 or 16
    std::vector<std::uint8_t> pixels;

    friend bool operator==(const PngImage&, const PngImage&) = default;
};

std::uint32_t png_channels(PngColor color);

struct PngLimits {
    // Larger images are refused from their header, before any pixel memory
    // is allocated.
    std::uint32_t max_side = 16384;
    // libpng's own bounds, which the default values leave at libpng's: the
    // largest chunk it buffers whole (compressed text and profiles inflate
    // into such a buffer) and how many ancillary chunks it keeps.
    std::size_t max_chunk_bytes = 8000000;
    std::uint32_t max_ancillary_chunks = 1000;
};

// How hard the encoder works: the default compression and filters for the
// small files kept in saves, or the fastest for a screenshot written once.
enum class PngEffort : std::uint8_t { Small, Fast };

// Not interlaced. Refused: a zero or oversized side, a bit depth other than
// 8 or 16, or a pixel buffer whose length does not match the size.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(
    const PngImage& image, PngEffort effort = PngEffort::Small);

// Any PNG the library reads, interlaced ones too, without colour
// transformations; palette images and bit depths below 8 are refused, as is
// anything that does not fit the limits.
std::expected<PngImage, std::string> decode_png(std::span<const std::uint8_t> bytes,
                                                const PngLimits& limits = {});

}  // namespace kelbo::render
