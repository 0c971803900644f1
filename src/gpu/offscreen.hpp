#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <vector>

#include "gpu/context.hpp"
#include "gpu/error.hpp"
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

}  // namespace kelbo::gpu
