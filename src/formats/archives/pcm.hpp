#pragma once
// Headerless PCM sound samples: the rate, channel count and sample width come
// from the program's table of samples, not from the bytes.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::formats {

// How a sample's bytes are laid out (a row of the audio side's sample table).
struct PcmFormat {
    std::uint32_t rate = 0;  // samples per second (11025 for most)
    std::uint8_t channels = 0;
    std::uint8_t bits = 0;  // 8: unsigned bytes; 16: signed little-endian
};

struct PcmSamples {
    std::vector<std::int16_t> samples;  // interleaved by channel
    std::uint32_t rate = 0;
    std::uint8_t channels = 0;
    friend bool operator==(const PcmSamples&, const PcmSamples&) = default;
};

struct PcmFormatError {
    enum class Kind : std::uint8_t { UnsupportedFormat, PartialFrame };
    Kind kind = Kind::UnsupportedFormat;
    std::uint8_t channels = 0;     // UnsupportedFormat
    std::uint8_t bits = 0;         // UnsupportedFormat
    std::uint64_t blob_len = 0;    // PartialFrame
    std::uint64_t frame_size = 0;  // PartialFrame

    std::string message() const;
    friend bool operator==(const PcmFormatError&, const PcmFormatError&) = default;
};

// Converts a blob of whole frames to signed 16-bit samples.
std::expected<PcmSamples, PcmFormatError> pcm_to_i16(const PcmFormat& format, ByteView blob);

}  // namespace kelbo::formats
