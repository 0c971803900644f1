#pragma once
// A bounded channel between one sending thread and one receiving thread.
// Both ends co-own the queue; dropping the receiving end wakes a blocked
// send, which then fails, and dropping the sending end closes the channel
// once the queued items are taken.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace kelbo::game {

template <typename T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<T> queue;
    std::size_t capacity = 1;
    bool sender_gone = false;
    bool receiver_gone = false;
};

template <typename T>
class ChannelSender {
  public:
    ChannelSender() = default;
    explicit ChannelSender(std::shared_ptr<ChannelState<T>> s) : s_(std::move(s)) {}
    ChannelSender(ChannelSender&&) noexcept = default;
    ChannelSender& operator=(ChannelSender&& other) noexcept {
        if (this != &other) {
            hang_up();
            s_ = std::move(other.s_);
        }
        return *this;
    }
    ~ChannelSender() { hang_up(); }

    // Waits while the channel is full; false once the receiver is gone.
    bool send(T item) {
        std::unique_lock lock(s_->mutex);
        s_->changed.wait(lock,
                         [&] { return s_->receiver_gone || s_->queue.size() < s_->capacity; });
        if (s_->receiver_gone) return false;
        s_->queue.push_back(std::move(item));
        s_->changed.notify_all();
        return true;
    }

  private:
    void hang_up() {
        if (!s_) return;
        {
            std::lock_guard lock(s_->mutex);
            s_->sender_gone = true;
        }
        s_->changed.notify_all();
        s_.reset();
    }
    std::shared_ptr<ChannelState<T>> s_;
};

enum class ChannelPoll { Item, Empty, Closed };

template <typename T>
class ChannelReceiver {
  public:
    ChannelReceiver() = default;
    explicit ChannelReceiver(std::shared_ptr<ChannelState<T>> s) : s_(std::move(s)) {}
    ChannelReceiver(ChannelReceiver&&) noexcept = default;
    ChannelReceiver& operator=(ChannelReceiver&& other) noexcept {
        if (this != &other) {
            hang_up();
            s_ = std::move(other.s_);
        }
        return *this;
    }
    ~ChannelReceiver() { hang_up(); }

    // Takes the oldest item without waiting.
    ChannelPoll try_receive(T& out) {
        if (!s_) return ChannelPoll::Closed;
        std::lock_guard lock(s_->mutex);
        if (s_->queue.empty()) return s_->sender_gone ? ChannelPoll::Closed : ChannelPoll::Empty;
        out = std::move(s_->queue.front());
        s_->queue.pop_front();
        s_->changed.notify_all();
        return ChannelPoll::Item;
    }

  private:
    void hang_up() {
        if (!s_) return;
        std::deque<T> dropped;
        {
            std::lock_guard lock(s_->mutex);
            s_->receiver_gone = true;
            dropped.swap(s_->queue);
        }
        s_->changed.notify_all();
        s_.reset();
    }
    std::shared_ptr<ChannelState<T>> s_;
};

template <typename T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> bounded_channel(std::size_t capacity) {
    auto s = std::make_shared<ChannelState<T>>();
    s->capacity = capacity;
    return {ChannelSender<T>(s), ChannelReceiver<T>(s)};
}

}  // namespace kelbo::game
