#pragma once
// One streamed music file: the decoder thread opens and decodes it with
// libmpg123 into a ring of frames that the mixer reads. The main thread
// never touches the file; it only posts a stop and reads the state.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/engine.hpp"

namespace kelbo::audio {

// Shared by the decoder thread (writes frames), the mixer (reads them) and
// the program's handle (stop, state).
struct StreamShared {
    explicit StreamShared(std::size_t capacity_pow2);

    // Single producer (decoder), single consumer (mixer). The producer
    // allocates the ring before its first frame, off the program's thread.
    std::vector<StereoFrame> ring;
    std::size_t capacity = 0;
    std::size_t mask = 0;
    std::atomic<std::size_t> written{0};
    std::atomic<std::size_t> read{0};

    std::atomic<std::uint32_t> rate{0};  // of the decoded frames; 0 until known
    std::atomic<StreamState> state{StreamState::Playing};
    std::string failure;                   // set before state becomes Failed
    std::atomic<bool> decoded_all{false};  // the decoder reached the end for good
    std::atomic<bool> quit{false};         // the sound is gone: the decoder ends
    std::atomic<bool> decoder_exited{false};
    std::atomic<bool> stop_requested{false};
    std::atomic<std::uint64_t> stop_fade_ms{0};

    std::mutex wake_mutex;  // only for the decoder's wait on a full ring
    std::condition_variable wake;

    std::size_t available() const;
    // Consumer side: one frame, false when the ring is empty.
    bool pop(StereoFrame& out);
    // Producer side: waits for room; false when told to quit.
    bool push(const StereoFrame* frames, std::size_t count);

    void fail(std::string why);
    void request_quit();
};

// The body of a decoder thread.
void decode_mp3(const std::shared_ptr<StreamShared>& stream, const std::filesystem::path& file,
                bool looped);

}  // namespace kelbo::audio
