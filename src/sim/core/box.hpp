#pragma once
// An owning pointer with value semantics: copying a Box copies what it holds.
// The World keeps its Sim and the undo copy in Boxes, so copying a World
// copies both.

#include <memory>
#include <utility>

namespace kelbo::sim {

template <typename T>
class Box {
  public:
    Box() = default;
    Box(std::unique_ptr<T> p) : p_(std::move(p)) {}
    Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;

    explicit operator bool() const { return p_ != nullptr; }
    T* get() const { return p_.get(); }
    T& operator*() const { return *p_; }
    T* operator->() const { return p_.get(); }
    std::unique_ptr<T> take() { return std::move(p_); }
    void reset() { p_.reset(); }

  private:
    std::unique_ptr<T> p_;
};

}  // namespace kelbo::sim
