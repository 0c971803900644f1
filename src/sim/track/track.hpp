#pragma once
// Track: the track piece record, where track may be laid and what it costs,
// and the reach of a station.
//
// This header includes every header of the folder.

#include "sim/track/reach.hpp"
#include "sim/track/rules.hpp"
#include "sim/track/track_record.hpp"
