/*
 * Connects the mixer to the sound device and gives each stream a decoder thread.
 * start_mixer_engine opens the device and hooks the mixer into its callback, which then pulls
 * frames through mix_hook. play_stream creates a shared state used by three sides: the mixer's
 * voice, the decoder thread and the handle returned to the program. Threads are joined when a
 * later stream starts after they have finished, or at the latest in the destructor.
 */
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

#include "audio/mixer.hpp"
#include "audio/mp3_stream.hpp"

namespace kelbo::audio {

namespace {

constexpr std::size_t kStreamRing = 1u << 16;  // frames decoded ahead, about 1.5 s

void mix_hook(void* user, Uint8* stream, int len) {
    // len is in bytes and a stereo float frame takes 8, so 8192 bytes are 1024 frames.
    static_cast<Mixer*>(user)->mix(reinterpret_cast<float*>(stream),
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
        // The fade length is stored before the flag, so a mixer that sees the request also sees
        // its length.
        s_->stop_fade_ms.store(fade_ms, std::memory_order_release);
        s_->stop_requested.store(true, std::memory_order_release);
    }

  private:
    std::shared_ptr<StreamShared> s_;
};

class MixerEngine final : public AudioEngine {
  public:
    explicit MixerEngine(std::unique_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}

    ~MixerEngine() override {
        // The hook is removed and the device closed first, so the callback cannot run on a mixer
        // that is being destroyed.
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // All decoders are asked to quit before the first join, so they wind down together. A
        // thread left unjoined would terminate the program when destroyed.
        for (auto& d : decoders_)
            d.first->request_quit();
        for (auto& d : decoders_)
            d.second.join();
    }

    std::expected<TrackId, std::string> add_sub_track(std::uint32_t room) override {
        return mixer_->add_sub_track(room);
    }

    void set_volume(TrackId track, float db, std::uint32_t ramp_ms) override {
        mixer_->set_volume(track, db, ramp_ms);
    }

    bool play_static(TrackId track, std::shared_ptr<const Sample> sample,
                     StaticSound sound) override {
        return mixer_->play_static(track, std::move(sample), sound);
    }

    std::expected<std::unique_ptr<Stream>, std::string> play_stream(
        TrackId track, const std::filesystem::path& file, StreamSound sound) override {
        // Finished threads are collected here, which keeps the list from growing with every track
        // played.
        reap_decoders();
        auto s = std::make_shared<StreamShared>(kStreamRing);
        if (!mixer_->play_stream(track, s, sound.fade_in_ms))
            return std::unexpected(std::string("the music track has no room for another sound"));
        try {
            decoders_.emplace_back(
                s, std::thread([s, file, looped = sound.looped] { decode_mp3(s, file, looped); }));
        } catch (const std::system_error& e) {
            // The voice finds no frames and the failure ends it.
            s->fail(std::string("cannot start the decoder thread: ") + e.what());
            s->decoder_exited.store(true, std::memory_order_release);
        }
        return std::make_unique<MixerStream>(std::move(s));
    }

  private:
    void reap_decoders() {
        std::erase_if(decoders_, [](auto& d) {
            // Only threads that have announced their exit are joined, so the caller does not wait
            // for one that is still decoding.
            if (!d.first->decoder_exited.load(std::memory_order_acquire)) return false;
            d.second.join();
            return true;
        });
    }

    std::unique_ptr<Mixer> mixer_;
    std::vector<std::pair<std::shared_ptr<StreamShared>, std::thread>> decoders_;
};

}  // namespace

std::expected<std::unique_ptr<AudioEngine>, std::string> start_mixer_engine() {
    mpg123_init();  // a no-op in current versions; required by older ones
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::unexpected(std::string(SDL_GetError()));
    // The final 0 allows no change of format; SDL converts if the device differs, and mix_hook can
    // rely on stereo floats.
    if (Mix_OpenAudioDevice(MIX_DEFAULT_FREQUENCY, AUDIO_F32SYS, 2, 1024, nullptr, 0) != 0) {
        // The text is copied before the shutdown call, which could replace SDL's stored error.
        std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::unexpected(why);
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    auto mixer = std::make_unique<Mixer>(rate > 0 ? static_cast<std::uint32_t>(rate) : 44100);
    // The plain pointer stays valid after the move, because only ownership passes to the engine
    // and the mixer itself stays in place.
    Mixer* raw = mixer.get();
    auto engine = std::make_unique<MixerEngine>(std::move(mixer));
    Mix_HookMusic(mix_hook, raw);
    return engine;
}

}  // namespace kelbo::audio
