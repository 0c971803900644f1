#pragma once
// The map's tiles: the ordered objects that stand on a tile and their
// structure record, the derived marks and shade of tile byte 6, inclusive tile
// rectangles, building footprints placed on the map, and farm fields with the
// ground redraw.
//
// This header includes every header of the folder.

#include "sim/map/fields.hpp"
#include "sim/map/footprint.hpp"
#include "sim/map/struct_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/map/tilemark.hpp"
