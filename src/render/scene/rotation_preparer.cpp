/*
 * Builds the atlas and the depth-ordered static sprites of up to four view rotations on a
 * background thread and gives each finished one away once. start sets the slots of a fresh job and
 * launches run, which takes each wanted slot from Pending through Building to Ready; take then
 * empties it and sets it back to Idle. Once the thread runs, slots change only under the job's
 * mutex, and run signals the condition variable after its changes to wake callers blocked in take
 * or wait.
 */
#include "render/scene/rotation_preparer.hpp"

#include <algorithm>
#include <utility>

namespace kelbo::render {

RotationPreparer::~RotationPreparer() {
    stop();
    // Each stopped thread is joined as its jthread goes.
}

void RotationPreparer::start(SharedScene scene, std::array<bool, 4> wanted, std::uint8_t shown) {
    stop();
    // The threads that have ended are joined; the others are left to end.
    std::erase_if(stopped_, [](const Worker& w) { return w.job->ended.load(); });
    // With no scene or archives job_ stays null, so take returns false and finished returns true.
    if (!scene || !scene->archives) return;
    auto job = std::make_shared<Job>();
    for (std::size_t r = 0; r < 4; ++r)
        job->slots[r] = wanted[r] ? Slot::Pending : Slot::Idle;
    // A player turns the view one step either way first.
    const std::array<std::uint8_t, 4> order{
        static_cast<std::uint8_t>((shown + 1) & 3), static_cast<std::uint8_t>((shown + 3) & 3),
        static_cast<std::uint8_t>((shown + 2) & 3), static_cast<std::uint8_t>(shown & 3)};
    // With shown 3 the order is 0, 2, 1, 3. ready searches in this order too, so the nearest turn
    // is reported first.
    job->order = order;
    // Written before the thread starts, so the thread sees the slots set.
    job_ = job;
    // The thread owns its own references to job and scene, so the owner can drop job_ while run is
    // still using them.
    thread_ = std::jthread([job = std::move(job), scene = std::move(scene),
                            order](std::stop_token stop) { run(stop, *job, scene, order); });
}

void RotationPreparer::stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        // Moving a jthread does not join it, which is what keeps stop from blocking.
        stopped_.push_back({std::move(job_), std::move(thread_)});
    }
    job_.reset();
}

void RotationPreparer::run(std::stop_token stop, Job& job, SharedScene scene,
                           std::array<std::uint8_t, 4> order) {
    for (const std::uint8_t r : order) {
        if (stop.stop_requested()) break;
        {
            const std::lock_guard lock(job.mutex);
            // take may have set the slot to Idle since start, and its caller then builds that
            // rotation.
            if (job.slots[r] != Slot::Pending) continue;
            job.slots[r] = Slot::Building;
        }
        // The slot is this thread's alone until it is marked ready.
        PreparedRotation& out = job.prepared[r];
        // The slow work runs without the lock, so ready and take on other slots are not held up.
        RotationSprites sprites = rotation_sprites(scene->scenery, *scene->archives, r);
        if (!stop.stop_requested())
            order_static_sprites(scene->scenery, sprites, r, scene->elevation_scale, out.statics,
                                 job.depth_order);
        out.frames = std::move(sprites.frames);
        out.atlas = std::move(sprites.atlas);
        {
            const std::lock_guard lock(job.mutex);
            // Stopped halfway, the slot is not handed over.
            job.slots[r] = stop.stop_requested() ? Slot::Idle : Slot::Ready;
        }
        job.changed.notify_all();
    }
    {
        const std::lock_guard lock(job.mutex);
        // After an early break slots can still be Pending; left so, wait would never return.
        for (Slot& s : job.slots)
            if (s == Slot::Pending) s = Slot::Idle;
    }
    job.changed.notify_all();
    // Set last, so that when start erases this worker the join has next to nothing left to wait
    // for.
    job.ended = true;
}

bool RotationPreparer::take(std::uint8_t rotation, StaticSprites& statics,
                            std::vector<std::vector<std::optional<AtlasSprite>>>& frames,
                            SpriteAtlas& atlas) {
    if (!job_) return false;
    Job& job = *job_;
    std::unique_lock lock(job.mutex);
    Slot& slot = job.slots[rotation & 3];
    if (slot == Slot::Pending) slot = Slot::Idle;  // the caller builds it now
    job.changed.wait(lock, [&] { return slot != Slot::Building; });
    if (slot != Slot::Ready) return false;
    PreparedRotation& p = job.prepared[rotation & 3];
    std::swap(statics, p.statics);
    frames = std::move(p.frames);
    atlas = std::move(p.atlas);
    // Idle again, so a second take of this rotation returns false and ready passes over it.
    slot = Slot::Idle;
    return true;
}

// The caller must hold the job's mutex.
bool RotationPreparer::busy(Job& job) {
    return std::ranges::any_of(job.slots,
                               [](Slot s) { return s == Slot::Pending || s == Slot::Building; });
}

std::optional<std::uint8_t> RotationPreparer::ready() const {
    if (!job_) return std::nullopt;
    const std::lock_guard lock(job_->mutex);
    for (const std::uint8_t r : job_->order)
        if (job_->slots[r] == Slot::Ready) return r;
    return std::nullopt;
}

bool RotationPreparer::finished() const {
    if (!job_) return true;
    const std::lock_guard lock(job_->mutex);
    return !busy(*job_);
}

void RotationPreparer::wait() const {
    if (!job_) return;
    std::unique_lock lock(job_->mutex);
    job_->changed.wait(lock, [&] { return !busy(*job_); });
}

}  // namespace kelbo::render
