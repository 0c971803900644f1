/*
 * Turns GL's error flags into Error values and attaches debug labels to objects. check_gl drains
 * the flags through take_gl_errors and names each as a cause. The flags are not tied to a call, so
 * a check also reports what earlier unchecked calls raised; checking after each step keeps the
 * blame accurate.
 */
#include "gpu/gl.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace kelbo::gpu {

std::vector<GLenum> take_gl_errors() {
    std::vector<GLenum> errors;
    // A lost context can report errors for ever; a bounded drain never hangs.
    for (int i = 0; i < 64; ++i) {
        // Each call returns one flag and clears it, so one call could leave others for a later
        // check to find.
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) break;
        errors.push_back(error);
    }
    return errors;
}

std::string_view gl_error_name(GLenum error) {
    switch (error) {
        case GL_NO_ERROR:
            return "GL_NO_ERROR";
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        case GL_STACK_UNDERFLOW:
            return "GL_STACK_UNDERFLOW";
        case GL_STACK_OVERFLOW:
            return "GL_STACK_OVERFLOW";
        default:
            return "unknown GL error";
    }
}

std::expected<void, Error> check_gl(std::string_view step) {
    const std::vector<GLenum> errors = take_gl_errors();
    if (errors.empty()) return {};
    Error error{fmt::format("{} failed", step), {}};
    for (const GLenum e : errors)
        error.causes.emplace_back(gl_error_name(e));
    return std::unexpected(std::move(error));
}

void label_object(GLenum identifier, GLuint name, std::string_view label) {
    if (epoxy_gl_version() < 43 && !epoxy_has_gl_extension("GL_KHR_debug")) return;
    GLint max_length = 0;
    glGetIntegerv(GL_MAX_LABEL_LENGTH, &max_length);
    // GL rejects a label as long as the limit, so longer ones are cut: a limit of 256 keeps 255
    // characters. The explicit length means the label needs no terminating zero.
    const auto length = std::min<std::size_t>(label.size(), std::max(max_length - 1, 0));
    glObjectLabel(identifier, name, static_cast<GLsizei>(length), label.data());
}

}  // namespace kelbo::gpu
