#pragma once
// The GL objects the map renderer makes and the few draw calls it repeats:
// programs bound to the uniform block, the terrain arrays and sprite atlas
// textures, the layers' surfaces, and sprite lists drawn as instanced strips
// or as plain quads. Main thread only, with the renderer's context current.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "gpu/error.hpp"
#include "gpu/objects.hpp"
#include "render/renderer.hpp"

namespace kelbo::render {

inline constexpr GLuint UNIFORMS_BINDING = 0;
// Texture units of the terrain arrays, in the order of TerrainSheets.
inline constexpr std::array<const char*, 5> TERRAIN_ARRAY_NAMES{
    "ground_tex", "ocean_tex", "track_tex", "extra_tex", "beach_tex"};
inline constexpr std::array<const char*, 5> TERRAIN_ARRAY_LABELS{"ground", "ocean", "track",
                                                                 "river and road", "beach"};
inline constexpr float MAX_ANISOTROPY = 16.0f;

// GL drawn by the CPU (Mesa's llvmpipe and its kin).
bool software_rasteriser();

template <typename T>
const void* byte_offset(T bytes) {
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

std::expected<gpu::Program, gpu::Error> map_program(std::string_view vertex,
                                                    std::string_view fragment,
                                                    std::string_view label);
// A terrain program with its arrays on units 0..4.
std::expected<gpu::Program, gpu::Error> terrain_with_units(std::string_view vertex,
                                                           std::string_view fragment);
// A new array texture of the sheet's layers (at least one).
gpu::Texture terrain_array(const std::vector<TextureLayer>& layers, const char* label);
// The atlas uploaded with its levels; each level's pixels are freed once
// the GL holds them, so that the two copies are not held at once.
gpu::Texture sprite_atlas(SpriteAtlas&& atlas);
// The same in steps: the texture made with room for every level, then
// bands of rows of at most `budget` bytes (at least one row) a step, from
// level 0 up, each level's pixels freed once sent; true when every level is.
gpu::Texture begin_sprite_atlas(AtlasUpload& upload);
bool continue_sprite_atlas(GLuint texture, AtlasUpload& upload, std::uint64_t budget);

template <typename T>
gpu::Buffer filled_buffer(GLenum target, const std::vector<T>& data, std::string_view label) {
    gpu::Buffer buffer = gpu::make_buffer(label);
    glBindBuffer(target, buffer.get());
    glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)),
                 data.empty() ? nullptr : data.data(), GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return buffer;
}

gpu::Texture surface_texture(GLenum internal, GLenum format, GLenum type, std::uint32_t w,
                             std::uint32_t h, std::string_view label);
gpu::Framebuffer surface_framebuffer(GLuint colour, GLuint depth, std::string_view label);

// Instances first..end of a buffer of SpriteInstance, as strips.
void draw_instances(GLuint layout, GLuint buffer, std::uint32_t first, std::uint32_t end);
// Replaces the sprites of `quads` by the list, growing its buffers in
// powers of two; and draws sprites first..end of them.
void upload_quads(QuadSprites& quads, std::span<const SpriteInstance> sprites,
                  std::string_view label);
void draw_quads(const QuadSprites& quads, std::uint32_t first, std::uint32_t end);

// Drawing into some boxes of a layer (`part`) limits each draw to its box.
void scissor_part(bool part, const PixelBox& b);
void blit(GLuint from, GLuint to, std::uint32_t w, std::uint32_t h, GLbitfield what);
// The texture a framebuffer draws its colour into, where the layers can be
// copied into it as raw bytes; else 0.
GLuint copyable_colour_texture(GLuint framebuffer);

}  // namespace kelbo::render
