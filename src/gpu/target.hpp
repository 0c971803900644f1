#pragma once

#include <cstdint>

#include "gpu/gl.hpp"

namespace kelbo::gpu {

// How a target stores its colours: 8 bits a channel, red, green, blue, alpha;
// sRGB-encoded or stored as the shaders wrote them.
enum class TextureFormat { Rgba8Srgb, Rgba8Unorm };

// Where one frame is drawn: a framebuffer (0 is a window's own), its size in
// pixels and its colour format. The frame's viewport covers it whole.
struct Target {
    GLuint framebuffer = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TextureFormat format = TextureFormat::Rgba8Srgb;
};

}  // namespace kelbo::gpu
