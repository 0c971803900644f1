#pragma once
// Bringing a loaded map or save in line with the running simulation: the
// new-game normalisation, the passes after loading, repairs of known
// scenarios and damaged fields, the terrain rebuilt from the tiles, and what a
// saved game keeps in its header and trailer; the upgrade of the older
// classic layout is in upgrade/.
//
// This header includes every header of the folder.

#include "sim/convert/adapters.hpp"
#include "sim/convert/normalize.hpp"
#include "sim/convert/post_load.hpp"
#include "sim/convert/record_ids.hpp"
#include "sim/convert/rule_condition.hpp"
#include "sim/convert/save_roster.hpp"
#include "sim/convert/scenario_fixes.hpp"
#include "sim/convert/sim_post.hpp"
#include "sim/convert/terrain_rebuild.hpp"
#include "sim/convert/trailer_options.hpp"
#include "sim/convert/upgrade/upgrade.hpp"
