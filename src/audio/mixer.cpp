/*
 * Mixes static sounds and streams into interleaved stereo, block by block. The program's thread
 * reserves room on a track and posts a command; mix takes the commands over on the output thread
 * and turns them into voices and volume ramps. Each voice adds its frames to its track's bus, the
 * sub-track buses are added to the main bus, and that one is scaled into the output. Finished
 * voices are removed after each block and give their room back. Voices and ramps belong to the
 * output thread alone, so other threads reach them only through commands.
 */
#include "audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace kelbo::audio {

float db_to_amplitude(float db) {
    if (db <= kSilenceDb) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

float Ramp::db() const {
    if (done >= total) return to;
    // Linear in decibels: from 0 to -60 dB over 441 frames, 147 frames done gives -20 dB. The
    // division is in double because a float cannot hold large frame counts exactly.
    return from +
           (to - from) * static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
}

void Ramp::advance(std::uint64_t frames) {
    done = std::min(total, done + frames);
}

void Ramp::start(float target, std::uint64_t frames) {
    // The present level must be read before the other fields change, so that a ramp started in the
    // middle of another continues without a jump. With 0 frames the ramp is finished at once and
    // db() gives the target.
    from = db();
    to = target;
    total = frames;
    done = 0;
}

namespace {

// The amplitude of each of the next n frames; exact per frame while the
// ramp moves, one value once it has arrived.
void ramp_gains(Ramp& ramp, float* gains, std::size_t n) {
    std::size_t i = 0;
    for (; i < n && !ramp.finished(); ++i) {
        gains[i] = db_to_amplitude(ramp.db());
        ramp.advance(1);
    }
    if (i < n) std::fill(gains + i, gains + n, db_to_amplitude(ramp.db()));
}

}  // namespace

Mixer::Mixer(std::uint32_t out_rate) : out_rate_(out_rate > 0 ? out_rate : 44100) {
    rooms_[0] = ~0u;  // the main track holds any number
    // Room for every sound the tracks allow, so the output thread does not
    // allocate while it mixes.
    voices_.reserve(512);
    taken_.reserve(512);
}

std::expected<TrackId, std::string> Mixer::add_sub_track(std::uint32_t room) {
    if (track_count_ >= kMixerTracks)
        return std::unexpected(std::string("no room for another track (7 sub-tracks at most)"));
    rooms_[track_count_] = room;
    return TrackId{static_cast<std::uint32_t>(track_count_++)};
}

void Mixer::set_volume(TrackId track, float db, std::uint32_t ramp_ms) {
    if (track.value >= track_count_) return;
    Command c;
    c.kind = Command::Kind::SetVolume;
    c.track = track.value;
    c.db = db;
    c.ramp_ms = ramp_ms;
    post(std::move(c));
}

bool Mixer::play_static(TrackId track, std::shared_ptr<const Sample> sample, StaticSound sound) {
    if (!sample || !take_room(track)) return false;
    Command c;
    c.voice.track = track.value;
    c.voice.gain = Ramp{sound.volume_db, sound.volume_db, 0, 0};
    c.voice.sample = std::move(sample);
    c.voice.looped = sound.looped;
    post(std::move(c));
    return true;
}

bool Mixer::play_stream(TrackId track, std::shared_ptr<StreamShared> stream,
                        std::uint64_t fade_in_ms) {
    if (!stream || !take_room(track)) return false;
    Command c;
    c.voice.track = track.value;
    // A fade-in starts at -60 dB, which is amplitude 0; without one the ramp has no length and the
    // stream is at 0 dB from its first frame.
    const float start_db = fade_in_ms > 0 ? kSilenceDb : 0.0f;
    c.voice.gain = Ramp{start_db, 0.0f, ms_to_frames(fade_in_ms), 0};
    c.voice.stream = std::move(stream);
    post(std::move(c));
    return true;
}

// Counts the sound from the moment it is posted, not from when it is first mixed, so quick calls
// in a row cannot exceed the room. The check and the increment may be separate steps because only
// the program's thread adds; the output thread only subtracts.
bool Mixer::take_room(TrackId track) {
    if (track.value >= track_count_) return false;
    auto& live = live_[track.value];
    if (live.load(std::memory_order_acquire) >= rooms_[track.value]) return false;
    live.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void Mixer::post(Command c) {
    std::lock_guard lock(commands_mutex_);
    commands_.push_back(std::move(c));
}

void Mixer::take_commands() {
    {
        // The output thread must not block, so a busy lock leaves the commands queued. Swapping
        // with the empty taken_ keeps the lock short, and the commands are applied after it is
        // released.
        std::unique_lock lock(commands_mutex_, std::try_to_lock);
        if (!lock.owns_lock()) return;  // the next call takes them
        taken_.swap(commands_);
    }
    for (auto& c : taken_) {
        if (c.kind == Command::Kind::SetVolume)
            tracks_[c.track].start(c.db, ms_to_frames(c.ramp_ms));
        else
            voices_.push_back(std::move(c.voice));
    }
    taken_.clear();
}

StereoFrame Mixer::static_frame(Voice& v, double step) {
    const auto& f = v.sample->frames;
    if (f.empty()) {
        v.done = true;
        return {};
    }
    // pos is below the frame count here, because the end of the last call wrapped it or set done.
    // At pos 2.5 the result lies halfway between frames 2 and 3.
    const auto i = static_cast<std::size_t>(v.pos);
    const auto t = static_cast<float>(v.pos - static_cast<double>(i));
    const StereoFrame a = f[i];
    // After the last frame a looped sound blends into its first one and a single sound blends into
    // silence.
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

StereoFrame Mixer::stream_frame(Voice& v) {
    StreamShared& s = *v.stream;
    const std::uint32_t rate = s.rate.load(std::memory_order_acquire);
    if (!v.primed) {
        // Blending needs two frames, so the voice gives silence until both are there, or ends if
        // decoding finished with fewer than two.
        if (rate == 0 || s.available() < 2) {
            if (s.decoded_all.load(std::memory_order_acquire) && s.available() < 2) v.done = true;
            return {};  // still opening or decoding the first frames
        }
        s.pop(v.prev);
        s.pop(v.next);
        v.primed = true;
    }
    const auto t = static_cast<float>(v.frac);
    const StereoFrame out{v.prev.left + (v.next.left - v.prev.left) * t,
                          v.prev.right + (v.next.right - v.prev.right) * t};
    // A 48000 Hz stream on a 44100 Hz device moves on by about 1.088 frames per output frame, so
    // the loop below sometimes takes two frames in one call.
    v.frac += static_cast<double>(rate) / static_cast<double>(out_rate_);
    while (v.frac >= 1.0) {
        v.frac -= 1.0;
        v.prev = v.next;
        if (!s.pop(v.next)) {
            // An empty ring ends the voice only once decoding is complete; otherwise the decoder
            // is merely late.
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

void Mixer::check_stream(Voice& v) {
    StreamShared& s = *v.stream;
    if (s.state.load(std::memory_order_acquire) == StreamState::Failed) {
        v.done = true;
        return;
    }
    // stopping lets the fade start only once. Starting it anew for each block would begin again
    // from the present level every time and never finish.
    if (!v.stopping && s.stop_requested.load(std::memory_order_acquire)) {
        v.stopping = true;
        v.gain.start(kSilenceDb, ms_to_frames(s.stop_fade_ms.load(std::memory_order_acquire)));
    }
    // Ends a stop with no fade before another frame is heard.
    if (v.stopping && v.gain.finished()) v.done = true;
}

void Mixer::render_voice(Voice& v, std::size_t n) {
    if (v.stream) check_stream(v);
    if (v.done) return;
    std::array<float, kBlock> gains;
    ramp_gains(v.gain, gains.data(), n);
    auto& out = bus_[v.track];
    const double step = v.sample ? static_cast<double>(v.sample->rate) / out_rate_ : 0.0;
    for (std::size_t i = 0; i < n && !v.done; ++i) {
        const StereoFrame f = v.sample ? static_frame(v, step) : stream_frame(v);
        out[2 * i] += f.left * gains[i];
        out[2 * i + 1] += f.right * gains[i];
    }
    // A fade may finish inside a block; the gains after that point are already 0, so the rest of
    // the block adds nothing.
    if (v.stopping && v.gain.finished()) v.done = true;  // faded out
}

void Mixer::finish_voice(Voice& v) {
    live_[v.track].fetch_sub(1, std::memory_order_acq_rel);
    if (!v.stream) return;
    // Failed is kept so that the program can still read the reason; any other state becomes
    // Stopped.
    if (v.stream->state.load(std::memory_order_acquire) != StreamState::Failed)
        v.stream->state.store(StreamState::Stopped, std::memory_order_release);
    v.stream->request_quit();
}

void Mixer::mix(float* out, std::size_t frames) {
    take_commands();
    for (std::size_t at = 0; at < frames; at += kBlock) {
        // The last block may be shorter: 100 frames are mixed as 64 and then 36.
        const std::size_t n = std::min(kBlock, frames - at);
        for (auto& b : bus_)
            std::fill(b.begin(), b.begin() + 2 * n, 0.0f);
        for (auto& v : voices_)
            render_voice(v, n);
        // Sub-tracks feed the main track, each through its own volume; the
        // main track's volume then gives the output.
        for (std::size_t t = kMixerTracks; t-- > 0;) {
            std::array<float, kBlock> gains;
            // Ramps advance on tracks without sounds too, so a volume change takes its set time
            // whether or not anything plays.
            ramp_gains(tracks_[t], gains.data(), n);
            float* dst = t == 0 ? out + 2 * at : bus_[0].data();
            const float* src = bus_[t].data();
            for (std::size_t i = 0; i < n; ++i) {
                if (t == 0) {
                    dst[2 * i] = src[2 * i] * gains[i];
                    dst[2 * i + 1] = src[2 * i + 1] * gains[i];
                } else {
                    dst[2 * i] += src[2 * i] * gains[i];
                    dst[2 * i + 1] += src[2 * i + 1] * gains[i];
                }
            }
        }
        std::erase_if(voices_, [&](Voice& v) {
            if (v.done) finish_voice(v);
            return v.done;
        });
    }
}

}  // namespace kelbo::audio
