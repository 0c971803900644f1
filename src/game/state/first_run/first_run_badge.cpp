// The game-folder screen's badge: a drawing of our own, rendered through
// librsvg. Its two texts are turned into outline paths with the embedded
// sans-serif face before the document is parsed, so no font of the machine
// is ever looked up and the badge looks the same everywhere.

#include <cairo.h>
#include <hb.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "game/state/first_run/first_run.hpp"
#include "ui/text/font_system.hpp"
#include "ui/text/fonts.hpp"

namespace kelbo::game {
namespace {

// The family text_paths asks the font system for. If the embedded set holds no face of this name,
// both texts come back empty and the badge is drawn without them.
constexpr std::string_view kFamily = "Libre Franklin";

// The document up to its texts, 512 by 512 user units, and after them.
constexpr std::string_view kBadgeHead =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
<defs>
  <clipPath id="disc"><circle cx="256" cy="256" r="236"/></clipPath>
  <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#1d2b4f"/><stop offset="0.55" stop-color="#c2553a"/>
    <stop offset="0.8" stop-color="#f2a65a"/><stop offset="1" stop-color="#f2a65a"/>
  </linearGradient>
  <radialGradient id="halo" cx="372" cy="292" r="120" gradientUnits="userSpaceOnUse">
    <stop offset="0" stop-color="#fff1b8"/><stop offset="0.6" stop-color="#ffd166"/>
    <stop offset="1" stop-color="#ffd166" stop-opacity="0"/>
  </radialGradient>
  <linearGradient id="boiler" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#3b4a5c"/><stop offset="0.5" stop-color="#22303f"/>
    <stop offset="1" stop-color="#111a24"/>
  </linearGradient>
</defs>
<g clip-path="url(#disc)">
  <rect x="0" y="0" width="512" height="512" fill="url(#sky)"/>
  <circle cx="372" cy="292" r="120" fill="url(#halo)"/>
  <circle cx="372" cy="292" r="58" fill="#ffd27a"/>
  <path d="M0 330 Q90 262 190 300 T380 286 Q450 270 512 300 L512 400 L0 400 Z" fill="#7a3b2e"/>
  <path d="M0 356 Q120 310 240 342 T512 330 L512 400 L0 400 Z" fill="#4e2a24"/>
  <g fill="#f4ede4">
    <circle cx="214" cy="206" r="17" opacity="0.95"/>
    <circle cx="244" cy="180" r="23" opacity="0.85"/>
    <circle cx="284" cy="150" r="29" opacity="0.7"/>
    <circle cx="334" cy="118" r="34" opacity="0.55"/>
    <circle cx="390" cy="88" r="38" opacity="0.4"/>
    <circle cx="452" cy="60" r="40" opacity="0.25"/>
  </g>
  <rect x="0" y="376" width="512" height="136" fill="#2a1a15"/>
  <g fill="#6b4632">
    <rect x="20" y="377" width="16" height="10" rx="2"/><rect x="56" y="377" width="16" height="10" rx="2"/>
    <rect x="92" y="377" width="16" height="10" rx="2"/><rect x="128" y="377" width="16" height="10" rx="2"/>
    <rect x="164" y="377" width="16" height="10" rx="2"/><rect x="200" y="377" width="16" height="10" rx="2"/>
    <rect x="236" y="377" width="16" height="10" rx="2"/><rect x="272" y="377" width="16" height="10" rx="2"/>
    <rect x="308" y="377" width="16" height="10" rx="2"/><rect x="344" y="377" width="16" height="10" rx="2"/>
    <rect x="380" y="377" width="16" height="10" rx="2"/><rect x="416" y="377" width="16" height="10" rx="2"/>
    <rect x="452" y="377" width="16" height="10" rx="2"/><rect x="488" y="377" width="16" height="10" rx="2"/>
  </g>
  <rect x="0" y="375" width="512" height="7" fill="#b9c2cc"/>
  <rect x="0" y="375" width="512" height="2" fill="#e6ebf0"/>
  <g>
    <path d="M132 372 L170 334 L170 372 Z" fill="#22303f"/>
    <rect x="160" y="328" width="314" height="10" fill="#a8322a"/>
    <rect x="170" y="270" width="232" height="60" rx="26" fill="url(#boiler)"/>
    <rect x="230" y="270" width="8" height="60" fill="#c9a227"/>
    <rect x="300" y="270" width="8" height="60" fill="#c9a227"/>
    <rect x="370" y="270" width="8" height="60" fill="#c9a227"/>
    <path d="M190 272 L192 236 L214 236 L216 272 Z" fill="#22303f"/>
    <rect x="184" y="228" width="38" height="10" rx="3" fill="#c9a227"/>
    <path d="M262 272 Q262 246 280 246 Q298 246 298 272 Z" fill="#c9a227"/>
    <path d="M326 272 Q326 252 340 252 Q354 252 354 272 Z" fill="#1b2430"/>
    <circle cx="168" cy="286" r="11" fill="#ffe08a"/>
    <circle cx="168" cy="286" r="5" fill="#fff8dc"/>
    <rect x="396" y="226" width="78" height="104" fill="#8e2a24"/>
    <rect x="388" y="218" width="94" height="12" rx="3" fill="#5e1b17"/>
    <rect x="414" y="242" width="40" height="34" fill="#c9a227"/>
    <rect x="419" y="247" width="30" height="24" fill="#ffd27a"/>
  </g>
  <g>
    <circle cx="188" cy="358" r="17" fill="#111a24" stroke="#c9a227" stroke-width="3"/>
    <circle cx="446" cy="356" r="19" fill="#111a24" stroke="#c9a227" stroke-width="3"/>
    <g stroke="#5b6b7c" stroke-width="4">
      <circle cx="248" cy="343" r="32" fill="#111a24"/>
      <circle cx="316" cy="343" r="32" fill="#111a24"/>
      <circle cx="384" cy="343" r="32" fill="#111a24"/>
      <path d="M248 313 L248 373 M218 343 L278 343 M227 322 L269 364 M227 364 L269 322"/>
      <path d="M316 313 L316 373 M286 343 L346 343 M295 322 L337 364 M295 364 L337 322"/>
      <path d="M384 313 L384 373 M354 343 L414 343 M363 322 L405 364 M363 364 L405 322"/>
    </g>
    <g fill="#c9a227">
      <circle cx="248" cy="343" r="7"/><circle cx="316" cy="343" r="7"/><circle cx="384" cy="343" r="7"/>
    </g>
    <rect x="240" y="350" width="152" height="7" rx="3" fill="#9aa5b1"/>
  </g>
)svg";

// Opens by closing the clipped group that the head leaves open, so texts placed between the two
// parts are cut to the disc while the rings are not. The rings do not overlap: radius 236 with
// stroke 8 covers 232 to 240, and radius 248 with stroke 14 covers 241 to 255, just inside the 256
// units from centre to edge.
constexpr std::string_view kBadgeTail = R"svg(</g>
<circle cx="256" cy="256" r="236" fill="none" stroke="#c9a227" stroke-width="8"/>
<circle cx="256" cy="256" r="248" fill="none" stroke="#2a1a15" stroke-width="14"/>
</svg>
)svg";

// One line of text as outline paths of the embedded face, centred on `cx`
// with `spacing` units after every letter but the last.
std::string text_paths(ui::FontSystem& fonts, std::string_view text, float size,
                       std::uint16_t weight, float spacing, float cx, float baseline,
                       std::string_view fill) {
    // Without a face or a shaping font the result is an empty string, which leaves the surrounding
    // document well formed.
    const auto face = fonts.first_face(kFamily);
    if (!face) return {};
    hb_font_t* font = fonts.shaping_font(*face, weight);
    if (!font) return {};
    // Font units to user units: at size 42 and 1000 units per em, k is 0.042 and an advance of 600
    // becomes 25.2.
    const float k = size / fonts.metrics(*face).units_per_em;

    // The glyph and position arrays fetched below point into this buffer, so it has to outlive
    // both loops.
    std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(),
                                                                      &hb_buffer_destroy);
    hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    // Fills in direction, script and language from the text itself; hb_shape needs a direction to
    // be set before it runs.
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(font, buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), &count);

    float width = 0;
    // The width has to be known before the first glyph is placed, since the start is found by
    // stepping back half of it from `cx`. Five glyphs with spacing 6 add four gaps, 24 units, to
    // their advances.
    for (unsigned i = 0; i < count; ++i)
        width += static_cast<float>(pos[i].x_advance) * k + (i + 1 < count ? spacing : 0.0f);
    float x = cx - width / 2;
    std::string out = fmt::format("<g fill=\"{}\">", fill);
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, `codepoint` holds a glyph index of the face, not a Unicode value. Font
        // outlines have y pointing up and SVG has it pointing down, hence the negative y scale and
        // the subtracted y offset. A glyph without an outline writes no path but still moves the
        // pen below.
        if (auto d = fonts.outline(*face, info[i].codepoint, weight); d && !d->empty())
            out += fmt::format(
                "<path transform=\"translate({:.3f} {:.3f}) scale({:.6f} {:.6f})\" d=\"{}\"/>",
                x + static_cast<float>(pos[i].x_offset) * k,
                baseline - static_cast<float>(pos[i].y_offset) * k, k, -k, *d);
        // The last glyph adds its spacing here too, unlike in the width, but `x` is not read again
        // after it.
        x += static_cast<float>(pos[i].x_advance) * k + spacing;
    }
    out += "</g>\n";
    return out;
}

// Joins head, texts and tail into one complete document. If the font system cannot be created the
// texts are left out, and the tail still closes what the head opened.
std::string badge_document() {
    std::string doc(kBadgeHead);
    if (auto fonts = ui::FontSystem::create(ui::embedded_fonts())) {
        // Both lines are centred on x 256, and their baselines 450 and 472 lie on the dark ground
        // that starts at y 376. The ampersand of the second text needs no XML escape, because the
        // string goes to the shaper and only path data reaches the document.
        doc += text_paths(*fonts, "KELBO", 42, 700, 6, 256, 450, "#c9a227");
        doc += text_paths(*fonts, "STEAM & STEEL", 13, 400, 3, 256, 472, "#e8d9b5");
    }
    doc += kBadgeTail;
    return doc;
}

}  // namespace

// Turns premultiplied RGBA bytes into straight ones in place, by dividing each colour by its alpha
// with rounding. With alpha 128 a stored 64 becomes (64 * 255 + 64) / 128 = 128. The result is
// capped at 255, which matters when a colour byte is larger than its alpha: 130 over 128 would
// give 259.
void straight_alpha(std::span<std::uint8_t> rgba) {
    // Written as `i + 3 < size` so that an empty span does not wrap below zero; a trailing group
    // of fewer than four bytes is left as it is.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        // Alpha 0 would divide by zero, and at 255 both forms are equal.
        if (a == 0 || a == 255) continue;
        for (std::size_t c = 0; c < 3; ++c)
            rgba[i + c] =
                static_cast<std::uint8_t>(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
    }
}

// Draws the badge as a square of `px` by `px` straight-alpha pixels. A document that does not
// parse, a surface that cannot be made or a failed rendering each give nullopt, never a partly
// filled image.
std::optional<ui::UiImage> render_game_folder_illustration(std::uint32_t px) {
    // The upper bound keeps the side within cairo's int sizes and the pixel buffer at no more than
    // 4096 * 4096 * 4 bytes, 64 MiB.
    px = std::clamp<std::uint32_t>(px, 16, 4096);
    const std::string doc = badge_document();
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(doc.data()), doc.size(), &error);
    if (!handle) {
        if (error) g_error_free(error);
        return std::nullopt;
    }
    // Releases the handle on every return from here on; the raw pointer stays in use for the
    // rendering call.
    std::unique_ptr<RsvgHandle, decltype(&g_object_unref)> owned(handle, &g_object_unref);

    const int side = static_cast<int>(px);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side), &cairo_surface_destroy);
    // cairo reports a failed creation through the status of the returned surface and not by a null
    // pointer, so the status is what has to be tested.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    {
        // The inner scope destroys the drawing context before the surface's pixels are read.
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                              &cairo_destroy);
        // Maps the 512 user units onto the pixel side, for example 0.5 for 256 pixels. The
        // viewport below therefore stays 512 by 512 whatever `px` is.
        const double scale = static_cast<double>(px) / 512.0;
        cairo_scale(cr.get(), scale, scale);
        const RsvgRectangle viewport{0, 0, 512, 512};
        if (!rsvg_handle_render_document(handle, cr.get(), &viewport, &error)) {
            if (error) g_error_free(error);
            return std::nullopt;
        }
    }
    // Pending drawing must reach the image memory before the bytes are read directly.
    cairo_surface_flush(surface.get());

    // Cairo keeps premultiplied pixels as native 32-bit words A, R, G, B;
    // the interface wants the bytes R, G, B, A.
    ui::UiImage image;
    image.width = px;
    image.height = px;
    image.pixels.resize(static_cast<std::size_t>(px) * px * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // The step between rows comes from cairo, while the output rows are packed without gaps.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (std::uint32_t y = 0; y < px; ++y) {
        for (std::uint32_t x = 0; x < px; ++x) {
            std::uint32_t word;
            // Reading a whole native word makes the shifts below independent of the machine's byte
            // order. The word 0x80402010 is written as the bytes 40 20 10 80 in hexadecimal: R, G,
            // B, then alpha.
            std::memcpy(&word, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
            std::uint8_t* out = &image.pixels[(static_cast<std::size_t>(y) * px + x) * 4];
            out[0] = static_cast<std::uint8_t>(word >> 16);
            out[1] = static_cast<std::uint8_t>(word >> 8);
            out[2] = static_cast<std::uint8_t>(word);
            out[3] = static_cast<std::uint8_t>(word >> 24);
        }
    }
    // Runs after the reordering because it expects alpha in the fourth byte of each pixel.
    straight_alpha(image.pixels);
    return image;
}

}  // namespace kelbo::game
