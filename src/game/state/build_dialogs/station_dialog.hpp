#pragma once
// The station dialog (a station of the player's with the picture of its
// buildings, its information blocks and the way to the building purchase)
// and the building purchase (the improvements still to buy, ticked one by
// one, with the picture, text and price of the one shown in detail).

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "game/buildtools/station_queries.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/view/stationview.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// Of the ids, the existing station with the most improvement bits, starting
// from a best count and id; a later station wins a tie. Ids of 0 or below
// and missing stations do not compete. The final (count, id).
std::pair<std::uint32_t, std::uint32_t> station_with_most_improvements(
    std::vector<std::int32_t> ids, std::uint32_t best_count, std::uint32_t best_id,
    const sim::Sim& sim);

// The improvement word as the picture composer takes it: the pieces of
// track and roof that follow from the track under the station, the groups
// that follow from their members, and of each exclusive set only the
// largest building.
std::uint32_t normalised_improvement_bits(std::uint32_t improvements, StationTrackFlags track);

// The picture of the station: all 0 for an id of 0 or below, a missing
// station, or a missing building record.
StationViewKey station_view_key(const sim::Sim& sim, std::int32_t station);

void draw_station_dialog(App& app, ui::UiTree& tree, std::uint32_t station);
void draw_building_purchase(App& app, ui::UiTree& tree, const BuildingPurchaseDialog& purchase);

}  // namespace kelbo::game
