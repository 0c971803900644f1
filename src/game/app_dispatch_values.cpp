// List selections and pointer positions on pictures.
#include <bit>
#include <cmath>

#include "game/app_dispatch.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/records.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint8_t CUE_LIST_MOUSE = 2;
constexpr std::uint8_t CUE_LIST_KEYS = 3;

std::pair<float, float> fractions(std::uint64_t value) {
    return {std::bit_cast<float>(static_cast<std::uint32_t>(value)),
            std::bit_cast<float>(static_cast<std::uint32_t>(value >> 32))};
}

void changed_by_id(App& app, const ui::UiEvent& e) {
    GameSession* g = app.game();
    switch (e.id) {
        case 5160:
        case 5161:
            // TODO: the train window's two list selections (construction screens).
            if (g) app.rebuild_ui();
            return;
        case 7210:
        case 7211:
            if (g && g->editor) {
                g->editor->list_selection[e.id - 7210] = e.value;
                app.rebuild_ui();
            }
            return;
        case 340:
            // TODO: the main window's list box rows (in-game window).
            app.rebuild_ui();
            return;
        case 450:
        case 490:
            // TODO: the setup map and campaign rows (front-end screens).
            if (FrontEndState* fe = app.front_end(); fe && e.id == 490) {
                fe->campaign_row = e.value;
                fe->starting_bonus = 0;
            }
            app.rebuild_ui();
            return;
        default:
            // TODO: event history 13002, the Save/Load browser row 9000, the
            // editor modals' lists and the Options rows belong to their screens.
            return;
    }
}

}  // namespace

std::optional<std::pair<std::int32_t, std::int32_t>> station_tile(const formats::Map& map,
                                                                  std::int32_t id) {
    if (id < 1) return std::nullopt;
    const auto s = sim::find_record<sim::StationRecord>(map, static_cast<std::uint32_t>(id));
    if (!s) return std::nullopt;
    return std::pair{s->get(sim::StationRecord::station_x), s->get(sim::StationRecord::station_y)};
}

void value_changed(App& app, const ui::UiEvent& e) {
    if (e.id == 120) {
        if (!app.click_dispatch) return;
        app.audio_requests.push_back(AudioRequest::play_cue(CUE_LIST_MOUSE));
        // TODO: `info_row_activate` with the row (information panels).
        return;
    }
    changed_by_id(app, e);
    app.audio_requests.push_back(
        AudioRequest::play_cue(app.click_dispatch ? CUE_LIST_MOUSE : CUE_LIST_KEYS));
}

void picture_point(App& app, const ui::UiEvent& e) {
    const auto [fx, fy] = fractions(e.value);
    GameSession* g = app.game();
    if (e.id == 320 && g && g->save_thumbnail) {
        g->camera.x = fx * static_cast<float>(g->save_thumbnail->width);
        g->camera.y = fy * static_cast<float>(g->save_thumbnail->height);
        return;
    }
    if (e.id == 14090) {
        // TODO: the Reports chart's hover flag and position (finance reports).
        app.rebuild_ui();
        return;
    }
    // TODO: the Options sliders (8000-8999), the territory map (11020), the
    // route map pick (5167: `nearest_station`, then `add_train_stop`) and the
    // Start New Company sliders (724, 725) need their screens' state.
}

}  // namespace kelbo::game
