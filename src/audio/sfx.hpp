#pragma once
// Sound effects: the classic samples read from the sound archives into a
// bank in memory at start-up, and the fixed table of cues that play them.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include "audio/audio_error.hpp"
#include "audio/engine.hpp"
#include "formats/bytes.hpp"
#include "formats/archives/pk2.hpp"

namespace kelbo::audio {

// The sound archives in search order, relative to the game folder; only
// the last must exist.
inline constexpr std::array<std::string_view, 4> kSoundArchives = {
    "data/KB3_11AX.PK2", "data/KB3_09BV.PK2", "data/KB3_06.PK2", "data/KB3.PK2"};
inline constexpr std::string_view kRequiredSoundArchive = "data/KB3.PK2";

inline constexpr std::size_t kSampleCount = 125;
inline constexpr std::size_t kCueCount = 57;

struct SoundSample {
    std::string_view name;
    std::uint32_t rate = 11025;
    std::uint8_t channels = 1;
    std::uint8_t bits = 16;
};

struct SoundCue {
    std::uint8_t sample = 0;    // a SoundSample index
    std::uint8_t volume = 100;  // percent
    bool looped = false;
};

// One slot per SoundSample index; empty when the sample was found nowhere.
using SampleBank = std::array<std::shared_ptr<const Sample>, kSampleCount>;

// The sample row of an index; none for 0, 114 and every index above 124.
std::optional<SoundSample> sound_sample(std::uint8_t index);
// The cue row of an id; ids from 56 up all give row 56.
SoundCue sound_cue(std::uint8_t cue);

// The bytes of each archive that was read, in search order.
std::expected<std::vector<formats::Bytes>, std::error_code> read_sound_archives(
    const std::filesystem::path& game_dir);
// The bank from the parsed archives in search order (the first holding a
// name wins).
std::expected<SampleBank, AudioError> decode_samples(std::span<const formats::Pk2> archives);
// 16-bit samples to stereo frames: one channel is doubled, beyond two the
// channels are ignored, an incomplete last group is dropped.
Sample sample_frames(std::span<const std::int16_t> samples, std::uint8_t channels,
                     std::uint32_t rate);
// Reads the archives' directories and each sample from its archive (not
// the archives whole), and decodes; only the bank is kept.
std::expected<SampleBank, AudioError> load_samples(const std::filesystem::path& game_dir);

}  // namespace kelbo::audio
