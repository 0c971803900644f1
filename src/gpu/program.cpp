/*
 * Compiles GLSL text into shader objects and links a pair of them into a program, with the
 * driver's own log carried as the cause when a stage is refused. build_program is the whole path:
 * vertex source, fragment source, then the link, and the first failure ends it. These are all GL
 * calls, so a context must be current on the calling thread.
 */
#include "gpu/program.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace kelbo::gpu {
namespace {

// GLSL lets only comments and white space stand before the version directive, so this text has to
// be the first string handed to glShaderSource.
constexpr std::string_view glsl_header = "#version 330 core\n#line 1\n";

std::string_view stage_name(GLenum stage) {
    switch (stage) {
        case GL_VERTEX_SHADER:
            return "vertex";
        case GL_FRAGMENT_SHADER:
            return "fragment";
        case GL_GEOMETRY_SHADER:
            return "geometry";
        default:
            return "unknown";
    }
}

// A compiler or linker log without its trailing line ends; a fixed text when empty.
std::string trimmed_log(std::string log) {
    while (!log.empty() && (log.back() == '\n' || log.back() == '\0' || log.back() == ' ')) {
        log.pop_back();
    }
    return log.empty() ? std::string("no log") : log;
}

// The info log of a shader or program, through its kind's two query calls.
template <typename GetInteger, typename GetLog>
std::string info_log(GLuint object, GetInteger get_integer, GetLog get_log) {
    GLint length = 0;
    // The reported length counts the closing NUL. For the log "error\n" it is 7, so seven bytes
    // are fetched and trimmed_log cuts the line end and the NUL, leaving "error". At length 0 the
    // fetch is skipped and the result is "no log".
    get_integer(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0) get_log(object, length, nullptr, log.data());
    return trimmed_log(std::move(log));
}

std::string shader_log(GLuint shader) {
    return info_log(shader, glGetShaderiv, glGetShaderInfoLog);
}

std::string program_log(GLuint program) {
    return info_log(program, glGetProgramiv, glGetProgramInfoLog);
}

}  // namespace

std::expected<Shader, Error> compile_shader(GLenum stage, std::string_view source,
                                            std::string_view label) {
    Shader shader(glCreateShader(stage));
    const std::string_view what = stage_name(stage);
    // glCreateShader returns 0 on failure. There is then no object to ask for a log, so the cause
    // is a fixed text.
    if (!shader) {
        return std::unexpected(Error{fmt::format("cannot compile the {} shader {}", what, label),
                                     {"glCreateShader failed"}});
    }
    const GLchar* parts[] = {glsl_header.data(), source.data()};
    // Explicit lengths are passed because a string_view need not end in a NUL. Without them GL
    // would read on until it met one.
    const GLint lengths[] = {static_cast<GLint>(glsl_header.size()),
                             static_cast<GLint>(source.size())};
    glShaderSource(shader.get(), 2, parts, lengths);
    glCompileShader(shader.get());
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        // The log has to be read here, while the shader object still exists. Warnings from a
        // successful compile are not reported.
        return std::unexpected(Error{fmt::format("cannot compile the {} shader {}", what, label),
                                     {shader_log(shader.get())}});
    }
    label_object(GL_SHADER, shader.get(), label);
    return shader;
}

std::expected<Program, Error> link_program(const Shader& vertex, const Shader& fragment,
                                           std::string_view label) {
    Program program(glCreateProgram());
    if (!program) {
        return std::unexpected(Error{fmt::format("cannot link the shader program {}", label),
                                     {"glCreateProgram failed"}});
    }
    glAttachShader(program.get(), vertex.get());
    glAttachShader(program.get(), fragment.get());
    glLinkProgram(program.get());
    // The program keeps what it linked; the shaders can go with their owners.
    glDetachShader(program.get(), vertex.get());
    glDetachShader(program.get(), fragment.get());
    GLint linked = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        return std::unexpected(Error{fmt::format("cannot link the shader program {}", label),
                                     {program_log(program.get())}});
    }
    label_object(GL_PROGRAM, program.get(), label);
    return program;
}

std::expected<Program, Error> build_program(std::string_view vertex_source,
                                            std::string_view fragment_source,
                                            std::string_view label) {
    // Both stages get the same label; the stage name in the error message tells which one failed.
    auto vertex = compile_shader(GL_VERTEX_SHADER, vertex_source, label);
    if (!vertex) return std::unexpected(std::move(vertex.error()));
    auto fragment = compile_shader(GL_FRAGMENT_SHADER, fragment_source, label);
    if (!fragment) return std::unexpected(std::move(fragment.error()));
    return link_program(*vertex, *fragment, label);
}

}  // namespace kelbo::gpu
