/*
 * Builds the GL objects a map renderer draws with and issues its basic draws and copies: programs,
 * terrain and atlas textures, layer framebuffers, sprite buffers. The functions keep no state of
 * their own but act on the context's current bindings, and several leave a binding changed or
 * reset to 0, so a caller binds what it needs afterwards. An atlas goes through two steps: one
 * allocates its storage and sets a cursor to the start, the other sends rows from that cursor
 * until the last level is done. Sprites are drawn either as instances straight from a buffer or as
 * indexed quads expanded on the CPU.
 */
#include "render/renderer_gl.hpp"

#include <algorithm>
#include <limits>

#include "gpu/program.hpp"

namespace kelbo::render {

// GL drawn by the CPU (Mesa's llvmpipe and its kin). Anisotropic filtering
// there takes a run of trilinear probes per lookup, several times the cost of
// the rest of the ground; the terrain then takes one probe at the level the
// anisotropic sampler would choose.
bool software_rasteriser() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Without a current context glGetString gives null; that counts as hardware.
    if (!renderer) return false;
    const std::string_view name(renderer);
    for (const std::string_view soft : {"llvmpipe", "softpipe", "SWR", "swrast"})
        if (name.find(soft) != std::string_view::npos) return true;
    return false;
}

// Ties the program's "Uniforms" block to the shared binding point, so one buffer bound there
// serves every program built here. A build error is passed on unchanged.
std::expected<gpu::Program, gpu::Error> map_program(std::string_view vertex,
                                                    std::string_view fragment,
                                                    std::string_view label) {
    auto program = gpu::build_program(vertex, fragment, label);
    if (!program) return program;
    const GLuint name = program->get();
    const GLuint block = glGetUniformBlockIndex(name, "Uniforms");
    // The index is invalid when the program has no active block of that name; binding it anyway
    // would raise a GL error.
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(name, block, UNIFORMS_BINDING);
    return program;
}

// A terrain program with its arrays on units 0..4.
std::expected<gpu::Program, gpu::Error> terrain_with_units(std::string_view vertex,
                                                           std::string_view fragment) {
    auto program = map_program(vertex, fragment, "terrain");
    if (!program) return program;
    // glUniform1i writes into the program in use, so this must come first. The units are then
    // stored in the program and need no setting again at draw time.
    glUseProgram(program->get());
    // An array that a variant does not sample has location -1, which glUniform1i silently ignores,
    // so one loop fits every variant.
    for (std::size_t i = 0; i < TERRAIN_ARRAY_NAMES.size(); ++i)
        glUniform1i(glGetUniformLocation(program->get(), TERRAIN_ARRAY_NAMES[i]),
                    static_cast<GLint>(i));
    glUseProgram(0);
    return program;
}

// A new array texture of the sheet's layers (at least one): each level
// written once, whole, with zeros for a layer whose level has not the
// right length.
gpu::Texture terrain_array(const std::vector<TextureLayer>& layers, const char* label) {
    gpu::Texture texture = gpu::make_texture(GL_TEXTURE_2D_ARRAY, label);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // An empty sheet still gets one layer of zeros, since a texture of depth 0 would have no image
    // to sample.
    const auto count = static_cast<GLsizei>(std::max<std::size_t>(layers.size(), 1));
    for (std::size_t m = 0; m < MIP_LEVELS; ++m) {
        // The side halves per level and stops at 1, as GL expects of a mip chain: 4, 2, 1, 1.
        const auto side = static_cast<GLsizei>(std::max<std::uint64_t>(TERRAIN_LAYER_SIZE >> m, 1));
        const std::size_t layer_bytes = std::size_t(side) * side * 4;
        std::vector<std::uint8_t> pixels;
        pixels.reserve(layer_bytes * static_cast<std::size_t>(count));
        for (std::size_t l = 0; l < layers.size(); ++l) {
            const Bytes& level = layers[l].levels[m];
            if (level.size() == layer_bytes)
                pixels.insert(pixels.end(), level.begin(), level.end());
            else
                pixels.resize(pixels.size() + layer_bytes, 0);
        }
        // Adds bytes only for an empty sheet; otherwise the loop has already appended exactly one
        // layer's worth for each layer.
        pixels.resize(layer_bytes * static_cast<std::size_t>(count), 0);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(m), GL_RGBA8, side, side, count, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is far higher, and a chain that stops short of 1x1 would then be
    // incomplete and not sample properly.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, MIP_LEVELS - 1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    return texture;
}

// Sends the whole atlas in one call. The budget is too large to run out, so the result of the
// second step needs no check. The atlas is consumed: its pixels are freed as the levels go out.
gpu::Texture sprite_atlas(SpriteAtlas&& atlas) {
    AtlasUpload upload{std::move(atlas)};
    gpu::Texture texture = begin_sprite_atlas(upload);
    continue_sprite_atlas(texture.get(), upload, std::numeric_limits<std::uint64_t>::max());
    return texture;
}

namespace {

// Halved per level but at least 1, the rule GL uses for its own levels: an 8x2 atlas has a level 2
// of 2x1. Allocation, length checks and uploads share these sizes, so they must stay in step with
// GL's.
std::uint64_t level_width(const SpriteAtlas& atlas, std::size_t level) {
    return std::max<std::uint64_t>(atlas.width >> level, 1);
}

std::uint64_t level_height(const SpriteAtlas& atlas, std::size_t level) {
    return std::max<std::uint64_t>(atlas.height >> level, 1);
}

}  // namespace

// Allocates the texture without sending pixels and puts the cursor at level 0, row 0. The contents
// are undefined until continue_sprite_atlas has returned true for the same upload.
gpu::Texture begin_sprite_atlas(AtlasUpload& upload) {
    gpu::Texture texture = gpu::make_texture(GL_TEXTURE_2D, "sprite atlas");
    glBindTexture(GL_TEXTURE_2D, texture.get());
    for (std::size_t i = 0; i < ATLAS_LEVELS; ++i) {
        const std::uint64_t w = level_width(upload.atlas, i), h = level_height(upload.atlas, i);
        // A level of the wrong length is sent as transparent.
        Bytes& level = upload.atlas.levels[i];
        // Fixing the lengths here lets continue_sprite_atlas read rows from each level without
        // checking again.
        if (level.size() != w * h * 4) level.assign(w * h * 4, 0);
    }
    // Storage for all the levels at once where the context has it (GL 4.2);
    // else level by level.
    if (epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage")) {
        // Takes the size of level 0 alone and derives the others by the same halving as
        // level_width and level_height.
        glTexStorage2D(GL_TEXTURE_2D, static_cast<GLsizei>(ATLAS_LEVELS), GL_RGBA8,
                       static_cast<GLsizei>(level_width(upload.atlas, 0)),
                       static_cast<GLsizei>(level_height(upload.atlas, 0)));
    } else {
        for (std::size_t i = 0; i < ATLAS_LEVELS; ++i)
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RGBA8,
                         static_cast<GLsizei>(level_width(upload.atlas, i)),
                         static_cast<GLsizei>(level_height(upload.atlas, i)), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, ATLAS_LEVELS - 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    upload.level = 0;
    upload.row = 0;
    return texture;
}

// Sends whole rows from the cursor until the budget is spent, and returns true once the last level
// is out. A budget of 0 sends nothing; a call after the end sends nothing and returns true again.
// The texture must be the one begun with this upload.
bool continue_sprite_atlas(GLuint texture, AtlasUpload& upload, std::uint64_t budget) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    std::uint64_t left = budget;
    while (upload.level < ATLAS_LEVELS && left > 0) {
        const std::size_t i = upload.level;
        const std::uint64_t w = level_width(upload.atlas, i), h = level_height(upload.atlas, i);
        const std::uint64_t row_bytes = w * 4;
        // At least one row goes out per pass, so a small budget still makes progress, and the
        // total can pass the budget by less than a row. With a width of 1024 a row is 4096 bytes:
        // a budget of 10000 sends 2 rows, leaves 1808, then sends 1 more. The upper bound is never
        // below 1, because the row returns to 0 when a level is complete.
        const std::uint64_t rows = std::clamp<std::uint64_t>(left / row_bytes, 1, h - upload.row);
        Bytes& level = upload.atlas.levels[i];
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), 0, static_cast<GLint>(upload.row),
                        static_cast<GLsizei>(w), static_cast<GLsizei>(rows), GL_RGBA,
                        GL_UNSIGNED_BYTE, level.data() + upload.row * row_bytes);
        // The last row may cost more than what is left; the minimum keeps the unsigned value from
        // wrapping round.
        left -= std::min(left, rows * row_bytes);
        upload.row += rows;
        if (upload.row == h) {
            // Swapping with an empty temporary frees the level's memory at once, where clear()
            // would keep its capacity. The pixels are gone after this, so beginning again with the
            // same upload would give transparent levels.
            Bytes().swap(level);
            ++upload.level;
            upload.row = 0;
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return upload.level == ATLAS_LEVELS;
}

// Makes a single-level texture with undefined contents, to be cleared or drawn before it is read.
// The format and type must suit the internal format even though no pixels are passed.
gpu::Texture surface_texture(GLenum internal, GLenum format, GLenum type, std::uint32_t w,
                             std::uint32_t h, std::string_view label) {
    gpu::Texture texture = gpu::make_texture(GL_TEXTURE_2D, label);
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(w),
                 static_cast<GLsizei>(h), 0, format, type, nullptr);
    // With one level only, the default mipmapped filter and level range would leave the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// The framebuffer refers to the textures without owning them, so they must outlive its use. One
// depth texture can be attached to several framebuffers, and a depth of 0 attaches none.
gpu::Framebuffer surface_framebuffer(GLuint colour, GLuint depth, std::string_view label) {
    gpu::Framebuffer fb = gpu::make_framebuffer(label);
    glBindFramebuffer(GL_FRAMEBUFFER, fb.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return fb;
}

namespace {

// Points the sprite attributes at instance `first` of a buffer of
// SpriteInstance: a range of instances on any 3.3 context.
void point_instances(GLuint layout, GLuint buffer, std::uint32_t first) {
    // Each glVertexAttribPointer records the buffer bound at that moment into the bound vertex
    // array, so both bindings must come before the calls below. Enabling the attributes and
    // setting their divisors is left to whoever made the layout.
    glBindVertexArray(layout);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const std::size_t base = std::size_t{first} * INSTANCE_BYTES;
    constexpr auto stride = static_cast<GLsizei>(INSTANCE_BYTES);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          byte_offset(base + offsetof(SpriteInstance, pos)));
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride,
                          byte_offset(base + offsetof(SpriteInstance, shade)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          byte_offset(base + offsetof(SpriteInstance, rect)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          byte_offset(base + offsetof(SpriteInstance, uv)));
}

}  // namespace

// Draws the half-open range first..end with the program and state already set. An empty or
// reversed range returns early, which also keeps the unsigned difference from wrapping. The layout
// stays bound and pointed at `first`.
void draw_instances(GLuint layout, GLuint buffer, std::uint32_t first, std::uint32_t end) {
    if (first >= end) return;
    point_instances(layout, buffer, first);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(end - first));
}

// Replaces the sprites of `quads` by the list, growing its buffers in
// powers of two.
void upload_quads(QuadSprites& quads, std::span<const SpriteInstance> sprites,
                  std::string_view label) {
    // Set before the early return, so an empty list makes draw_quads draw nothing while the
    // buffers are kept for later.
    quads.count = static_cast<std::uint32_t>(sprites.size());
    if (sprites.empty()) return;
    if (sprites.size() > quads.capacity || !quads.layout) {
        quads.capacity =
            grown_live_capacity(std::max<std::uint64_t>(quads.capacity, 1), sprites.size());
        // The vertex array records the buffers it reads, so it is made anew together with them.
        quads.layout = gpu::make_vertex_array(label);
        quads.vertices = gpu::make_buffer(label);
        quads.indices = gpu::make_buffer(label);
        glBindVertexArray(quads.layout.get());
        glBindBuffer(GL_ARRAY_BUFFER, quads.vertices.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.capacity * 4 * INSTANCE_BYTES),
                     nullptr, GL_DYNAMIC_DRAW);
        // The pattern depends on the capacity alone, not on the sprites, so it is written only
        // when the buffers grow.
        const std::vector<std::uint32_t> pattern =
            sprite_quad_indices(static_cast<std::uint32_t>(quads.capacity));
        // The element buffer binding belongs to the vertex array, so the layout must be bound
        // here; draw_quads then gets the indices by binding the layout.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quads.indices.get());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(pattern.size() * sizeof(std::uint32_t)),
                     pattern.data(), GL_STATIC_DRAW);
        constexpr auto stride = static_cast<GLsizei>(INSTANCE_BYTES);
        // No divisor is set, so the attributes advance per vertex; that is why each sprite is
        // stored four times.
        for (GLuint loc = 0; loc < 4; ++loc)
            glEnableVertexAttribArray(loc);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              byte_offset(offsetof(SpriteInstance, pos)));
        glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride,
                              byte_offset(offsetof(SpriteInstance, shade)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              byte_offset(offsetof(SpriteInstance, rect)));
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              byte_offset(offsetof(SpriteInstance, uv)));
        // Unbound so that a later element buffer binding cannot replace the one recorded in this
        // layout.
        glBindVertexArray(0);
    }
    quads.scratch.clear();
    // Sprite n takes vertices 4n to 4n + 3, so sprite 2 is at 8 to 11.
    for (const SpriteInstance& s : sprites)
        quads.scratch.insert(quads.scratch.end(), 4, s);
    glBindBuffer(GL_ARRAY_BUFFER, quads.vertices.get());
    // Overwrites the front of the buffer; older sprites may remain behind it, but draw_quads stops
    // at `count`.
    glBufferSubData(GL_ARRAY_BUFFER, 0,
                    static_cast<GLsizeiptr>(quads.scratch.size() * INSTANCE_BYTES),
                    quads.scratch.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Sprites first..end of `quads`: the corners come from gl_VertexID, which
// is the index, as in the instanced strips.
void draw_quads(const QuadSprites& quads, std::uint32_t first, std::uint32_t end) {
    end = std::min(end, quads.count);
    if (first >= end) return;
    glBindVertexArray(quads.layout.get());
    // Six indices per sprite of four bytes each: sprites 2..5 are 18 indices starting at byte 48.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - first) * 6), GL_UNSIGNED_INT,
                   byte_offset(std::size_t{first} * 6 * sizeof(std::uint32_t)));
}

// Drawing into some boxes of a layer (`part`) limits each draw to its box.
void scissor_part(bool part, const PixelBox& b) {
    // Without `part` the scissor state is left as it is. Otherwise the test stays on after the
    // call and also limits clears and blits until the caller disables it. The box counts from the
    // lower left corner, as glScissor does.
    if (!part) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(b.x), static_cast<GLint>(b.y), static_cast<GLsizei>(b.width),
              static_cast<GLsizei>(b.height));
}

// Copies the same w by h area at the same place, so nothing is scaled. GL_NEAREST is the one
// filter GL allows once `what` includes depth. The read and draw bindings stay changed, and an
// enabled scissor test clips the copy.
void blit(GLuint from, GLuint to, std::uint32_t w, std::uint32_t h, GLbitfield what) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, static_cast<GLint>(w), static_cast<GLint>(h), 0, 0,
                      static_cast<GLint>(w), static_cast<GLint>(h), what, GL_NEAREST);
}

// The texture a framebuffer draws its colour into, where the layers can be
// copied into it as raw bytes: level 0 of a 2D texture of 8-bit RGBA, in a
// context that tells (GL 4.5). Else 0.
GLuint copyable_colour_texture(GLuint framebuffer) {
    // Framebuffer 0 is the window's own surface and has no texture; the texture queries by name
    // below need GL 4.5. Past this point the framebuffer stays bound, whatever the result.
    if (framebuffer == 0 || epoxy_gl_version() < 45) return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint draw_buffer = GL_NONE;
    glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
    // If drawing goes to another buffer, the texture at attachment 0 is not the one that would
    // show the frame.
    if (draw_buffer != GL_COLOR_ATTACHMENT0) return 0;
    const auto attachment = [](GLenum what) {
        GLint value = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, what, &value);
        return value;
    };
    // Checked before the level, since asking for a texture level of an empty or renderbuffer
    // attachment is a GL error.
    if (attachment(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) != GL_TEXTURE) return 0;
    if (attachment(GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL) != 0) return 0;
    const auto name = static_cast<GLuint>(attachment(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME));
    GLint kind = 0;
    glGetTextureParameteriv(name, GL_TEXTURE_TARGET, &kind);
    // Rules out multisampled, array and cube textures, which a copy between plain 2D layers does
    // not fit.
    if (kind != GL_TEXTURE_2D) return 0;
    GLint internal = 0;
    glGetTextureLevelParameteriv(name, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    // Both formats hold four bytes a pixel and are compatible for a raw copy, which moves the
    // bytes without any sRGB conversion.
    if (internal != GL_SRGB8_ALPHA8 && internal != GL_RGBA8) return 0;
    return name;
}

}  // namespace kelbo::render
