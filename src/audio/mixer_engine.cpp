#include "audio/mixer_engine.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <mpg123.h>

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "audio/mp3_stream.hpp"

namespace kelbo::audio {

float db_to_amplitude(float db) {
    if (db <= kSilenceDb) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

namespace {

constexpr std::size_t kMaxTracks = 8;          // the main track and its sub-tracks
constexpr std::size_t kBlock = 64;             // frames between gain updates
constexpr std::size_t kStreamRing = 1u << 16;  // frames decoded ahead, about 1.5 s

// A linear move of a volume in decibels over a number of output frames.
struct Ramp {
    float from = 0.0f;
    float to = 0.0f;
    std::uint64_t total = 0;
    std::uint64_t done = 0;

    float db() const {
        if (done >= total) return to;
        return from + (to - from) * static_cast<float>(static_cast<double>(done) /
                                                       static_cast<double>(total));
    }
    bool finished() const { return done >= total; }
    void advance(std::uint64_t frames) { done = std::min(total, done + frames); }
    void start(float target, std::uint64_t frames) {
        from = db();
        to = target;
        total = frames;
        done = 0;
    }
};

struct Voice {
    std::uint32_t track = 0;
    Ramp gain;  // the sound's own volume, with its fades
    // A static sound.
    std::shared_ptr<const Sample> sample;
    double pos = 0.0;
    bool looped = false;
    // A stream.
    std::shared_ptr<StreamShared> stream;
    StereoFrame prev, next;
    double frac = 0.0;
    bool primed = false;
    bool stopping = false;
    bool done = false;
};

struct Command {
    enum class Kind : std::uint8_t { AddVoice, SetVolume } kind = Kind::AddVoice;
    Voice voice;
    std::uint32_t track = 0;
    float db = 0.0f;
    std::uint32_t ramp_ms = 0;
};

// Shared between the program's thread and the output thread.
struct MixerShared {
    std::array<std::atomic<std::uint32_t>, kMaxTracks> live{};  // sounds per track

    std::mutex commands_mutex;  // held only to append or to swap
    std::vector<Command> commands;

    // Output-thread state.
    std::uint32_t out_rate = 44100;
    std::array<Ramp, kMaxTracks> tracks{};
    std::vector<Voice> voices;
    std::vector<Command> taken;
    std::array<std::array<float, kBlock * 2>, kMaxTracks> bus{};

    std::uint64_t ms_to_frames(std::uint64_t ms) const { return ms * out_rate / 1000; }

    void take_commands() {
        {
            std::unique_lock lock(commands_mutex, std::try_to_lock);
            if (!lock.owns_lock()) return;  // the next callback takes them
            taken.swap(commands);
        }
        for (auto& c : taken) {
            if (c.kind == Command::Kind::SetVolume) {
                tracks[c.track].start(c.db, ms_to_frames(c.ramp_ms));
            } else {
                voices.push_back(std::move(c.voice));
            }
        }
        taken.clear();
    }

    StereoFrame static_frame(Voice& v, double step) {
        const auto& f = v.sample->frames;
        if (f.empty()) {
            v.done = true;
            return {};
        }
        const auto i = static_cast<std::size_t>(v.pos);
        const auto t = static_cast<float>(v.pos - static_cast<double>(i));
        const StereoFrame a = f[i];
        const StereoFrame b = i + 1 < f.size() ? f[i + 1] : (v.looped ? f[0] : StereoFrame{});
        v.pos += step;
        if (v.pos >= static_cast<double>(f.size())) {
            if (v.looped)
                v.pos = std::fmod(v.pos, static_cast<double>(f.size()));
            else
                v.done = true;
        }
        return {a.left + (b.left - a.left) * t, a.right + (b.right - a.right) * t};
    }

    StereoFrame stream_frame(Voice& v) {
        StreamShared& s = *v.stream;
        const std::uint32_t rate = s.rate.load(std::memory_order_acquire);
        if (!v.primed) {
            if (rate == 0 || s.available() < 2) {
                if (s.decoded_all.load(std::memory_order_acquire) && s.available() < 2)
                    v.done = true;
                return {};  // still opening or decoding the first frames
            }
            s.pop(v.prev);
            s.pop(v.next);
            v.primed = true;
        }
        const auto t = static_cast<float>(v.frac);
        const StereoFrame out{v.prev.left + (v.next.left - v.prev.left) * t,
                              v.prev.right + (v.next.right - v.prev.right) * t};
        v.frac += static_cast<double>(rate) / static_cast<double>(out_rate);
        while (v.frac >= 1.0) {
            v.frac -= 1.0;
            v.prev = v.next;
            if (!s.pop(v.next)) {
                if (s.decoded_all.load(std::memory_order_acquire) && s.available() == 0) {
                    v.done = true;
                    break;
                }
                v.frac = 0.0;  // the decoder fell behind: hold the last frame
                break;
            }
        }
        return out;
    }

    void check_stream(Voice& v) {
        StreamShared& s = *v.stream;
        if (s.state.load(std::memory_order_acquire) == StreamState::Failed) {
            v.done = true;
            return;
        }
        if (!v.stopping && s.stop_requested.load(std::memory_order_acquire)) {
            v.stopping = true;
            v.gain.start(kSilenceDb, ms_to_frames(s.stop_fade_ms.load(std::memory_order_acquire)));
        }
        if (v.stopping && v.gain.finished()) v.done = true;
    }

    void render_voice(Voice& v, std::size_t n) {
        if (v.stream) check_stream(v);
        if (v.done) return;
        const float a0 = db_to_amplitude(v.gain.db());
        v.gain.advance(n);
        const float a1 = db_to_amplitude(v.gain.db());
        auto& out = bus[v.track];
        const double step = v.sample ? static_cast<double>(v.sample->rate) / out_rate : 0.0;
        for (std::size_t i = 0; i < n && !v.done; ++i) {
            const float g = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
            const StereoFrame f = v.sample ? static_frame(v, step) : stream_frame(v);
            out[2 * i] += f.left * g;
            out[2 * i + 1] += f.right * g;
        }
    }

    void finish_voice(Voice& v) {
        live[v.track].fetch_sub(1, std::memory_order_acq_rel);
        if (v.stream) {
            if (v.stream->state.load(std::memory_order_acquire) != StreamState::Failed)
                v.stream->state.store(StreamState::Stopped, std::memory_order_release);
            v.stream->request_quit();
        }
    }

    void mix(float* out, std::size_t frames) {
        take_commands();
        for (std::size_t at = 0; at < frames; at += kBlock) {
            const std::size_t n = std::min(kBlock, frames - at);
            for (auto& b : bus)
                std::fill(b.begin(), b.begin() + 2 * n, 0.0f);
            for (auto& v : voices)
                render_voice(v, n);
            // Sub-tracks feed the main track, each through its own volume.
            for (std::size_t t = kMaxTracks; t-- > 0;) {
                const float a0 = db_to_amplitude(tracks[t].db());
                tracks[t].advance(n);
                const float a1 = db_to_amplitude(tracks[t].db());
                float* dst = t == 0 ? out + 2 * at : bus[0].data();
                for (std::size_t i = 0; i < n; ++i) {
                    const float g = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
                    if (t == 0) {
                        dst[2 * i] = bus[0][2 * i] * g;
                        dst[2 * i + 1] = bus[0][2 * i + 1] * g;
                    } else {
                        dst[2 * i] += bus[t][2 * i] * g;
                        dst[2 * i + 1] += bus[t][2 * i + 1] * g;
                    }
                }
            }
            std::erase_if(voices, [&](Voice& v) {
                if (v.done) finish_voice(v);
                return v.done;
            });
        }
    }
};

void mix_hook(void* user, Uint8* stream, int len) {
    auto* shared = static_cast<MixerShared*>(user);
    shared->mix(reinterpret_cast<float*>(stream),
                static_cast<std::size_t>(len) / (2 * sizeof(float)));
}

class MixerStream final : public Stream {
  public:
    explicit MixerStream(std::shared_ptr<StreamShared> s) : s_(std::move(s)) {}
    StreamState state() const override { return s_->state.load(std::memory_order_acquire); }
    std::string failure() const override {
        return state() == StreamState::Failed ? s_->failure : std::string();
    }
    void stop(std::uint64_t fade_ms) override {
        s_->stop_fade_ms.store(fade_ms, std::memory_order_release);
        s_->stop_requested.store(true, std::memory_order_release);
    }

  private:
    std::shared_ptr<StreamShared> s_;
};

class MixerEngine final : public AudioEngine {
  public:
    MixerEngine(std::unique_ptr<MixerShared> shared) : shared_(std::move(shared)) {}

    ~MixerEngine() override {
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        for (auto& d : decoders_)
            d.first->request_quit();
        for (auto& d : decoders_)
            d.second.join();
    }

    std::expected<TrackId, std::string> add_sub_track(std::uint32_t room) override {
        if (track_count_ >= kMaxTracks)
            return std::unexpected(
                std::string("no room for another track (the engine has 7 sub-tracks)"));
        rooms_[track_count_] = room;
        return TrackId{static_cast<std::uint32_t>(track_count_++)};
    }

    void set_volume(TrackId track, float db, std::uint32_t ramp_ms) override {
        if (track.value >= track_count_) return;
        Command c;
        c.kind = Command::Kind::SetVolume;
        c.track = track.value;
        c.db = db;
        c.ramp_ms = ramp_ms;
        post(std::move(c));
    }

    bool play_static(TrackId track, std::shared_ptr<const Sample> sample,
                     StaticSound sound) override {
        if (!sample || !take_room(track)) return false;
        Command c;
        c.voice.track = track.value;
        c.voice.gain = Ramp{sound.volume_db, sound.volume_db, 0, 0};
        c.voice.sample = std::move(sample);
        c.voice.looped = sound.looped;
        post(std::move(c));
        return true;
    }

    std::expected<std::unique_ptr<Stream>, std::string> play_stream(
        TrackId track, const std::filesystem::path& file, StreamSound sound) override {
        reap_decoders();
        if (!take_room(track))
            return std::unexpected(std::string("the music track has no room for another sound"));
        auto s = std::make_shared<StreamShared>(kStreamRing);
        try {
            decoders_.emplace_back(
                s, std::thread([s, file, looped = sound.looped] { decode_mp3(s, file, looped); }));
        } catch (const std::system_error& e) {
            shared_->live[track.value].fetch_sub(1, std::memory_order_acq_rel);
            return std::unexpected(std::string("cannot start the decoder thread: ") + e.what());
        }
        Command c;
        c.voice.track = track.value;
        const float start_db = sound.fade_in_ms > 0 ? kSilenceDb : 0.0f;
        c.voice.gain = Ramp{start_db, 0.0f, shared_->ms_to_frames(sound.fade_in_ms), 0};
        c.voice.stream = s;
        post(std::move(c));
        return std::make_unique<MixerStream>(std::move(s));
    }

  private:
    bool take_room(TrackId track) {
        if (track.value >= track_count_) return false;
        auto& live = shared_->live[track.value];
        if (live.load(std::memory_order_acquire) >= rooms_[track.value]) return false;
        live.fetch_add(1, std::memory_order_acq_rel);
        return true;
    }

    void post(Command c) {
        std::lock_guard lock(shared_->commands_mutex);
        shared_->commands.push_back(std::move(c));
    }

    void reap_decoders() {
        std::erase_if(decoders_, [](auto& d) {
            if (!d.first->decoder_exited.load(std::memory_order_acquire)) return false;
            d.second.join();
            return true;
        });
    }

    std::unique_ptr<MixerShared> shared_;
    std::array<std::uint32_t, kMaxTracks> rooms_{~0u};  // the main track holds any number
    std::size_t track_count_ = 1;
    std::vector<std::pair<std::shared_ptr<StreamShared>, std::thread>> decoders_;
};

}  // namespace

std::expected<std::unique_ptr<AudioEngine>, std::string> start_mixer_engine() {
    mpg123_init();  // a no-op in current versions; required by older ones
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::unexpected(std::string(SDL_GetError()));
    if (Mix_OpenAudioDevice(MIX_DEFAULT_FREQUENCY, AUDIO_F32SYS, 2, 1024, nullptr, 0) != 0) {
        std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::unexpected(why);
    }
    auto shared = std::make_unique<MixerShared>();
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    shared->out_rate = rate > 0 ? static_cast<std::uint32_t>(rate) : 44100;
    shared->voices.reserve(512);
    shared->taken.reserve(512);
    MixerShared* raw = shared.get();
    auto engine = std::make_unique<MixerEngine>(std::move(shared));
    Mix_HookMusic(mix_hook, raw);
    return engine;
}

}  // namespace kelbo::audio
