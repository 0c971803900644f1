/*
 * Finds a video by name, plays it through ffprobe, ffmpeg and ffplay, and hands the frames that
 * come due to the interface image. Starting one chains the file search, the probe, the frame rate
 * and filter derived from it, and the decoder, whose pipe a detached thread reads. From then on
 * that thread and the main thread share just the bounded channel: the reader blocks while it is
 * full, and the per-frame step polls it without waiting. Frames carry no timestamps, so pacing
 * rests on counting them against the elapsed time.
 */
#include "game/state/video/video.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>

#include "formats/text/ascii.hpp"

namespace kelbo::game {

namespace {

// Digits only, with an optional leading plus sign.
std::optional<std::uint32_t> parse_u32(std::string_view s) {
    // from_chars takes no leading plus, so one is removed here; a second sign is then refused.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up: "640x" stops at the x and gives none, as does a number above
    // 4294967295.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// A decimal number (sign, digits, point, exponent) or inf / infinity / nan.
std::optional<float> parse_f32(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '+' || s.front() == '-')) return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    // from_chars also reads NaN payloads such as "nan(1)"; they are refused.
    if (s.find('(') != std::string_view::npos) return std::nullopt;
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (end != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Beyond the float range: too large reads as infinity, too small as
        // zero (or the nearest subnormal).
        double d = 0.0;
        // The second read as a double tells the two cases apart: "1e39" becomes infinity and
        // "1e-50" becomes zero. A number that even a double cannot hold, such as "1e400", gives
        // none.
        const auto wide = std::from_chars(s.data(), s.data() + s.size(), d);
        if (wide.ec != std::errc()) return std::nullopt;
        if (std::fabs(d) > std::numeric_limits<float>::max()) return d < 0 ? -INFINITY : INFINITY;
        return static_cast<float>(d);
    }
    if (ec != std::errc()) return std::nullopt;
    return v;
}

// The shortest decimal that reads back as the same float, never in
// exponent form.
std::string float_text(float v) {
    // 64 characters hold the largest float, which has 39 digits before the point. A tiny value
    // with a longer fraction fails here and falls back to fmt's own form.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed);
    if (ec != std::errc()) return fmt::format("{}", v);
    return std::string(buf, end);
}

// Saturating float to u32, as a plain cast of a float would clamp.
std::uint32_t saturate_u32(float v) {
    // Written as a negated comparison so that NaN gives 0 too, along with zero and negative
    // values.
    if (!(v > 0.0f)) return 0;
    // The bound is 2^32, which a float holds exactly; casting that or anything larger to 32 bits
    // would be undefined.
    if (v >= 4294967296.0f) return 4294967295u;
    return static_cast<std::uint32_t>(v);
}

}  // namespace

// The old video's programs are ended before its members are overwritten. The moved-from player can
// still be destroyed, since its process handles no longer own anything to kill.
VideoPlayer& VideoPlayer::operator=(VideoPlayer&& other) noexcept {
    if (this != &other) {
        stop();
        decoder = std::move(other.decoder);
        // Replacing the receiver hangs up the old channel. That wakes a reader thread still
        // blocked on a full queue, which the death of ffmpeg alone would not release.
        frames = std::move(other.frames);
        sound = std::move(other.sound);
        name = std::move(other.name);
        fps = other.fps;
        elapsed_ms = other.elapsed_ms;
        frames_taken = other.frames_taken;
        ended = other.ended;
    }
    return *this;
}

// May run more than once, as on assignment and again on destruction: a process already waited for
// has its pid cleared, and a second call returns at once.
void VideoPlayer::stop() {
    // ffmpeg first, so the sound never outlives the picture.
    decoder.kill_and_wait();
    if (sound) sound->kill_and_wait();
}

// Splits at commas and uses the first three pieces, so extra ones are ignored.
// "640,480,30000/1001" gives 640, 480 and about 29.97.
std::optional<VideoProbe> parse_video_probe(std::string_view output) {
    const std::string_view text = formats::trim_ascii_space(output);
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    while (true) {
        const auto comma = text.find(',', from);
        pieces.push_back(text.substr(from, comma == std::string_view::npos ? comma : comma - from));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (pieces.size() < 3) return std::nullopt;
    const auto width = parse_u32(pieces[0]);
    const auto height = parse_u32(pieces[1]);
    if (!width || !height) return std::nullopt;
    const std::string_view rate_text = pieces[2];
    float rate = 0.0f;
    if (const auto slash = rate_text.find('/'); slash != std::string_view::npos) {
        const auto num = parse_f32(rate_text.substr(0, slash));
        const auto den = parse_f32(rate_text.substr(slash + 1));
        if (!num || !den) return std::nullopt;
        // A denominator below 1, or NaN, counts as 1, so "0/0" gives a rate of 0 instead of a
        // division by zero; video_fps then turns that 0 into the default.
        rate = *num / std::fmax(*den, 1.0f);
    } else {
        const auto r = parse_f32(rate_text);
        if (!r) return std::nullopt;
        rate = *r;
    }
    return VideoProbe{*width, *height, rate};
}

// The fallback also covers NaN and infinity. Keeping the rate above 1 means that the clock in
// video_advance moves on and that the filter gets a usable number.
float video_fps(float rate) {
    return std::isfinite(rate) && rate > 1.0f ? rate : kVideoDefaultFps;
}

// Both forms of the filter yield exactly 640 x 480, whatever the source size. video_reader depends
// on this, because it cuts the raw stream into pieces of kVideoFrameBytes with no marks between
// frames.
std::string video_filter(std::uint32_t width, std::uint32_t height, float fps) {
    // A side under 16 is not believed and the size is taken as 640 x 480. This also keeps a zero
    // height out of the division below.
    if (width < 16 || height < 16) {
        width = kVideoWidth;
        height = kVideoHeight;
    }
    // A picture more than twice as wide as high is stretched to the full screen: 640 x 240 has
    // aspect 2.67 and gets its height doubled. A 320 x 200 one has 1.6, so it is scaled to 640 x
    // 400 with bars of 40 rows above and below.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const std::string scale =
        aspect > 2.0f
            ? fmt::format("scale={}:{}", kVideoWidth, kVideoHeight)
            : fmt::format(
                  "scale={}:{}:force_original_aspect_ratio=decrease,pad={}:{}:(ow-iw)/2:(oh-ih)/2",
                  kVideoWidth, kVideoHeight, kVideoWidth, kVideoHeight);
    return scale + ",fps=" + float_text(fps);
}

std::uint8_t video_volume(const audio::AudioSettings& settings) {
    if (settings.mute) return 0;
    // Levels above 100 act as 100, so the volume stays within ffplay's range.
    const std::uint32_t master = std::min<std::uint32_t>(settings.master, 100);
    // With both levels capped at 100 the result is at most 100 and fits the byte. Levels 80 and 50
    // give 40; the division rounds down.
    const std::uint32_t sfx = std::min<std::uint32_t>(settings.sfx, 100);
    return static_cast<std::uint8_t>(master * sfx / 100);
}

std::optional<std::filesystem::path> video_find(const std::filesystem::path& game_dir,
                                                std::string_view name) {
    std::error_code ec;
    // Absolute, so the path handed to the programs never begins with "-".
    const auto folder = std::filesystem::absolute(game_dir / "anim", ec);
    if (ec) return std::nullopt;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    const std::string wanted = formats::ascii_lower(name);
    // The folder is scanned instead of opening a built path, because the case of the file name on
    // disk is unknown. If two names differ just in case, the first one the directory yields wins.
    // A read error ends the search with none.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const auto& path = it->path();
        const auto stem = path.stem().string();
        const auto ext = path.extension().string();  // with its dot
        if (stem.empty() || ext.size() < 2) continue;
        if (formats::ascii_lower(stem) == wanted && formats::ascii_lower(ext) == ".smk")
            return path;
    }
    return std::nullopt;
}

// Runs on its own thread and owns both the pipe and the sending end, so it needs nothing from the
// player. When the channel is full, send blocks, the pipe fills and ffmpeg pauses in turn, which
// bounds the decoded frames in memory. On return the sender is destroyed, and the receiver sees
// the channel closed once the queue is empty.
void video_reader(OutputPipe decoder_output, ChannelSender<VideoFrame> frames) {
    while (true) {
        VideoFrame frame(kVideoFrameBytes, 0);
        if (!decoder_output.read_exact(frame)) break;  // a partial last frame is dropped
        if (!frames.send(std::move(frame))) break;
    }
    decoder_output.close();
}

std::optional<VideoPlayer> video_open(const std::filesystem::path& file, std::uint8_t volume,
                                      std::string_view name) {
    const std::string path = file.string();
    // Blocks the calling thread until ffprobe ends or its timeout of 5 seconds passes.
    const auto probe_output =
        run_captured("ffprobe",
                     {"-v", "error", "-select_streams", "v:0", "-show_entries",
                      "stream=width,height,r_frame_rate", "-of", "csv=p=0", path},
                     kVideoProbeTimeout);
    if (!probe_output) return std::nullopt;
    const auto probe = parse_video_probe(*probe_output);
    if (!probe) return std::nullopt;
    const float fps = video_fps(probe->rate);

    auto decoder = start_program("ffmpeg",
                                 {"-loglevel", "error", "-i", path, "-an", "-vf",
                                  video_filter(probe->width, probe->height, fps), "-f", "rawvideo",
                                  "-pix_fmt", "rgba", "pipe:1"},
                                 true);
    if (!decoder) return std::nullopt;

    auto [sender, receiver] = bounded_channel<VideoFrame>(kVideoQueuedFrames);
    try {
        // Nobody joins this thread. It ends by itself when the decoder's output ends or the
        // player's receiver is dropped.
        std::thread(video_reader, std::move(decoder->output), std::move(sender)).detach();
    } catch (const std::system_error&) {
        // No reader thread: no video, and the decoder must not linger.
        return std::nullopt;
    }

    VideoPlayer player;
    player.decoder = std::move(decoder->process);
    player.frames = std::move(receiver);
    // Sound is optional: if ffplay cannot be started, the video plays silently.
    if (volume != 0) {
        if (auto sound = start_program("ffplay",
                                       {"-nodisp", "-autoexit", "-loglevel", "quiet", "-vn",
                                        "-volume", std::to_string(volume), path},
                                       false))
            player.sound = std::move(sound->process);
    }
    player.name = std::string(name);
    player.fps = fps;
    return player;
}

std::optional<VideoFrame> video_advance(VideoPlayer& player, float frame_ms) {
    player.elapsed_ms += frame_ms;
    // At 12 fps, 250 ms gives 3, so frames 0 to 3, four in all, should have been taken. At 0 ms it
    // gives 0, so the first frame is due at once.
    const std::uint64_t due = saturate_u32(player.elapsed_ms * player.fps / 1000.0f);
    if (player.frames_taken >= due + 1) return std::nullopt;
    std::optional<VideoFrame> newest;
    while (player.frames_taken < due + 1) {
        VideoFrame frame;
        const ChannelPoll got = player.frames.try_receive(frame);
        if (got == ChannelPoll::Closed) player.ended = true;
        // An empty queue leaves frames_taken unchanged, so a decoder that lags is caught up with
        // on later calls by skipping the overdue frames.
        if (got != ChannelPoll::Item) break;
        ++player.frames_taken;
        newest = std::move(frame);  // an older due frame is dropped unseen
    }
    return newest;
}

bool video_start(VideoState& video, const std::filesystem::path& game_dir,
                 const audio::AudioSettings& settings, std::string_view name) {
    if (!video.image) return false;
    const auto file = video_find(game_dir, name);
    if (!file) return false;
    auto player = video_open(*file, video_volume(settings), name);
    if (!player) return false;
    // Reached only after a successful open, so a refused video leaves both the last name and the
    // running player untouched.
    video.last_name = std::string(name);
    // The previous video's programs are killed only now, after the new
    // ones started.
    video.player = std::move(*player);
    return true;
}

std::string video_refusal_text(const VideoState& video, const std::filesystem::path& game_dir,
                               std::string_view name) {
    // Repeats the checks of video_start in the same order but does not probe again; the last text
    // is what remains once an image and a file are found.
    if (!video.image)
        return fmt::format(
            "the video {} has nothing to play in: the interface image for videos "
            "is missing",
            name);
    if (!video_find(game_dir, name))
        return fmt::format("no video {} in the game folder's anim folder", name);
    return fmt::format(
        "the video {} cannot be decoded: ffprobe and ffmpeg must be installed and "
        "able to read it",
        name);
}

bool video_step(VideoState& video, std::vector<ImageUpdate>& image_updates, float frame_ms) {
    if (!video.player) return false;
    auto frame = video_advance(*video.player, frame_ms);
    if (frame) {
        if (video.image) image_updates.push_back({*video.image, std::move(*frame)});
        // If the channel closed during this same call, the last frame is still shown and the
        // player is dropped on the next step.
        return false;
    }
    if (!video.player->ended) return false;
    video.player.reset();
    return true;
}

}  // namespace kelbo::game
