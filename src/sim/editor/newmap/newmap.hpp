#pragma once
// New maps: a map made from a scenario or from a PCX relief, and the map's
// preview picture.
//
// This header includes every header of the folder.

#include "sim/editor/newmap/editor_pcx.hpp"
#include "sim/editor/newmap/new_map.hpp"
#include "sim/editor/newmap/preview.hpp"
