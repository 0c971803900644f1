/*
 * Sets up the GL objects the interface's passes draw with: links a given fragment stage to one
 * shared vertex stage, describes UiVertex to a vertex array and reallocates vertex buffers. A
 * vertex array remembers the buffer its attributes were set from, so after grow_vertex_buffer
 * returns true the caller must run bind_ui_vertex_layout again before drawing.
 */
#include "ui/ui_gl.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "gpu/program.hpp"
#include "ui/render.hpp"

namespace kelbo::ui {
namespace {

// Pixels from the top-left corner become device coordinates: y grows down in
// pixels and up on the device.
constexpr std::string_view kVertexShader = R"(
layout(std140) uniform Globals {
    vec2 size;
} globals;
layout(location = 0) in vec2 pos;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = vec4(pos.x / globals.size.x * 2.0 - 1.0, 1.0 - pos.y / globals.size.y * 2.0,
                       0.0, 1.0);
    v_uv = uv;
    v_color = color;
}
)";

}  // namespace

std::expected<gpu::Program, gpu::Error> build_ui_program(std::string_view fragment_source,
                                                         std::string_view label) {
    auto program = gpu::build_program(kVertexShader, fragment_source, label);
    if (!program) return program;
    const GLuint name = program->get();
    const GLuint block = glGetUniformBlockIndex(name, "Globals");
    // The index is invalid when the linked program has no active Globals block, and binding it
    // then would raise a GL error.
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(name, block, 0);
    // glUniform1i writes to the program in use, so this one is made current first.
    glUseProgram(name);
    glUniform1i(glGetUniformLocation(name, "atlas"), 0);
    glUseProgram(0);
    return program;
}

void bind_ui_vertex_layout(GLuint vertex_array, GLuint buffer) {
    glBindVertexArray(vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    constexpr auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool grow_vertex_buffer(gpu::Buffer& buffer, std::size_t& capacity, std::size_t bytes,
                        std::string_view label) {
    // An empty handle forces an allocation even when `capacity` already covers `bytes`.
    if (buffer && bytes <= capacity) return false;
    // 100000 bytes give 131072; the larger of that and the old capacity is taken, so the size does
    // not shrink.
    const std::size_t size = std::max(std::bit_ceil(bytes), capacity);
    gpu::Buffer fresh = gpu::make_buffer(label);
    glBindBuffer(GL_ARRAY_BUFFER, fresh.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The old contents are not copied over: the caller uploads its vertices again.
    buffer = std::move(fresh);
    capacity = size;
    return true;
}

}  // namespace kelbo::ui
