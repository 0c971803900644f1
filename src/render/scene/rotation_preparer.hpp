#pragma once
// The CPU part of the other rotations' sprites (their atlas image and their
// static sprites in painter's order), built on a thread of its own while
// the view shows one rotation, so that turning the view finds them ready
// and only uploads the atlas.
//
// The thread reads only the scene it was given, which it holds by its
// shared pointer: a scene and its archives are never changed once built.
// Each start makes a job of its own, shared by the owner and the thread:
// a rotation's slot is written by the thread alone while it builds it and
// handed over under the job's lock; the owner takes a slot only once it is
// ready (waiting for one being built), and a slot the thread has not begun
// is given up to the owner, who then builds that rotation itself. Stopping
// (a new scene) asks the thread to end after the step it is in without
// waiting for it: the job is dropped by the owner, the thread is joined
// once it has ended, and at the latest when the preparer goes.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "render/scene/depth_order.hpp"
#include "render/scene/ground_map.hpp"
#include "render/scene/static_sprites.hpp"

namespace kelbo::render {

using SharedScene = std::shared_ptr<const MapScene>;

// One rotation's sprites, made without GL.
struct PreparedRotation {
    StaticSprites statics;
    std::vector<std::vector<std::optional<AtlasSprite>>> frames;
    SpriteAtlas atlas;
};

class RotationPreparer {
  public:
    RotationPreparer() = default;
    RotationPreparer(const RotationPreparer&) = delete;
    RotationPreparer& operator=(const RotationPreparer&) = delete;
    ~RotationPreparer();

    // Stops any earlier preparation, then prepares the rotations marked in
    // `wanted` of the scene, nearest turns from `shown` first.
    void start(SharedScene scene, std::array<bool, 4> wanted, std::uint8_t shown);
    // Ends the preparation without waiting for its thread.
    void stop();
    // The rotation's sprites when they were prepared or are being prepared
    // (then waited for); false when the thread has not begun them or was
    // not asked for them: the caller builds them.
    bool take(std::uint8_t rotation, StaticSprites& statics,
              std::vector<std::vector<std::optional<AtlasSprite>>>& frames, SpriteAtlas& atlas);
    // A rotation whose sprites are ready, the first in the order they are
    // prepared, without waiting; none while none is.
    std::optional<std::uint8_t> ready() const;
    // Whether every rotation asked for is ready or taken.
    bool finished() const;
    // Waits until it is.
    void wait() const;

  private:
    enum class Slot : std::uint8_t { Idle, Pending, Building, Ready };
    struct Job {
        std::mutex mutex;
        std::condition_variable changed;
        std::array<Slot, 4> slots{};
        std::array<std::uint8_t, 4> order{};  // of preparation
        std::array<PreparedRotation, 4> prepared;
        DepthItems depth_order;  // the thread's own
        std::atomic<bool> ended = false;
    };
    struct Worker {
        std::shared_ptr<Job> job;
        std::jthread thread;
    };
    static void run(std::stop_token stop, Job& job, SharedScene scene,
                    std::array<std::uint8_t, 4> order);
    static bool busy(Job& job);

    std::shared_ptr<Job> job_;
    std::jthread thread_;
    std::vector<Worker> stopped_;  // asked to end, joined once they have
};

}  // namespace kelbo::render
