/*
 * Creates labelled GL objects and supplies the delete calls that the owning wrappers are built on.
 * Except for samplers, creation goes through one helper that generates, binds, unbinds and labels,
 * in that order. The calls act on the current context, and whatever was bound at the binding point
 * used is lost.
 */
#include "gpu/objects.hpp"

namespace kelbo::gpu {

void delete_buffer(GLuint name) {
    // Skipping 0, here and in the deleters below, means that an empty or moved-from wrapper makes
    // no GL call and can be destroyed with no context current.
    if (name != 0) glDeleteBuffers(1, &name);
}
void delete_texture(GLuint name) {
    if (name != 0) glDeleteTextures(1, &name);
}
void delete_framebuffer(GLuint name) {
    if (name != 0) glDeleteFramebuffers(1, &name);
}
void delete_vertex_array(GLuint name) {
    if (name != 0) glDeleteVertexArrays(1, &name);
}
void delete_shader(GLuint name) {
    if (name != 0) glDeleteShader(name);
}
void delete_program(GLuint name) {
    if (name != 0) glDeleteProgram(name);
}
void delete_sampler(GLuint name) {
    if (name != 0) glDeleteSamplers(1, &name);
}

namespace {

// Generates one name, binds it once so that the object exists, and labels it.
template <typename Generate, typename Bind>
GLuint made(Generate generate, Bind bind, GLenum identifier, std::string_view label) {
    GLuint name = 0;
    generate(1, &name);
    // Generating only reserves a name; the first bind creates the object. Labelling before it
    // would raise a GL error, as there would be nothing to label.
    bind(name);
    bind(0);
    label_object(identifier, name, label);
    return name;
}

}  // namespace

Buffer make_buffer(std::string_view label) {
    return Buffer(made(
        glGenBuffers, [](GLuint name) { glBindBuffer(GL_COPY_WRITE_BUFFER, name); }, GL_BUFFER,
        label));
}

Texture make_texture(GLenum target, std::string_view label) {
    // The target is captured because the helper passes its bind call nothing but the name.
    return Texture(made(
        glGenTextures, [target](GLuint name) { glBindTexture(target, name); }, GL_TEXTURE, label));
}

Framebuffer make_framebuffer(std::string_view label) {
    return Framebuffer(made(
        glGenFramebuffers, [](GLuint name) { glBindFramebuffer(GL_FRAMEBUFFER, name); },
        GL_FRAMEBUFFER, label));
}

VertexArray make_vertex_array(std::string_view label) {
    return VertexArray(made(glGenVertexArrays, glBindVertexArray, GL_VERTEX_ARRAY, label));
}

Sampler make_sampler(std::string_view label) {
    // A sampler exists from glGenSamplers on; none is bound.
    GLuint name = 0;
    glGenSamplers(1, &name);
    label_object(GL_SAMPLER, name, label);
    return Sampler(name);
}

}  // namespace kelbo::gpu
