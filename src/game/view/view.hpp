#pragma once
// The CPU side of the map view: the overview layers and screen-to-map points,
// the radar, the footprint preview of construction and the station view.
//
// This header includes every header of the folder.

#include "game/view/footprint_preview.hpp"
#include "game/view/key_pan.hpp"
#include "game/view/overview.hpp"
#include "game/view/place_labels.hpp"
#include "game/view/radar.hpp"
#include "game/view/stationview.hpp"
