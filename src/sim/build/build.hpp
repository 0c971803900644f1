#pragma once
// Construction: the runner of the construction commands and the context every
// construction works in (a company's, a computer player's, a scenario's or the
// editor's), the money and permission checks before it, placement tests,
// trains bought and ended and the naming of new stations; track laying and
// what stands on the map's sites have folders of their own.
//
// This header includes every header of the folder.

#include "sim/build/context.hpp"
#include "sim/build/dispatch.hpp"
#include "sim/build/money.hpp"
#include "sim/build/naming.hpp"
#include "sim/build/placement.hpp"
#include "sim/build/precheck.hpp"
#include "sim/build/sites/sites.hpp"
#include "sim/build/track/track.hpp"
#include "sim/build/train.hpp"
