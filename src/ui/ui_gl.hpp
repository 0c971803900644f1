#pragma once
// GL pieces the interface's quad and text passes share: the vertex stage,
// the vertex layout of UiVertex and the program set-up (globals at uniform
// binding 0, atlas on texture unit 0).

#include <expected>
#include <string_view>

#include "gpu/error.hpp"
#include "gpu/gl.hpp"
#include "gpu/objects.hpp"

namespace kelbo::ui {

// Builds a program from the shared vertex stage and a fragment stage, with
// its `Globals` block on binding 0 and its `atlas` sampler on unit 0.
std::expected<gpu::Program, gpu::Error> build_ui_program(std::string_view fragment_source,
                                                         std::string_view label);

// Points attributes 0 (pos), 1 (uv) and 2 (color) of the vertex array at a
// buffer of UiVertex.
void bind_ui_vertex_layout(GLuint vertex_array, GLuint buffer);

// Grows a vertex buffer to the smallest power of two holding `bytes` when it
// holds less; returns whether it was replaced.
bool grow_vertex_buffer(gpu::Buffer& buffer, std::size_t& capacity, std::size_t bytes,
                        std::string_view label);

}  // namespace kelbo::ui
