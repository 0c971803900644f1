#pragma once
// Map editing: the editor's tools on the map (height, ground paint, rivers and
// other small layers, places and territories with the territory record), the
// editor's building steps, the refresh after an edit, new maps from a scenario
// or a PCX relief, the map's preview picture and the status codes the editing
// operations return.
//
// This header includes every header of the folder.

#include "sim/editor/brush.hpp"
#include "sim/editor/build_steps.hpp"
#include "sim/editor/height.hpp"
#include "sim/editor/layers.hpp"
#include "sim/editor/newmap/newmap.hpp"
#include "sim/editor/paint.hpp"
#include "sim/editor/places.hpp"
#include "sim/editor/refresh.hpp"
#include "sim/editor/refusal.hpp"
#include "sim/editor/strokes.hpp"
#include "sim/editor/territory_record.hpp"
