#include "sim/tick/newgame.hpp"

namespace kelbo::sim {

void newgame_setup(Sim&, World&, const NewGameSetup&) {
    // TODO: players and companies, start values, engine availability, town
    // extents, industry dates, the first week end and the opening triggers.
}

}  // namespace kelbo::sim
