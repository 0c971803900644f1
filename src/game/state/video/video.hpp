#pragma once
// The classic videos, shown full screen by three outside programs: ffprobe
// measures the file, ffmpeg decodes it to raw 640 x 480 RGBA frames on a
// pipe that a reader thread moves into a bounded channel, and ffplay plays
// its sound without a window. The main thread takes the frame that is due
// on each window frame.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio.hpp"
#include "game/artwork/image_update.hpp"
#include "game/state/video/video_channel.hpp"
#include "game/state/video/video_process.hpp"

namespace kelbo::game {

inline constexpr std::uint32_t kVideoWidth = 640;
inline constexpr std::uint32_t kVideoHeight = 480;
inline constexpr std::size_t kVideoFrameBytes = std::size_t{kVideoWidth} * kVideoHeight * 4;
inline constexpr std::size_t kVideoQueuedFrames = 8;
inline constexpr float kVideoDefaultFps = 12.0f;
inline constexpr std::chrono::milliseconds kVideoProbeTimeout{5000};

using VideoFrame = std::vector<std::uint8_t>;  // kVideoFrameBytes, RGBA rows top to bottom

// One playing video. Dropping it kills and waits for ffmpeg, then ffplay.
struct VideoPlayer {
    ChildProcess decoder;  // its standard output belongs to the reader thread
    ChannelReceiver<VideoFrame> frames;
    std::optional<ChildProcess> sound;
    std::string name;
    float fps = kVideoDefaultFps;  // always above 1
    float elapsed_ms = 0.0f;
    std::uint32_t frames_taken = 0;
    bool ended = false;  // the channel was found empty and closed

    VideoPlayer() = default;
    VideoPlayer(VideoPlayer&&) noexcept = default;
    VideoPlayer& operator=(VideoPlayer&& other) noexcept;
    ~VideoPlayer() { stop(); }
    void stop();
};

// What the prober reported about the video stream.
struct VideoProbe {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float rate = 0.0f;
    friend bool operator==(const VideoProbe&, const VideoProbe&) = default;
};

// "width,height,rate" with the rate as a fraction or a number.
std::optional<VideoProbe> parse_video_probe(std::string_view output);
// The rate when it is finite and above 1, else 12.
float video_fps(float rate);
// ffmpeg's -vf argument: scaled (or fitted between black bars) to
// 640 x 480, then resampled to `fps`.
std::string video_filter(std::uint32_t width, std::uint32_t height, float fps);
// ffplay's volume: 0 when muted, else master x effects / 100.
std::uint8_t video_volume(const audio::AudioSettings& settings);

// The "anim" entry of the game folder whose stem is the name (ASCII case
// ignored) with the extension smk; its path is absolute.
std::optional<std::filesystem::path> video_find(const std::filesystem::path& game_dir,
                                                std::string_view name);
// Probes the file and starts the decoder, the reader thread and, with a
// volume above 0, the sound; none when the probe or the decoder fails.
std::optional<VideoPlayer> video_open(const std::filesystem::path& file, std::uint8_t volume,
                                      std::string_view name);
// The reader thread's body: whole frames from the decoder's output into the
// channel, until the stream ends or the receiver is gone.
void video_reader(OutputPipe decoder_output, ChannelSender<VideoFrame> frames);
// Moves the playback clock on and returns the newest frame that has come
// due, or none; sets `ended` when the channel is empty and closed.
std::optional<VideoFrame> video_advance(VideoPlayer& player, float frame_ms);

// The application's video fields.
struct VideoState {
    std::optional<VideoPlayer> player;   // at most one video plays
    std::string last_name;               // of the last video started
    std::optional<std::uint32_t> image;  // the 640 x 480 interface image
};

// Starts a video by name; true when it plays, and then the caller rebuilds
// the interface. A video already playing is replaced only after the new
// one's programs have started.
bool video_start(VideoState& video, const std::filesystem::path& game_dir,
                 const audio::AudioSettings& settings, std::string_view name);
// Why `video_start` refused the video `name`, for the player: no picture to
// play it in, no such video in the game folder, or one that exists but
// ffprobe and ffmpeg could not read.
std::string video_refusal_text(const VideoState& video, const std::filesystem::path& game_dir,
                               std::string_view name);
// The per-frame step: the due frame becomes the image's new picture; once
// the video has ended and no frame came, the player is dropped. True when
// the interface must be rebuilt.
bool video_step(VideoState& video, std::vector<ImageUpdate>& image_updates, float frame_ms);

}  // namespace kelbo::game
