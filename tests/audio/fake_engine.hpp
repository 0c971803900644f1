/*
 * Calls on this engine end up as entries in a shared log instead of as sound. A test builds the
 * log and passes it to the start function, and the engine made from it appends to that same
 * object, so the test can read each entry as soon as the call returns. A stream's state object is
 * shared by its log entry and the handle given to the caller, so what a test writes through the
 * log is what the caller reads from the handle.
 */
#pragma once
// An audio engine that only records what it was asked to do; tests set the
// state of its streams by hand.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/engine.hpp"

namespace kelbo::audio::testing {

struct FakeStreamState {
    StreamState state = StreamState::Playing;
    std::string failure;
    std::optional<std::uint64_t> stopped_with;  // the fade of the stop
};

struct FakeVolume {
    TrackId track;
    float db = 0.0f;
    std::uint32_t ramp_ms = 0;
};

struct FakeStatic {
    TrackId track;
    std::shared_ptr<const Sample> sample;
    StaticSound sound;
};

struct FakeStream {
    TrackId track;
    std::filesystem::path file;
    StreamSound sound;
    std::shared_ptr<FakeStreamState> state;
};

// Everything the engine was asked, kept after the engine is gone.
struct FakeLog {
    // Runs parallel to live: both are indexed by the track's value, so a test that edits one must
    // keep the two the same length. The room of ~0u leaves the main track practically unlimited.
    std::vector<std::uint32_t> rooms{~0u};  // the main track first
    std::vector<std::uint32_t> live{0};
    // Counts the main track too, so 8 leaves seven sub tracks.
    std::size_t max_tracks = 8;
    std::optional<std::string> stream_refusal;  // play_stream fails with it
    std::vector<FakeVolume> volumes;
    std::vector<FakeStatic> statics;
    std::vector<FakeStream> streams;
};

class FakeStreamHandle final : public Stream {
  public:
    explicit FakeStreamHandle(std::shared_ptr<FakeStreamState> s) : s_(std::move(s)) {}
    StreamState state() const override { return s_->state; }
    std::string failure() const override { return s_->failure; }
    // Records the fade and nothing more; the state stays as it is until the test changes it.
    void stop(std::uint64_t fade_ms) override { s_->stopped_with = fade_ms; }

  private:
    std::shared_ptr<FakeStreamState> s_;
};

class FakeEngine final : public AudioEngine {
  public:
    explicit FakeEngine(std::shared_ptr<FakeLog> log) : log_(std::move(log)) {}

    std::expected<TrackId, std::string> add_sub_track(std::uint32_t room) override {
        if (log_->rooms.size() >= log_->max_tracks) return std::unexpected(std::string("full"));
        log_->rooms.push_back(room);
        log_->live.push_back(0);
        return TrackId{static_cast<std::uint32_t>(log_->rooms.size() - 1)};
    }
    void set_volume(TrackId track, float db, std::uint32_t ramp_ms) override {
        log_->volumes.push_back({track, db, ramp_ms});
    }
    bool play_static(TrackId track, std::shared_ptr<const Sample> sample,
                     StaticSound sound) override {
        // A track that was never added makes at() throw. The engine never lowers live, so room
        // stays used until the test lowers it.
        if (log_->live.at(track.value) >= log_->rooms.at(track.value)) return false;
        ++log_->live[track.value];
        log_->statics.push_back({track, std::move(sample), sound});
        return true;
    }
    std::expected<std::unique_ptr<Stream>, std::string> play_stream(
        TrackId track, const std::filesystem::path& file, StreamSound sound) override {
        // A refused call leaves no entry in streams.
        if (log_->stream_refusal) return std::unexpected(*log_->stream_refusal);
        auto state = std::make_shared<FakeStreamState>();
        log_->streams.push_back({track, file, sound, state});
        return std::make_unique<FakeStreamHandle>(state);
    }

  private:
    std::shared_ptr<FakeLog> log_;
};

inline EngineStart fake_engine_start(std::shared_ptr<FakeLog> log) {
    // The lambda holds its own reference to the log, so it can be called repeatedly and each
    // engine writes to the same log.
    return [log]() -> std::expected<std::unique_ptr<AudioEngine>, std::string> {
        return std::make_unique<FakeEngine>(log);
    };
}

}  // namespace kelbo::audio::testing
