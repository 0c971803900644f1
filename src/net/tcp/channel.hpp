#pragma once
// An unbounded channel with any number of senders and one receiver. The
// receiver never waits: it takes what is there. A sender learns when the
// receiving end is gone, and its value is then dropped rather than kept.

#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace kelbo::net {

template <typename T>
class ChannelState {
  public:
    // False (and the value dropped) when the receiver has closed.
    bool push(T value) {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        queue_.push_back(std::move(value));
        return true;
    }
    std::deque<T> take_all() {
        std::lock_guard lock(mutex_);
        std::deque<T> out;
        out.swap(queue_);
        return out;
    }
    // Ends the channel for the senders; returns what was still waiting so
    // that the receiver can dispose of it in its own way.
    std::deque<T> close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        std::deque<T> out;
        out.swap(queue_);
        return out;
    }

  private:
    std::mutex mutex_;
    std::deque<T> queue_;
    bool closed_ = false;
};

// A sending end; copies are further sending ends of the same channel.
template <typename T>
class ChannelSender {
  public:
    explicit ChannelSender(std::shared_ptr<ChannelState<T>> state) : state_(std::move(state)) {}
    bool send(T value) const { return state_->push(std::move(value)); }

  private:
    std::shared_ptr<ChannelState<T>> state_;
};

// The one receiving end. Dropping it closes the channel.
template <typename T>
class ChannelReceiver {
  public:
    ChannelReceiver() : state_(std::make_shared<ChannelState<T>>()) {}
    ChannelReceiver(ChannelReceiver&&) noexcept = default;
    ChannelReceiver& operator=(ChannelReceiver&&) = delete;
    ~ChannelReceiver() {
        if (state_) state_->close();
    }

    ChannelSender<T> sender() const { return ChannelSender<T>(state_); }
    std::deque<T> try_receive_all() { return state_->take_all(); }
    std::deque<T> close() { return state_->close(); }

  private:
    std::shared_ptr<ChannelState<T>> state_;
};

}  // namespace kelbo::net
