#pragma once
// The GL text pass: glyphs of the prepared text areas rasterised into a
// single-channel glyph atlas and drawn as quads, clipped on the CPU to each
// area's bounds, one vertex range per layer so that every layer's text lies
// over its quads and under the next layer.

#include <cstdint>
#include <expected>
#include <vector>

#include "gpu/error.hpp"
#include "gpu/objects.hpp"
#include "ui/text/glyph_atlas.hpp"
#include "ui/text/text_layout.hpp"

namespace kelbo::ui {

class TextPass {
  public:
    // Needs a current GL context.
    static std::expected<TextPass, gpu::Error> create();

    // Rasterises and places the frame's glyphs and uploads the quads of every
    // layer. Glyphs that find no room in the atlas are left out this frame.
    void prepare(FontSystem& fonts, const std::vector<std::vector<TextArea>>& areas,
                 std::uint64_t frame, bool srgb);
    // Draws one layer's text into the bound framebuffer; the globals buffer
    // must be bound at uniform binding 0 and blending set.
    void draw(std::size_t layer) const;

    const GlyphAtlas& atlas() const { return atlas_; }
    // Glyph quads of a layer in the last prepared frame.
    const std::vector<UiVertex>& layer_vertices(std::size_t layer) const;

  private:
    TextPass() = default;
    void upload_atlas();

    gpu::Program program_;
    gpu::VertexArray vertex_array_;
    gpu::Buffer vertices_;
    std::size_t capacity_ = 0;
    gpu::Texture texture_;
    std::uint32_t texture_size_ = 0;
    GlyphAtlas atlas_;
    // One renderer a layer position: grown to the layers of a frame, never shrunk.
    std::vector<std::vector<UiVertex>> layers_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_;
};

}  // namespace kelbo::ui
