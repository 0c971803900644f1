/*
 * Packs glyph bitmaps onto horizontal shelves in a square pixel buffer and remembers them between
 * frames. A call to place first stamps every wanted glyph with the frame number, then finds room
 * for those without a slot, and collects the slots only at the end because making room can move
 * glyphs already placed. Changes to the pixels are noted as rectangles or as a full upload, and
 * the take functions hand each note over once.
 */
#include "ui/text/glyph_atlas.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kelbo::ui {
namespace {

constexpr std::uint32_t kPadding = 1;  // free pixels right of and below each glyph

}  // namespace

GlyphAtlas::GlyphAtlas(std::uint32_t initial_size, std::uint32_t max_size)
    : size_(initial_size),
      max_size_(std::max(initial_size, max_size)),
      pixels_(static_cast<std::size_t>(initial_size) * initial_size, 0) {}

std::optional<std::pair<std::uint32_t, std::uint32_t>> GlyphAtlas::allocate(std::uint32_t w,
                                                                            std::uint32_t h) {
    const std::uint32_t pw = w + kPadding, ph = h + kPadding;
    if (pw > size_ || ph > size_) return std::nullopt;
    // The first shelf that is tall enough and has room to its right wins. A shelf keeps the height
    // of the glyph that opened it: with shelves of 13 and 20 rows, a request for 15 goes to the
    // second.
    for (Shelf& shelf : shelves_) {
        if (ph <= shelf.height && shelf.x + pw <= size_) {
            const std::uint32_t x = shelf.x;
            shelf.x += pw;
            return std::pair{x, shelf.y};
        }
    }
    const std::uint32_t y = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
    if (y + ph > size_) return std::nullopt;
    shelves_.push_back({y, ph, pw});
    return std::pair{0u, y};
}

bool GlyphAtlas::try_place(Entry& entry) {
    const GlyphBitmap& b = entry.bitmap;
    // A blank glyph gets a slot of no size, so it counts as placed and takes no atlas space.
    if (b.width == 0 || b.height == 0) {
        entry.slot = GlyphSlot{0, 0, 0, 0, b.left, b.top};
        return true;
    }
    const auto at = allocate(b.width, b.height);
    if (!at) return false;
    entry.slot = GlyphSlot{at->first, at->second, b.width, b.height, b.left, b.top};
    for (std::uint32_t row = 0; row < b.height; ++row)
        std::memcpy(&pixels_[static_cast<std::size_t>(at->second + row) * size_ + at->first],
                    &b.pixels[static_cast<std::size_t>(row) * b.width], b.width);
    dirty_.push_back({at->first, at->second, b.width, b.height});
    return true;
}

// Empties the atlas and places again every glyph that had a place and is
// used in this frame; the others lose their place.
void GlyphAtlas::repack(std::uint64_t frame) {
    pixels_.assign(static_cast<std::size_t>(size_) * size_, 0);
    shelves_.clear();
    // The old rectangles describe a layout that is gone; the full upload covers everything.
    dirty_.clear();
    full_upload_ = true;
    for (auto& [key, entry] : entries_) {
        const bool had = entry.slot.has_value();
        entry.slot.reset();
        if (had && entry.last_frame == frame) try_place(entry);
    }
}

std::vector<std::optional<GlyphSlot>> GlyphAtlas::place(std::span<const GlyphKey> keys,
                                                        std::uint64_t frame,
                                                        const Rasterizer& raster) {
    std::vector<Entry*> used;
    used.reserve(keys.size());
    for (const GlyphKey& key : keys) {
        auto it = entries_.find(key);
        if (it == entries_.end()) {
            std::optional<GlyphBitmap> bitmap = raster(key);
            if (!bitmap) {
                // The null keeps the results in step with the keys. Nothing is cached, so the
                // glyph is tried again next time.
                used.push_back(nullptr);
                continue;
            }
            it = entries_.emplace(key, Entry{std::move(*bitmap), std::nullopt, frame}).first;
        }
        it->second.last_frame = frame;
        // Map entries do not move, and only entries of other frames are erased below, so these
        // pointers stay valid.
        used.push_back(&it->second);
    }
    for (Entry* entry : used) {
        if (!entry || entry->slot) continue;
        if (try_place(*entry)) continue;
        // Unused glyphs go first, then the atlas grows.
        const bool unused = std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
            return e.second.last_frame != frame;
        });
        if (unused) {
            std::erase_if(entries_, [&](const auto& e) { return e.second.last_frame != frame; });
            repack(frame);
            if (try_place(*entry)) continue;
        }
        // Doubling stops at the limit: 1024, 2048, 3000 for a limit of 3000. A glyph that still
        // finds no room keeps its bitmap without a slot and is tried again when next asked for.
        while (size_ < max_size_) {
            size_ = std::min(size_ * 2, max_size_);
            repack(frame);
            if (try_place(*entry)) break;
        }
    }
    std::vector<std::optional<GlyphSlot>> out;
    out.reserve(used.size());
    for (Entry* entry : used)
        out.push_back(entry ? entry->slot : std::nullopt);
    return out;
}

bool GlyphAtlas::take_full_upload() {
    return std::exchange(full_upload_, false);
}

std::vector<AtlasRect> GlyphAtlas::take_dirty() {
    return std::exchange(dirty_, {});
}

}  // namespace kelbo::ui
