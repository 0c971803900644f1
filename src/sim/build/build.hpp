#pragma once
// Construction: the runner of the construction commands and the context every
// construction works in (a company's, a computer player's, a scenario's or the
// editor's), the money and permission checks before it, track routes planned,
// graded and laid, stations, buildings and improvements placed, rights, the
// bulldozer, trains bought and ended, station networks and the naming of new
// stations.
//
// This header includes every header of the folder.

#include "sim/build/bulldoze.hpp"
#include "sim/build/context.hpp"
#include "sim/build/demolish.hpp"
#include "sim/build/dispatch.hpp"
#include "sim/build/grade.hpp"
#include "sim/build/improve.hpp"
#include "sim/build/money.hpp"
#include "sim/build/naming.hpp"
#include "sim/build/network.hpp"
#include "sim/build/path.hpp"
#include "sim/build/placement.hpp"
#include "sim/build/precheck.hpp"
#include "sim/build/rights.hpp"
#include "sim/build/route.hpp"
#include "sim/build/station.hpp"
#include "sim/build/station_link.hpp"
#include "sim/build/tiles.hpp"
#include "sim/build/train.hpp"
