/*
 * Turns a piece of text such as a layer name with a cargo list into the state of the map overview.
 * The text is split at its first colon; the name is looked up among the overlay screen names, and
 * the rest is read as cargo ids for layers 0 and 5. Every check comes before the first change to
 * the app, and the interface is rebuilt once at the end.
 */
#include "game/state/info_ui/overlay_by_name.hpp"

#include <array>
#include <charconv>
#include <utility>

#include "formats/text/ascii.hpp"
#include "game/app/app.hpp"
#include "game/startup/screen_pages.hpp"
#include "game/state/overview/overview_selector.hpp"

namespace kelbo::game {
namespace {

// A decimal 0..255 with an optional "+"; from_chars stops at any overflow.
std::optional<std::uint32_t> cargo_id(std::string_view piece) {
    // from_chars takes no plus sign, so it is cut off first; a lone "+" then becomes empty and is
    // refused below.
    if (piece.starts_with('+')) piece.remove_prefix(1);
    std::uint32_t id = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
    // The end check refuses trailing text: "7x" parses as 7 but stops before the "x".
    if (piece.empty() || ec != std::errc{} || end != piece.data() + piece.size() || id > 255)
        return std::nullopt;
    return id;
}

}  // namespace

std::optional<std::uint8_t> overview_layer_named(std::string_view name) {
    // A layer's own name: the registry's "resource:IDS" forms are that
    // name with its cargos.
    if (name.find(':') != std::string_view::npos) return std::nullopt;
    const ScreenName* entry = screen_name(ScreenKind::Overlay, name);
    if (!entry) return std::nullopt;
    return entry->value;
}

std::set<std::uint32_t> overview_cargo_list(std::string_view list) {
    std::set<std::uint32_t> ids;
    while (true) {
        const auto comma = list.find(',');
        if (const auto id = cargo_id(formats::trim_ascii_space(list.substr(0, comma))))
            ids.insert(*id);
        if (comma == std::string_view::npos) return ids;
        list.remove_prefix(comma + 1);
    }
}

bool set_map_overlay_by_name(App& app, std::string_view text) {
    const GameSession* g = app.game();
    if (!g || g->editor) return false;
    const auto colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    const std::string_view argument =
        colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
    const std::optional<std::uint8_t> layer = overview_layer_named(name);
    if (!layer) return false;
    if (!app.overview.on) toggle_overview(app);
    app.overview.mode = *layer;
    // Other layers ignore the argument and keep the stored cargos; here a missing argument stores
    // an empty set.
    if (*layer == 0 || *layer == 5) {
        if (argument == "all") {
            std::set<std::uint32_t> all;
            const OverviewData& data = g->caches.overview;
            all.insert(data.supplied.begin(), data.supplied.end());
            all.insert(data.demanded.begin(), data.demanded.end());
            app.overview.cargos = std::move(all);
        } else {
            app.overview.cargos = overview_cargo_list(argument);
        }
    }
    app.rebuild_ui();
    return true;
}

}  // namespace kelbo::game
