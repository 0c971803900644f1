#pragma once
// The GLSL 3.30 texts of the map view's two programs, "terrain" and
// "sprites". Both read the `Uniforms` block at binding 0.
//
// Depth runs 0..1 as the camera computes it. Where the context cannot be
// told so (no clip control), the vertex stages map it to GL's -1..1 as their
// last step; `ZERO_TO_ONE_DEPTH` is defined when it can.
//
// With `one_probe_anisotropy` (`ONE_PROBE_ANISOTROPY`), for a sampler without
// anisotropic filtering, the terrain picks each lookup's level as a 16x
// anisotropic sampler would and takes one trilinear probe there.

#include <cstdint>
#include <string>
#include <string_view>

namespace kelbo::render {

struct MapShaderSources {
    std::string terrain_vertex;
    std::string terrain_fragment;
    std::string sprites_vertex;
    std::string sprites_fragment;
    // The shadow layer laid over the ground: a screen-filling triangle
    // that hands on the layer's premultiplied colour for the blend.
    std::string shadows_vertex;
    std::string shadows_fragment;
};

MapShaderSources map_shader_sources(bool zero_to_one_depth, bool one_probe_anisotropy = false);

// What a terrain variant samples besides the ground: the tiles of a variant
// have only these. The sources above have them all.
inline constexpr std::uint32_t TERRAIN_WITH_OCEAN = 1;
inline constexpr std::uint32_t TERRAIN_WITH_TRACK = 2;
inline constexpr std::uint32_t TERRAIN_WITH_OVERLAYS = 4;
inline constexpr std::uint32_t TERRAIN_ALL = 7;
inline constexpr std::uint32_t TERRAIN_VARIANTS = 8;

// The terrain fragment stage of one variant (a mask of the above).
std::string terrain_fragment_source(bool zero_to_one_depth, bool one_probe_anisotropy,
                                    std::uint32_t parts);

}  // namespace kelbo::render
