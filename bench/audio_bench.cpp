// The audio service's per-frame work on the real engine (dummy output
// driver, real libmpg123 streams): it must stay a tiny part of a 16.7 ms
// frame, since opening and decoding happen on the decoder threads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "audio/audio.hpp"
#include "support/pk2_writer.hpp"

namespace {

using namespace kelbo;
namespace fs = std::filesystem;

// A game folder with a few samples and silent MP3 files of about 10 s.
struct BenchFolder {
    fs::path root = fs::temp_directory_path() / ("kelbo-audio-bench-" + std::to_string(::getpid()));

    BenchFolder() {
        fs::create_directories(root / "data");
        fs::create_directories(root / "data2");
        formats::Bytes pcm(2 * 11025, 0);  // one second of 16-bit silence
        write(root / "data/KB3.PK2",
              support::write_pk2({{"buttu61m.raw", pcm}, {"ANNCL61m.raw", pcm}}));
        formats::Bytes mp3;
        for (int i = 0; i < 400; ++i) {
            const std::size_t at = mp3.size();
            mp3.resize(at + 417, 0);
            mp3[at] = 0xFF;
            mp3[at + 1] = 0xFB;
            mp3[at + 2] = 0x90;
        }
        for (const char* name : {"Title.mp3", "m1.mp3", "m2.mp3", "m3.mp3", "m4.mp3", "m5.mp3"})
            write(root / "data2" / name, mp3);
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static void write(const fs::path& p, const formats::Bytes& b) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
};

audio::Audio start(const BenchFolder& folder, std::ostringstream& err) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio::AudioHost host = audio::default_audio_host();
    host.err = &err;
    return audio::audio_start(folder.root, {}, host);
}

constexpr double kFrameNs = 16.7e6;

void frame_share(benchmark::State& state, double ns_per_call) {
    state.counters["share_of_16.7ms_frame"] = ns_per_call / kFrameNs;
}

// A cue onto the effects track; once its 256 sounds are taken the cue is
// dropped, which is the common case of a burst.
void BM_HandlePlayCue(benchmark::State& state) {
    BenchFolder folder;
    std::ostringstream err;
    audio::Audio a = start(folder, err);
    if (!a.active) return state.SkipWithError(err.str().c_str());
    for (auto _ : state)
        a.handle(audio::AudioRequest::play_cue(0));
}
BENCHMARK(BM_HandlePlayCue);

void BM_HandleSetVolumes(benchmark::State& state) {
    BenchFolder folder;
    std::ostringstream err;
    audio::Audio a = start(folder, err);
    if (!a.active) return state.SkipWithError(err.str().c_str());
    std::uint8_t level = 0;
    for (auto _ : state)
        a.handle(audio::AudioRequest::set_volumes({level++, 100, 100, false}));
}
BENCHMARK(BM_HandleSetVolumes);

// A request that starts a real stream at once (the previous one fading
// out): the frame only posts to the mixer and starts the decoder thread.
void BM_HandleStartStream(benchmark::State& state) {
    BenchFolder folder;
    std::ostringstream err;
    audio::Audio a = start(folder, err);
    if (!a.active) return state.SkipWithError(err.str().c_str());
    double total_ns = 0;
    for (auto _ : state) {
        a.active->playlist.playing.reset();  // so the next track starts at once
        a.active->playlist.pending.reset();
        const auto t0 = std::chrono::steady_clock::now();
        a.handle(audio::AudioRequest::next_track());
        const auto t1 = std::chrono::steady_clock::now();
        const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
        total_ns += ns;
        state.SetIterationTime(ns / 1e9);
        // Let the faded-out streams leave the music track's room.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    frame_share(state, total_ns / static_cast<double>(state.iterations()));
    if (!err.str().empty()) state.SkipWithError(err.str().c_str());
}
BENCHMARK(BM_HandleStartStream)->UseManualTime()->Iterations(100);

// The per-frame tick while a stream decodes and plays.
void BM_MusicTick(benchmark::State& state) {
    BenchFolder folder;
    std::ostringstream err;
    audio::Audio a = start(folder, err);
    if (!a.active) return state.SkipWithError(err.str().c_str());
    a.handle(audio::AudioRequest::play_music(1));
    for (auto _ : state)
        a.music_tick();
    if (!a.active->current_stream) state.SkipWithError("the stream ended");
    if (!err.str().empty()) state.SkipWithError(err.str().c_str());
}
BENCHMARK(BM_MusicTick);

}  // namespace
