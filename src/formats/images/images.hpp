#pragma once
// Pictures: sprite banks with their frame decoders and palettes, and PCX images.
//
// This header includes every header of the folder.

#include "formats/images/lad.hpp"
#include "formats/images/lad_decode.hpp"
#include "formats/images/lad_palette.hpp"
#include "formats/images/pcx.hpp"
