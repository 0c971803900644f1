/*
 * Puts together the GLSL text of the map's terrain, sprite and shadow stages from string pieces.
 * Every stage passes through `stage`, which writes the feature defines, then the shared uniform
 * block and colour function, then the stage's own body, so one body serves several contexts and
 * terrain variants. At draw time the vertex bodies place the geometry and bring depth to the
 * context's range, and the fragment bodies sample and shade. No piece carries a `#version` line,
 * which GLSL wants before everything but white space and comments, so it has to go in front of the
 * finished text.
 */
#include "render/renderer_shaders.hpp"

namespace kelbo::render {

namespace {

// Shared by all four stages: the uniform block and the colour conversion.
constexpr std::string_view kCommon = R"(
layout(std140) uniform Uniforms {
    mat4 view_proj;
    vec4 light;
    vec2 viewport;
    float sprite_scale;
    uint water_frame;
    uint anim;
} u;

vec3 srgb_to_linear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), greaterThan(c, vec3(0.04045)));
}
)";

// The depth change is made on clip coordinates, before the divide by w: a z/w of 0.25 becomes 2 *
// 0.25 - 1 = -0.5. Layers and overlays are integers, which GLSL cannot interpolate, hence `flat`;
// a triangle takes them from one vertex, so a tile's vertices must agree on them. An overlay code
// holds the layer in its low 12 bits, the quarter turns in the next two and the stack above:
// 0x5003 is layer 3, one turn, stack 1, and with `anim` at 7 it reads layer 3 + 2 * 18 = 39.
constexpr std::string_view kTerrainVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in uvec4 layers;
layout(location = 4) in uvec4 overlays;
out vec3 v_normal;
out vec2 v_uv;
flat out uvec4 v_layers;
flat out uvec4 v_overlays;

void main() {
    vec4 c = u.view_proj * vec4(position, 1.0);
#ifndef ZERO_TO_ONE_DEPTH
    c.z = 2.0 * c.z - c.w;
#endif
    gl_Position = c;
    v_normal = normal;
    v_uv = uv;
    v_layers = layers;
    v_overlays = overlays;
}
)";

// Every texture is sampled before any choice is made, and the overlays with
// explicit gradients, so that all sampling stands in uniform control flow.
// The ocean, track and overlay lookups are each compiled in only where the
// tiles drawn have them (TERRAIN_OCEAN, TERRAIN_TRACK, TERRAIN_OVERLAYS):
// software GL runs every branch, so a lookup left in costs every fragment.
constexpr std::string_view kTerrainFragment = R"(
uniform sampler2DArray ground_tex;
uniform sampler2DArray ocean_tex;
uniform sampler2DArray track_tex;
uniform sampler2DArray extra_tex;
uniform sampler2DArray beach_tex;
in vec3 v_normal;
in vec2 v_uv;
flat in uvec4 v_layers;
flat in uvec4 v_overlays;
out vec4 frag;

const uint NO_LAYER = 0xFFFFFFFFu;

vec2 rotate_uv(vec2 uv, uint turns) {
    turns &= 3u;
    if (turns == 1u) return vec2(1.0 - uv.y, uv.x);
    if (turns == 2u) return vec2(1.0 - uv.x, 1.0 - uv.y);
    if (turns == 3u) return vec2(uv.y, 1.0 - uv.x);
    return uv;
}

vec2 rotate_vec(vec2 d, uint turns) {
    turns &= 3u;
    if (turns == 1u) return vec2(-d.y, d.x);
    if (turns == 2u) return vec2(-d.x, -d.y);
    if (turns == 3u) return vec2(d.y, -d.x);
    return d;
}

// A layer beyond the array is drawn from its last layer.
float clamp_layer(uint layer, int count) {
    return float(min(layer, uint(max(count, 1)) - 1u));
}

vec4 layer_grad(sampler2DArray tex, vec2 uv, uint layer, vec2 gx, vec2 gy) {
    return textureGrad(tex, vec3(uv, clamp_layer(layer, textureSize(tex, 0).z)), gx, gy);
}

vec4 overlay_sample(uint code, vec2 uv, vec2 ddx, vec2 ddy) {
    if (code == NO_LAYER) return vec4(0.0);
    uint layer = code & 0xFFFu;
    uint turns = (code >> 12) & 3u;
    uint stack = code >> 14;
    vec2 p = rotate_uv(uv, turns);
    vec2 gx = rotate_vec(ddx, turns);
    vec2 gy = rotate_vec(ddy, turns);
    if (stack == 0u) return layer_grad(ground_tex, p, layer, gx, gy);
    // Rivers and roads share one array: one lookup serves both.
    if (stack != 3u) {
        uint extra = stack == 1u ? layer + (u.anim % 5u) * 18u : 90u + layer;
        return layer_grad(extra_tex, p, extra, gx, gy);
    }
    return layer_grad(beach_tex, p, layer + (u.anim & 31u) * 8u, gx, gy);
}

// The highest overlay slot in use, or -1: the loop over the slots ends there,
// so that ground without overlays (most of it) pays for no overlay lookups.
int top_overlay(uvec4 o) {
    if (o.w != NO_LAYER) return 3;
    if (o.z != NO_LAYER) return 2;
    if (o.y != NO_LAYER) return 1;
    if (o.x != NO_LAYER) return 0;
    return -1;
}

void main() {
    vec2 ddx = dFdx(v_uv);
    vec2 ddy = dFdy(v_uv);
#ifdef ONE_PROBE_ANISOTROPY
    // Where anisotropic filtering is too dear (GL drawn by the CPU) the
    // sampler takes one probe, and the level is chosen as the anisotropic
    // one would: from the footprint's short axis, or a sixteenth of its long
    // one, so that the oblique ground stays as sharp.
    float lx = length(ddx), ly = length(ddy);
    float keep = max(min(lx, ly), max(lx, ly) / 16.0);
    if (lx > ly) ddx *= keep / lx;
    else if (ly > 0.0) ddy *= keep / ly;
#endif
    uint turns = v_layers.w;
    vec4 ground = layer_grad(ground_tex, rotate_uv(v_uv, turns), v_layers.x,
                             rotate_vec(ddx, turns), rotate_vec(ddy, turns));
#ifdef TERRAIN_OCEAN
    vec4 ocean = layer_grad(ocean_tex, v_uv, v_layers.y + u.water_frame * 4u, ddx, ddy);
#endif
#ifdef TERRAIN_TRACK
    vec4 track = layer_grad(track_tex, v_uv, v_layers.z, ddx, ddy);
#endif

    vec3 rgb = vec3(0.05, 0.1, 0.2);
#ifdef TERRAIN_OCEAN
    if (v_layers.y != NO_LAYER) rgb = ocean.rgb;
#endif
    if (v_layers.x != NO_LAYER) rgb = ground.rgb + (1.0 - ground.a) * rgb;
#ifdef TERRAIN_OVERLAYS
    for (int k = top_overlay(v_overlays); k >= 0; --k) {
        vec4 o = overlay_sample(v_overlays[k], v_uv, ddx, ddy);
        rgb = o.rgb + (1.0 - o.a) * rgb;
    }
#endif
#ifdef TERRAIN_TRACK
    if (v_layers.z != NO_LAYER) rgb = track.rgb + (1.0 - track.a) * rgb;
#endif

    // Flat ground keeps its colour; slopes towards the light brighten.
    float d = dot(normalize(v_normal), u.light.xyz) - u.light.y;
    float shade = clamp(1.0 + 0.9 * d, 0.55, 1.35);
    // The linear colour is srgb_to_linear of this, and the sRGB target would
    // encode it back: the pass writes with the encoding off, and the colour
    // goes in as it is, without the two conversions.
    frag = vec4(clamp(rgb * shade, 0.0, 1.0), 1.0);
}
)";

// The low two bits of the vertex number pick the corner, so each sprite must start at a multiple
// of four. `rect` is in native pixels with y down, hence the minus in `sy`. With the anchor at
// pixel 500, rect.x -10, rect.z 20 and a scale of 2, the quad runs from 480 to 520. The bias is
// taken off while depth is still 0..1, so it is equally strong with either depth range.
constexpr std::string_view kSpritesVertex = R"(
layout(location = 0) in vec3 pos;
layout(location = 1) in float shade;
layout(location = 2) in vec4 rect;
layout(location = 3) in vec4 uv;
out vec2 v_uv;
out float v_shade;

// Sprites are pulled this many world units towards the camera, so that a
// building does not sink into the ground in front of its anchor.
const float DEPTH_BIAS = 1.5;
const float DEPTH_RANGE = 5999.0;

void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vec4 c = u.view_proj * vec4(pos, 1.0);
    vec2 ndc = c.xy / c.w;
    // The anchor on the pixel grid, so that sprites neither shimmer nor blur
    // while the view pans.
    vec2 anchor = roundEven((ndc * 0.5 + 0.5) * u.viewport);
    float sx = anchor.x + (rect.x + corner.x * rect.z) * u.sprite_scale;
    float sy = anchor.y - (rect.y + corner.y * rect.w) * u.sprite_scale;
    float z = c.z / c.w - DEPTH_BIAS / DEPTH_RANGE;
#ifndef ZERO_TO_ONE_DEPTH
    z = 2.0 * z - 1.0;
#endif
    gl_Position = vec4(sx / u.viewport.x * 2.0 - 1.0, sy / u.viewport.y * 2.0 - 1.0, z, 1.0);
    v_uv = mix(uv.xy, uv.zw, corner);
    v_shade = shade;
}
)";

// The level comes from the unaltered `v_uv`, because the sharpened `coord` moves in steps and its
// derivatives would mislead. At s = 2, fractions 0.25, 0.5 and 0.75 between two texel centres
// become 0, 0.5 and 1. The discard keeps the division by `c.a` away from zero and stops empty
// pixels from writing depth. The sign of the shade chooses translucency and its size the
// brightness. The result is linear and premultiplied, while the terrain writes encoded colour, so
// the two need different sRGB write states.
constexpr std::string_view kSpritesFragment = R"(
uniform sampler2D atlas;
in vec2 v_uv;
in float v_shade;
out vec4 frag;

// The factor by which the atlas images were enlarged.
const float BAKE = 2.0;

void main() {
    vec2 size = vec2(textureSize(atlas, 0));
    vec2 texel = v_uv * size;
    float s = u.sprite_scale / BAKE;
    float footprint = max(length(dFdx(texel)), length(dFdy(texel)));
    float lod = max(log2(max(footprint, 0.0001)), 0.0);
    vec2 coord = v_uv;
    if (s > 1.0) {
        // Sharp bilinear: texels stay crisp, with a one-pixel transition.
        vec2 t = texel - 0.5;
        vec2 i = floor(t);
        vec2 f = clamp((t - i - 0.5) * s + 0.5, 0.0, 1.0);
        coord = (i + f + 0.5) / size;
    }
    vec4 c = textureLod(atlas, coord, lod);
    if (c.a < 0.004) discard;
    float k = v_shade < 0.0 ? 0.7 : 1.0;
    float a = c.a * k;
    vec3 straight = c.rgb / c.a;
    vec3 lin = srgb_to_linear(clamp(straight * abs(v_shade), 0.0, 1.0));
    frag = vec4(lin * a, a);
}
)";

// At the far plane: laid with a depth test that passes where the stored
// depth is nearer, it covers only the pixels the ground drew.
constexpr std::string_view kShadowsVertex = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Fetched by pixel position without filtering, so the shadow layer must match the target pixel for
// pixel; a fetch outside the texture is undefined.
constexpr std::string_view kShadowsFragment = R"(
uniform sampler2D shadows;
out vec4 frag;

void main() {
    frag = texelFetch(shadows, ivec2(gl_FragCoord.xy), 0);
}
)";

// `parts` matters to the terrain fragment body alone; no other body tests those defines, so the
// default is harmless for them.
std::string stage(bool zero_to_one, bool one_probe, std::string_view body,
                  std::uint32_t parts = TERRAIN_ALL) {
    // The bodies test whether the name is defined, not its value, so defining it as 0 would still
    // switch it on.
    std::string s = zero_to_one ? "#define ZERO_TO_ONE_DEPTH 1\n" : "\n";
    if (one_probe) s += "#define ONE_PROBE_ANISOTROPY 1\n";
    // For example, parts 5 (1 + 4) compiles in the ocean and overlay lookups and leaves out the
    // track.
    if (parts & TERRAIN_WITH_OCEAN) s += "#define TERRAIN_OCEAN 1\n";
    if (parts & TERRAIN_WITH_TRACK) s += "#define TERRAIN_TRACK 1\n";
    if (parts & TERRAIN_WITH_OVERLAYS) s += "#define TERRAIN_OVERLAYS 1\n";
    // Must follow the defines and precede the body, which uses `u` and `srgb_to_linear`.
    s += kCommon;
    s += body;
    return s;
}

}  // namespace

// The terrain fragment made here has every lookup, so it can draw any tile; absent layers are
// skipped at run time by their NO_LAYER value.
MapShaderSources map_shader_sources(bool zero_to_one_depth, bool one_probe_anisotropy) {
    const auto at = [&](std::string_view body) {
        return stage(zero_to_one_depth, one_probe_anisotropy, body);
    };
    // Filled by position: the fields are all strings, so a swapped pair would still compile here
    // and fail only in GL.
    return {at(kTerrainVertex),   at(kTerrainFragment), at(kSpritesVertex),
            at(kSpritesFragment), at(kShadowsVertex),   at(kShadowsFragment)};
}

// Just the fragment stage varies, so each variant links with the same `terrain_vertex`. Tiles
// drawn with it must need nothing outside `parts`: without the ocean bit, a water tile would show
// the dark fallback colour. Samplers a variant does not use may be dropped at linking and then
// have no location.
std::string terrain_fragment_source(bool zero_to_one_depth, bool one_probe_anisotropy,
                                    std::uint32_t parts) {
    return stage(zero_to_one_depth, one_probe_anisotropy, kTerrainFragment, parts);
}

}  // namespace kelbo::render
