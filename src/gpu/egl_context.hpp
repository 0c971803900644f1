#pragma once

#include <expected>
#include <memory>

#include "gpu/context.hpp"

namespace kelbo::gpu {

// A GL 3.3 core context with no window and no display server: EGL on Mesa's
// surfaceless platform. It has no default framebuffer; frames go into
// framebuffer objects. Errors: "no suitable GPU adapter" when EGL or its
// surfaceless platform is unusable, "cannot create the GPU device" when the
// context cannot be made; each with the reason as cause.
std::expected<std::shared_ptr<Context>, Error> open_offscreen_context();

}  // namespace kelbo::gpu
