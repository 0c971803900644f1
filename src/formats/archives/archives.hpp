#pragma once
// Archives and what they hold raw: PK2 archives and headerless PCM samples.
//
// This header includes every header of the folder.

#include "formats/archives/pcm.hpp"
#include "formats/archives/pk2.hpp"
