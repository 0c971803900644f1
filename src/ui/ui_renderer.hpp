#pragma once
// Draws a widget tree with GL: the skin's atlas texture, the quad program,
// one growing vertex buffer for all quads of a frame, and the text engine
// (fonts, shaped-text cache, glyph atlas). Created on the thread whose GL
// context it draws with, and used only there.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "gpu/error.hpp"
#include "gpu/objects.hpp"
#include "gpu/target.hpp"
#include "ui/skin.hpp"
#include "ui/text/font_system.hpp"
#include "ui/text/text_gl.hpp"
#include "ui/text/text_layout.hpp"
#include "ui/ui.hpp"

namespace kelbo::ui {

using ClearColor = std::array<double, 4>;  // red, green, blue, alpha, 0..1

class UiRenderer {
  public:
    static constexpr std::size_t kInitialVertexCapacity = 131072;

    // Needs a current GL context. `format` is the format of the targets it
    // will draw into: on an sRGB target the atlas is sampled as sRGB and
    // colours are linearised. Errors: a shader that does not build, the font
    // library that cannot start.
    static std::expected<UiRenderer, gpu::Error> create(gpu::TextureFormat format, Skin skin);

    // Replaces the pixels of one image in the atlas (RGBA, exactly its size);
    // an unknown image or a wrong size is ignored.
    void write_image(std::uint32_t image, std::span<const std::uint8_t> pixels);
    // Empties the atlas texture down to the white block: every image waits
    // again to be placed when a frame next draws it (an image with a source
    // made again, one without keeping its pixels from the texture), so that
    // the texture holds only what the screens since drew.
    void drop_atlas();

    // Lays the tree out for the target and draws one frame into it, cleared
    // first to `clear` when given, else over what the target holds.
    void render(const gpu::Target& target, UiTree& tree, const std::optional<ClearColor>& clear);
    // The same frame over what the target holds, the interface drawn into a
    // layer of its own that is kept while the tree draws the same picture
    // (and the target's size, the script and the images stay): a frame then
    // only lays the kept layer over the target where the interface covers it.
    // The pixels are those `render` gives, but for rounding.
    void render_kept(const gpu::Target& target, UiTree& tree);
    // Whether the last frame drew the interface again (for tests and
    // measurements).
    bool layer_redrawn() const { return layer_redrawn_; }

    // The current language's script, chosen by the application before a frame.
    FontScript script = FontScript::Latin;

    bool srgb() const { return srgb_; }
    // The skin as frames paint with it: the regions of the images already in
    // the atlas texture are their places there, atlas_height its height.
    const Skin& skin() const { return skin_; }
    std::uint64_t frame_counter() const { return frame_; }
    std::size_t vertex_capacity() const { return vertex_capacity_; }
    const TextCache& text_cache() const { return text_cache_; }
    const TextPass& text_pass() const { return text_; }
    const TextPrepareStats& last_text_stats() const { return text_stats_; }
    GLuint atlas_texture() const { return atlas_.get(); }

  private:
    UiRenderer(FontSystem fonts, TextPass text)
        : fonts_(std::move(fonts)), text_(std::move(text)) {}

    // Places the images the skin packed in the atlas texture, growing it
    // once when their shelves need more rows, and copies their pixels
    // there; true when a region changed (placed, or left out for want of
    // room). A frame's new images grow the texture together: each growth
    // copies the whole texture.
    bool bring_into_atlas(std::span<const std::uint32_t> images);
    // The texture holding only the white block.
    void start_atlas();
    // Makes the texture this many rows tall, keeping the rows it has.
    void grow_atlas(std::uint32_t height);
    // Binds the framebuffer for a pass of width x height: the globals, the
    // viewport, the sRGB encoding as the targets take it, no tests.
    void begin_pass(GLuint framebuffer, std::uint32_t width, std::uint32_t height);
    // Lays the tree out, prepares its quads and text and draws them into the
    // bound framebuffer (width x height) with the interface's blending.
    void draw_tree(UiTree& tree, std::uint32_t width, std::uint32_t height,
                   const std::optional<ClearColor>& clear, GLuint framebuffer);

    FontSystem fonts_;
    TextPass text_;
    Skin skin_;
    // Per image: its pixel size, and the corner of its cell once placed.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes_;
    std::vector<std::optional<std::pair<std::uint32_t, std::uint32_t>>> cells_;
    Shelves shelves_;
    gpu::Texture atlas_;
    gpu::Program program_;
    gpu::Buffer globals_;
    gpu::VertexArray vertex_array_;
    gpu::Buffer vertices_;
    std::size_t vertex_capacity_ = 0;
    std::uint64_t frame_ = 0;
    TextCache text_cache_;
    TextPrepareStats text_stats_;
    bool srgb_ = false;
    // The kept layer: colour premultiplied by coverage, stored as the
    // target stores colour (sRGB-encoded on an sRGB target, whose blending
    // is as fast as the target's own), so that laying it over the target
    // once gives what blending its quads there one by one gives, but for
    // rounding; what it shows; the cells it covers, as quads; and the
    // program that lays it.
    gpu::Texture layer_colour_;
    gpu::Framebuffer layer_;
    std::uint32_t layer_width_ = 0, layer_height_ = 0;
    std::optional<UiTree> layer_tree_;
    FontScript layer_script_ = FontScript::Latin;
    std::uint64_t images_written_ = 0;  // counts the atlas's changes
    std::uint64_t layer_images_ = 0;
    std::vector<UiVertex> layer_cover_;
    gpu::Buffer cover_vertices_;
    std::size_t cover_capacity_ = 0;
    gpu::VertexArray cover_array_;
    gpu::Program lay_program_;
    bool layer_redrawn_ = false;
    // The last tree's quads, and its count of layers (whose glyphs the text
    // pass holds).
    std::vector<UiVertex> frame_vertices_;
    std::size_t drawn_layers_ = 0;
};

}  // namespace kelbo::ui
