#pragma once

#include <expected>
#include <string_view>

#include "gpu/error.hpp"
#include "gpu/objects.hpp"

namespace kelbo::gpu {

// Compiles one stage (GL_VERTEX_SHADER, GL_FRAGMENT_SHADER) of GLSL 3.30 core.
// The source carries no #version line: it is added here, so that every shader
// of the program speaks the same language, and line numbers in the log still
// count from the source's first line. Error: "cannot compile the <stage>
// shader <label>" with the compiler's log as cause.
std::expected<Shader, Error> compile_shader(GLenum stage, std::string_view source,
                                            std::string_view label);

// Links a vertex and a fragment shader into a labelled program. Error: "cannot
// link the shader program <label>" with the linker's log as cause.
std::expected<Program, Error> link_program(const Shader& vertex, const Shader& fragment,
                                           std::string_view label);

// Both steps for a vertex and a fragment source.
std::expected<Program, Error> build_program(std::string_view vertex_source,
                                            std::string_view fragment_source,
                                            std::string_view label);

}  // namespace kelbo::gpu
