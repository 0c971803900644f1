/*
 * Decides whether the GL context current on the calling thread is usable, and puts an accepted one
 * into the state that contexts here share. The version is tested first, then the size limits, and
 * a refusal leaves that state untouched.
 */
#include "gpu/context.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "gpu/gl.hpp"

namespace kelbo::gpu {

std::expected<void, std::string> prepare_context() {
    const int version = epoxy_gl_version();
    // libepoxy packs the version as major × 10 + minor: 46 is 4.6, so 31 is refused and reported
    // as 3.1.
    if (version < 33) {
        return std::unexpected(fmt::format("OpenGL 3.3 is needed, the driver offers {}.{}",
                                           version / 10, version % 10));
    }
    GLint texture_side = 0;
    GLint renderbuffer_side = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture_side);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer_side);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // The tightest limit decides, viewport width and height included.
    const GLint side = std::min({texture_side, renderbuffer_side, viewport[0], viewport[1]});
    if (side < static_cast<GLint>(max_frame_side)) {
        return std::unexpected(fmt::format(
            "the GPU draws at most {} pixels on a side, {} are needed", side, max_frame_side));
    }
    // Colours are linear in the shaders and sRGB-encoded when stored; targets
    // without sRGB storage are not affected.
    glEnable(GL_FRAMEBUFFER_SRGB);
    // Flags raised before this call and not yet taken also fail it here.
    if (auto checked = check_gl("setting up the context"); !checked) {
        return std::unexpected(error_text(checked.error()));
    }
    return {};
}

}  // namespace kelbo::gpu
