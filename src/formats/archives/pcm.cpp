/*
 * Turns headerless sample bytes into signed 16-bit samples, taking the layout from the caller's
 * format. The layout is checked first, then the blob's length, so conversion runs on whole frames
 * alone; a refusal carries the numbers its message prints.
 */
#include "formats/archives/pcm.hpp"

#include <fmt/format.h>

namespace kelbo::formats {

std::string PcmFormatError::message() const {
    switch (kind) {
        case Kind::UnsupportedFormat:
            return fmt::format("unsupported sample format: {} channels, {} bits", channels, bits);
        case Kind::PartialFrame:
            return fmt::format("blob of {} bytes is not a whole number of {}-byte frames", blob_len,
                               frame_size);
    }
    return "unsupported sample format";
}

std::expected<PcmSamples, PcmFormatError> pcm_to_i16(const PcmFormat& format, ByteView blob) {
    if (format.channels == 0 || (format.bits != 8 && format.bits != 16)) {
        PcmFormatError e;
        e.kind = PcmFormatError::Kind::UnsupportedFormat;
        e.channels = format.channels;
        e.bits = format.bits;
        return std::unexpected(e);
    }
    // Not zero after the check above, so the remainder below is defined. Two channels of 16 bits
    // make 4-byte frames: 10 bytes are refused, while an empty blob passes and gives no samples.
    const std::size_t frame_size = std::size_t{format.bits / 8u} * format.channels;
    if (blob.size() % frame_size != 0) {
        PcmFormatError e;
        e.kind = PcmFormatError::Kind::PartialFrame;
        e.blob_len = blob.size();
        e.frame_size = frame_size;
        return std::unexpected(e);
    }

    PcmSamples out;
    out.rate = format.rate;
    out.channels = format.channels;
    if (format.bits == 8) {
        // For example 0x00 becomes -32768, 0x80 becomes 0 and 0xFF becomes 32512.
        out.samples.reserve(blob.size());
        // Unsigned 8-bit centred on 0x80: (x - 128) * 256.
        for (std::uint8_t x : blob)
            out.samples.push_back(static_cast<std::int16_t>((x << 8) ^ 0x8000));
    } else {
        out.samples.reserve(blob.size() / 2);
        // Whole 16-bit frames make the size even, so the load always has both bytes.
        for (std::size_t i = 0; i < blob.size(); i += 2)
            out.samples.push_back(*load_i16(blob, i));
    }
    return out;
}

}  // namespace kelbo::formats
