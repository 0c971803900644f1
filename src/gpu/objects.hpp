#pragma once

#include <string_view>
#include <utility>

#include "gpu/gl.hpp"

namespace kelbo::gpu {

// Owns one GL object name and deletes it with its kind's delete call. Move-only;
// a moved-from or default object holds 0, which GL ignores on delete. Objects
// must be released while their context (or one sharing with it) is current.
template <void (*Delete)(GLuint)>
class Object {
  public:
    Object() = default;
    explicit Object(GLuint name) : name_(name) {}
    ~Object() { Delete(name_); }
    Object(Object&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    Object& operator=(Object&& other) noexcept {
        if (this != &other) {
            Delete(name_);
            name_ = std::exchange(other.name_, 0);
        }
        return *this;
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    GLuint get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }

  private:
    GLuint name_ = 0;
};

void delete_buffer(GLuint name);
void delete_texture(GLuint name);
void delete_framebuffer(GLuint name);
void delete_vertex_array(GLuint name);
void delete_shader(GLuint name);
void delete_program(GLuint name);
void delete_sampler(GLuint name);

using Buffer = Object<delete_buffer>;
using Texture = Object<delete_texture>;
using Framebuffer = Object<delete_framebuffer>;
using VertexArray = Object<delete_vertex_array>;
using Shader = Object<delete_shader>;
using Program = Object<delete_program>;
using Sampler = Object<delete_sampler>;

// New objects, each bound once so that it exists (and can carry its label, for
// debuggers and driver messages) before first use; the binding point used is
// left at 0. A buffer goes through GL_COPY_WRITE_BUFFER, which no vertex array
// records, and serves any target afterwards; a texture's first target fixes
// its kind, on the active texture unit.
Buffer make_buffer(std::string_view label);
Texture make_texture(GLenum target, std::string_view label);
Framebuffer make_framebuffer(std::string_view label);
VertexArray make_vertex_array(std::string_view label);
Sampler make_sampler(std::string_view label);

}  // namespace kelbo::gpu
