#include "game/view/place_labels.hpp"

namespace kelbo::game {

std::vector<MapLabel> place_label_candidates(const App&, const GameSession&, const formats::Map&) {
    // TODO: the place-label builder of the map renderer (towns, industries,
    // stations with their dates); until it exists no name is offered.
    return {};
}

}  // namespace kelbo::game
