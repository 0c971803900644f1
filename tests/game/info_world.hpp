#pragma once
// A small running game for the reading layer's tests: an empty map of the
// full layout, records added by kind, the classic tables and a language
// without classic texts (tests add what they need).

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/exe/exe_tables.hpp"
#include "game/info/info_ctx.hpp"
#include "game/settings/app_strings.hpp"
#include "game/settings/lang.hpp"
#include "sim/core/records.hpp"
#include "sim/world/world.hpp"
#include "support/empty_map.hpp"

namespace kelbo::game::info_test {

struct InfoWorld {
    sim::Sim sim;
    formats::ExeTables data;
    Lang lang = Lang::create(std::nullopt, {}, "en");
    formats::Bytes image = formats::Bytes(formats::DATA_IMAGE_SIZE, 0);

    explicit InfoWorld(std::uint32_t side = 16) { sim.map = support::empty_map(side); }

    // A new record of the kind, `size` bytes (the pool's own length by default).
    template <typename Layout>
    std::int32_t add(std::optional<std::size_t> size = std::nullopt) {
        const std::size_t n = size.value_or(sim.map.pool(Layout::pool).record_size);
        return static_cast<std::int32_t>(
            *sim::pool_alloc(sim.map, Layout::pool, formats::Bytes(n, 0)));
    }
    template <typename Layout>
    sim::RecordSpan<Layout> rec(std::int32_t id) {
        return *sim::find_record_mut<Layout>(sim.map, id);
    }
    formats::Bytes& bytes(formats::MapPool pool, std::int32_t id) {
        return *sim::pool_get_mut(sim.map.pool(pool), static_cast<std::uint64_t>(id));
    }
    // Text bytes written into record `id` at `at` (a name), no NUL added.
    void put_text(formats::MapPool pool, std::int32_t id, std::size_t at, std::string_view text) {
        formats::Bytes& b = bytes(pool, id);
        std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    }
    InfoCtx ctx(std::int32_t minutes = 1860 * 483840) const {
        return InfoCtx::at(sim, data, lang, minutes);
    }
    // Classic texts by number, as default2.lng would hold them.
    void classic_texts(std::map<std::uint32_t, std::string> texts,
                       std::vector<formats::LngSection> sections = {}) {
        formats::LngTable t;
        t.texts = std::move(texts);
        t.sections = std::move(sections);
        lang.merged = std::move(t);
    }
    // A translation of one built-in text.
    void translate(std::string_view english, std::string text) {
        const auto it = std::find(APP_STRINGS.begin(), APP_STRINGS.end(), english);
        lang.app[APP_STRING_FIRST_ID + static_cast<std::uint32_t>(it - APP_STRINGS.begin())] =
            std::move(text);
    }
    // Writes a little-endian value of `width` bytes at a classic address of
    // the data image.
    void poke(std::uint32_t va, std::uint64_t value, std::size_t width) {
        for (std::size_t k = 0; k < width; ++k)
            image[va - formats::DATA_IMAGE_BASE + k] = static_cast<std::uint8_t>(value >> (8 * k));
        data.data_image = *formats::DataImage::from_bytes(image);
    }
    void set_tile_territory(std::int32_t x, std::int32_t y, std::uint8_t n) {
        sim.map.tiles[static_cast<std::size_t>(y) * sim.map.width + static_cast<std::size_t>(x)]
            .set(formats::TileFields::territory, n);
    }
};

}  // namespace kelbo::game::info_test
