#pragma once

// The one way into GL: every file that calls GL includes this header, so the
// entry points always come through libepoxy and errors are checked alike.
#include <epoxy/gl.h>

#include <expected>
#include <string_view>
#include <vector>

#include "gpu/error.hpp"

namespace kelbo::gpu {

// Every error flag GL has raised since the last check, oldest first; clears them.
std::vector<GLenum> take_gl_errors();

// The GL name of an error flag, "GL_INVALID_ENUM" and so on.
std::string_view gl_error_name(GLenum error);

// Fails with "<step> failed" and the names of the raised flags as causes when
// GL has raised any since the last check.
std::expected<void, Error> check_gl(std::string_view step);

// Names a GL object for debuggers and driver messages. Does nothing where the
// context has no object labels (they need GL 4.3 or KHR_debug).
void label_object(GLenum identifier, GLuint name, std::string_view label);

}  // namespace kelbo::gpu
