/*
 * Opens embedded fonts on first use, chooses a face for each character, and supplies HarfBuzz
 * fonts for shaping and FreeType bitmaps or outlines for glyphs. A face id is an index into a
 * table that is filled once at creation. Calls that need font data go through one opening step,
 * which tries each face a single time. HarfBuzz fonts are cached per weight, but the FreeType face
 * has one current weight and size, so these are set again before glyphs are loaded. Because of
 * that shared state, calls on one object must not overlap between threads.
 */
#include "ui/text/font_system.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <unordered_map>
#include <utility>

namespace kelbo::ui {
namespace {

constexpr FT_ULong kWeightTag = FT_MAKE_TAG('w', 'g', 'h', 't');

struct FtLibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FtFaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct HbFontDeleter {
    void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};

using FtLibrary = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;
using FtFace = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;
using HbFont = std::unique_ptr<hb_font_t, HbFontDeleter>;

// One table entry: the embedded font and what is learnt when it is opened. Everything below the
// font stays at its default until then, or for good if opening fails.
struct Face {
    EmbeddedFont font;
    bool tried = false;  // opening was attempted
    // Shaping fonts before the face they read from (members die in reverse).
    FtFace ft;
    // A face without a weight axis has a single entry under key 0.
    std::map<std::uint16_t, HbFont> shaping;                   // by weight
    // In 16.16 fixed point; empty when the face has no weight axis.
    std::optional<std::pair<FT_Fixed, FT_Fixed>> weight_axis;  // min, max of wght
    std::uint32_t axis_count = 0;
    std::uint32_t weight_axis_index = 0;
    // One value per axis in the font's order, because FreeType takes the coordinates of all axes
    // together.
    std::vector<FT_Fixed> axis_defaults;
    FaceMetrics metrics;
};

}  // namespace

struct FontSystem::Impl {
    FtLibrary library;
    std::vector<Face> faces;
    std::vector<std::string_view> families;                           // distinct, in table order
    // Misses are stored as well, so a character that no face has is searched for only once per
    // family.
    std::unordered_map<std::uint64_t, std::optional<FaceId>> choice;  // (family, char)
    std::size_t opened = 0;

    ~Impl() { faces.clear(); }  // faces before the library

    // An unknown family gives families.size(). All unknown names share that index, which is sound
    // for the cache because they all lead to the same search over the whole table.
    std::size_t family_index(std::string_view family) const {
        const auto it = std::find(families.begin(), families.end(), family);
        return static_cast<std::size_t>(it - families.begin());
    }

    // Returns null for an id past the table or a face that cannot be opened. The pointer stays
    // good because the table does not grow after creation.
    Face* open(FaceId id) {
        if (id >= faces.size()) return nullptr;
        Face& face = faces[id];
        if (!face.tried) {
            // Set before the attempt, so a font that fails is not parsed again on later calls.
            face.tried = true;
            FT_Face raw = nullptr;
            // FreeType reads the bytes in place without copying them, so they must outlive the
            // face.
            if (FT_New_Memory_Face(library.get(), face.font.bytes.data(),
                                   static_cast<FT_Long>(face.font.bytes.size()), 0, &raw) == 0) {
                face.ft.reset(raw);
                ++opened;
                // Must run just once per face, since it appends to axis_defaults.
                describe(face);
            }
        }
        return face.ft ? &face : nullptr;
    }

    void describe(Face& face) {
        FT_Face ft = face.ft.get();
        // A font that is not scalable can report 0 units; 1000 keeps later divisions by the em
        // size valid.
        face.metrics.units_per_em = static_cast<float>(ft->units_per_EM ? ft->units_per_EM : 1000);
        face.metrics.ascender = static_cast<float>(ft->ascender);
        // FreeType gives depths below the baseline as negative numbers, so the sign is flipped:
        // -250 is stored as 250.
        face.metrics.descender = static_cast<float>(-ft->descender);
        FT_MM_Var* mm = nullptr;
        if (FT_HAS_MULTIPLE_MASTERS(ft) && FT_Get_MM_Var(ft, &mm) == 0) {
            face.axis_count = mm->num_axis;
            for (FT_UInt a = 0; a < mm->num_axis; ++a) {
                face.axis_defaults.push_back(mm->axis[a].def);
                if (mm->axis[a].tag == kWeightTag) {
                    face.weight_axis = {mm->axis[a].minimum, mm->axis[a].maximum};
                    face.weight_axis_index = a;
                }
            }
            // FreeType allocated the axis description, so it has to be released through the same
            // library.
            FT_Done_MM_Var(library.get(), mm);
        }
    }

    // Sets the face's design coordinates for a weight, clamped to its axis.
    void set_weight(Face& face, std::uint16_t weight) {
        if (!face.weight_axis) return;
        // Starts from the defaults so that only the weight changes and other axes, such as width,
        // stay put.
        std::vector<FT_Fixed> coords = face.axis_defaults;
        // The shift makes 16.16 fixed point: 400 becomes 26214400. On an axis from 300 to 700 a
        // request for 900 ends at 700.
        const FT_Fixed w = std::clamp<FT_Fixed>(static_cast<FT_Fixed>(weight) << 16,
                                                face.weight_axis->first, face.weight_axis->second);
        coords[face.weight_axis_index] = w;
        FT_Set_Var_Design_Coordinates(face.ft.get(), face.axis_count, coords.data());
    }
};

FontSystem::FontSystem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontSystem::FontSystem(FontSystem&&) noexcept = default;
FontSystem& FontSystem::operator=(FontSystem&&) noexcept = default;
FontSystem::~FontSystem() = default;

// Only registers the fonts. The sole failure reported is FreeType not starting; a damaged font
// shows up later as a face that does not open.
std::expected<FontSystem, std::string> FontSystem::create(std::span<const EmbeddedFont> fonts) {
    auto impl = std::make_unique<Impl>();
    FT_Library library = nullptr;
    if (const FT_Error error = FT_Init_FreeType(&library); error != 0)
        return std::unexpected("cannot start the font library: FreeType error " +
                               std::to_string(error));
    impl->library.reset(library);
    for (const EmbeddedFont& font : fonts) {
        impl->faces.emplace_back();
        impl->faces.back().font = font;
        if (std::find(impl->families.begin(), impl->families.end(), font.family) ==
            impl->families.end())
            impl->families.push_back(font.family);
    }
    return FontSystem(std::move(impl));
}

std::optional<FaceId> FontSystem::face_for(std::string_view family, char32_t c) {
    Impl& s = *impl_;
    const std::size_t fam = s.family_index(family);
    // The family index fills the high 32 bits and the character the low ones: family 1 with 'A'
    // gives 0x100000041.
    const std::uint64_t key = (static_cast<std::uint64_t>(fam) << 32) | c;
    if (const auto it = s.choice.find(key); it != s.choice.end()) return it->second;
    // Glyph index 0 means the font lacks the character. Asking opens the face, so a search opens
    // faces only until one matches.
    auto has = [&](FaceId id) {
        Face* face = s.open(id);
        return face && FT_Get_Char_Index(face->ft.get(), c) != 0;
    };
    std::optional<FaceId> found;
    // The requested family is tried first in table order, then all the others, so a character
    // missing from one family can still be drawn with another.
    for (FaceId id = 0; id < s.faces.size() && !found; ++id)
        if (s.faces[id].font.family == family && has(id)) found = id;
    for (FaceId id = 0; id < s.faces.size() && !found; ++id)
        if (s.faces[id].font.family != family && has(id)) found = id;
    s.choice.emplace(key, found);
    return found;
}

std::optional<FaceId> FontSystem::first_face(std::string_view family) {
    // Falls back to any face that opens. Going over failed faces again in the second loop costs
    // little, as open remembers them.
    for (FaceId id = 0; id < impl_->faces.size(); ++id)
        if (impl_->faces[id].font.family == family && impl_->open(id)) return id;
    for (FaceId id = 0; id < impl_->faces.size(); ++id)
        if (impl_->open(id)) return id;
    return std::nullopt;
}

// The font belongs to the face's cache: callers must not destroy it, and it lives no longer than
// this object.
hb_font_t* FontSystem::shaping_font(FaceId id, std::uint16_t weight) {
    Face* face = impl_->open(id);
    if (!face) return nullptr;
    const std::uint16_t key = face->weight_axis ? weight : 0;
    auto it = face->shaping.find(key);
    if (it == face->shaping.end()) {
        hb_face_t* hb_face = hb_ft_face_create_referenced(face->ft.get());
        HbFont font(hb_font_create(hb_face));
        // The font holds its own reference to the HarfBuzz face, which in turn holds one to the
        // FreeType face, so only the local reference is dropped.
        hb_face_destroy(hb_face);
        const int upem = static_cast<int>(face->metrics.units_per_em);
        // With the scale equal to the em size, advances come out in font units: with 1000 units
        // per em, an advance of 500 at size 20 is 10 pixels.
        hb_font_set_scale(font.get(), upem, upem);
        if (face->weight_axis) {
            const hb_variation_t variation{HB_TAG('w', 'g', 'h', 't'), static_cast<float>(weight)};
            hb_font_set_variations(font.get(), &variation, 1);
        }
        it = face->shaping.emplace(key, std::move(font)).first;
    }
    return it->second.get();
}

FaceMetrics FontSystem::metrics(FaceId id) {
    Face* face = impl_->open(id);
    return face ? face->metrics : FaceMetrics{};
}

std::optional<GlyphBitmap> FontSystem::rasterize(FaceId id, std::uint32_t glyph,
                                                 std::uint16_t weight, float size) {
    Face* face = impl_->open(id);
    // The negated comparison turns away NaN as well as zero and negative sizes.
    if (!face || !(size > 0.0f) || size > 4096.0f) return std::nullopt;
    // The face still has the weight of whichever call came last, so it is set before each load.
    impl_->set_weight(*face, weight);
    FT_Face ft = face->ft.get();
    // Sizes are in 1/64 point, and at 72 dpi a point is one pixel: 12.5 becomes 800. The width of
    // 0 means the same as the height.
    if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72) != 0)
        return std::nullopt;
    // Unhinted outlines keep glyph shapes consistent with the unhinted
    // advances the layout uses.
    if (FT_Load_Glyph(ft, glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) return std::nullopt;
    // This bitmap belongs to the face's glyph slot and is overwritten by the next load, hence the
    // copy below.
    const FT_Bitmap& bm = ft->glyph->bitmap;
    // Only 8-bit coverage is accepted. A glyph without rows, such as a space, passes whatever its
    // mode and gives an empty bitmap.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.rows != 0) return std::nullopt;
    GlyphBitmap out;
    out.width = bm.width;
    out.height = bm.rows;
    out.left = ft->glyph->bitmap_left;
    out.top = ft->glyph->bitmap_top;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        // Rows in the source may be padded to a longer pitch, so they are copied one by one into a
        // tightly packed buffer.
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * out.width, row, out.width);
    }
    return out;
}

// Builds a path string of M, L, Q, C and Z commands. No value means that loading or walking the
// glyph failed; an empty string means that there is nothing to trace.
std::optional<std::string> FontSystem::outline(FaceId id, std::uint32_t glyph,
                                               std::uint16_t weight) {
    Face* face = impl_->open(id);
    if (!face) return std::nullopt;
    impl_->set_weight(*face, weight);
    FT_Face ft = face->ft.get();
    // Unscaled loading gives coordinates in font units with y pointing up, so no size has to be
    // set first.
    if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return std::nullopt;
    if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return std::string{};
    std::string path;
    // FreeType's callbacks take plain functions; the state rides in `user`.
    struct Writer {
        std::string& out;
        // Writes the letter and then each point as two numbers, each followed by a space: M with
        // (10, 20) gives "M10 20 ".
        void add(char op, std::initializer_list<const FT_Vector*> points) {
            out += op;
            for (const FT_Vector* v : points) {
                out += std::to_string(v->x);
                out += ' ';
                out += std::to_string(v->y);
                out += ' ';
            }
        }
    } writer{path};
    FT_Outline_Funcs callbacks{};
    callbacks.move_to = [](const FT_Vector* to, void* user) {
        auto& w = *static_cast<Writer*>(user);
        // FreeType does not announce the end of a contour, so the start of the next one closes it;
        // the last is closed after the walk.
        if (!w.out.empty()) w.out += "Z ";
        w.add('M', {to});
        // Zero tells FreeType to carry on; any other value would stop the walk with an error.
        return 0;
    };
    callbacks.line_to = [](const FT_Vector* to, void* user) {
        static_cast<Writer*>(user)->add('L', {to});
        return 0;
    };
    callbacks.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
        static_cast<Writer*>(user)->add('Q', {control, to});
        return 0;
    };
    callbacks.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to,
                            void* user) {
        static_cast<Writer*>(user)->add('C', {c1, c2, to});
        return 0;
    };
    if (FT_Outline_Decompose(&ft->glyph->outline, &callbacks, &writer) != 0) return std::nullopt;
    if (!path.empty()) path += 'Z';
    return path;
}

std::size_t FontSystem::face_count() const {
    return impl_->faces.size();
}

std::string_view FontSystem::family(FaceId id) const {
    return id < impl_->faces.size() ? impl_->faces[id].font.family : std::string_view{};
}

// The name stored in the font file itself, which may differ from the table's family name. Unlike
// family, this opens the face.
std::string FontSystem::file_family(FaceId id) {
    Face* face = impl_->open(id);
    return face && face->ft->family_name ? face->ft->family_name : "";
}

// Counts the faces that opened successfully, each once; failed attempts are left out.
std::size_t FontSystem::opened_count() const {
    return impl_->opened;
}

}  // namespace kelbo::ui
