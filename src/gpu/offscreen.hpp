#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "gpu/context.hpp"
#include "gpu/error.hpp"
#include "gpu/objects.hpp"
#include "gpu/target.hpp"

namespace kelbo::gpu {

// The GL context of windowless drawing (screenshots, tests): the device that
// the frame drawing state keeps, shared by reference. Errors: "no suitable GPU
// adapter" and "cannot create the GPU device", each with the reason as cause.
std::expected<std::shared_ptr<Context>, Error> gpu_init();

// Bytes per row of a read-back of `width` pixels: width × 4 rounded up to a
// multiple of 256, the GPU's copy-row alignment (1920 → 7680, 1000 → 4096).
std::uint32_t readback_row_bytes(std::uint32_t width);

// Whether a frame of width × height pixels can be drawn: neither side 0 nor
// above max_frame_side. Error: "cannot render a frame of W × H pixels" with
// the reason as cause. Lets a caller refuse before it resizes anything.
std::expected<void, Error> check_frame_size(std::uint32_t width, std::uint32_t height);

// Draws one frame into the target it is given, which is bound as the
// framebuffer with the viewport covering it.
using DrawFrame = std::function<void(const Target&)>;

// Draws one frame of width × height pixels into a new sRGB RGBA8 texture and
// reads it back: 4 bytes a pixel (red, green, blue, alpha; sRGB-encoded), rows
// from the top, no padding; width × 4 × height bytes. Sizes that
// check_frame_size refuses are refused before drawing. Every GL object of the call is
// released again, whatever the outcome; GL errors raised by the drawing fail
// the call.
std::expected<std::vector<std::uint8_t>, Error> render_offscreen(Context& context,
                                                                 const DrawFrame& draw,
                                                                 std::uint32_t width,
                                                                 std::uint32_t height);

// Offscreen frames drawn one after another (a benchmark, a run of
// screenshots): render_offscreen, but the target texture and the pixel memory
// are kept from one frame of a size to the next, so that a frame makes no GL
// objects and allocates nothing. The target keeps the last frame's pixels, so
// a draw covers all of it. A failed frame releases the target; a new size
// replaces it. Release it while its context is current.
class OffscreenFrames {
  public:
    // The pixels as render_offscreen gives them, valid until the next call.
    std::expected<std::span<const std::uint8_t>, Error> render(Context& context,
                                                               const DrawFrame& draw,
                                                               std::uint32_t width,
                                                               std::uint32_t height);
    // Hands over the pixels of the last frame; the next frame allocates again.
    std::vector<std::uint8_t> take_pixels() { return std::exchange(pixels_, {}); }

  private:
    Texture texture_;
    Framebuffer framebuffer_;
    Buffer readback_;  // where GL cannot store rows top first
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace kelbo::gpu
