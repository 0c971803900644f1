#pragma once

#include <cstdint>
#include <expected>

#include "gpu/error.hpp"

namespace kelbo::gpu {

// Every context draws textures of at least this many pixels on a side; larger
// frames are refused before anything is drawn.
inline constexpr std::uint32_t max_frame_side = 8192;

// A GL 3.3 core context, in a window or without one. The GL entry points of
// <gpu/gl.hpp> act on the calling thread's current context. A thread keeps to
// contexts of one kind, windowed or windowless: they come from different
// window-system APIs, which do not see each other's current context.
class Context {
  public:
    virtual ~Context() = default;
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Makes this context current on the calling thread.
    virtual std::expected<void, Error> make_current() = 0;
};

// Checks, on a context made current, that it offers GL 3.3 and frames of
// max_frame_side, and sets the state every kelbo context shares: sRGB
// encoding on for framebuffers that have it. The error is the reason the
// context is unusable.
std::expected<void, std::string> prepare_context();

}  // namespace kelbo::gpu
