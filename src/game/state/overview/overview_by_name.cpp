// The overview opened on a layer by name, as the windowless mode asks.
#include <charconv>
#include <set>

#include "game/app/app.hpp"
#include "game/later/app_later_services.hpp"
#include "game/state/overview/overview_selector.hpp"

namespace kelbo::game {

namespace {

// "3,5" as cargo ids; none for an empty list or a part that is no id.
std::optional<std::set<std::uint32_t>> cargo_ids(std::string_view list) {
    std::set<std::uint32_t> ids;
    while (true) {
        // Each round takes the text before the next comma; without a comma, substr reaches the
        // end. "3,5" yields 3, then 5. A trailing comma as in "3," leaves an empty part, and the
        // whole list is refused.
        const auto comma = list.find(',');
        const std::string_view part = list.substr(0, comma);
        std::uint32_t id = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), id);
        // from_chars skips no blanks and stops at the first odd character, so the end test rejects
        // "3, 5" and "3x" rather than taking part of them. The bound of 255 matches the byte-wide
        // cargo ids of the overview's data.
        if (part.empty() || ec != std::errc{} || end != part.data() + part.size() || id > 255)
            return std::nullopt;
        ids.insert(id);
        if (comma == std::string_view::npos) return ids;
        list.remove_prefix(comma + 1);
    }
}

}  // namespace

bool set_map_overlay_by_name(App& app, std::string_view layer) {
    const GameSession* g = app.game();
    if (!g || g->editor) return false;
    static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 5> NAMED{
        {{"resource", 0}, {"stations", 1}, {"grade", 2}, {"traffic", 3}, {"company", 4}}};
    std::optional<std::uint8_t> mode;
    std::optional<std::set<std::uint32_t>> cargos;
    const bool all = layer == "resource:all";
    // "resource:3,5" matches no entry of NAMED, so its mode is set here.
    if (layer.starts_with("resource:") && !all) {
        cargos = cargo_ids(layer.substr(9));
        if (!cargos) return false;
        mode = 0;
    }
    for (const auto& [name, m] : NAMED)
        if (layer == name || (all && name == "resource")) mode = m;
    // Everything is checked before the first change to the app, so an unknown name or a bad list
    // leaves the overview as it was.
    if (!mode) return false;
    if (!app.overview_on) toggle_overview(app);
    app.overview_mode = *mode;
    if (all) {
        const auto& cache = app.overview_cache;
        // These ids join the cargos already chosen, while a list given by number replaces the
        // choice.
        app.overview_cargos.insert(cache.supplied.begin(), cache.supplied.end());
        app.overview_cargos.insert(cache.demanded.begin(), cache.demanded.end());
    }
    if (cargos) app.overview_cargos = std::move(*cargos);
    app.rebuild_ui();
    return true;
}

}  // namespace kelbo::game
