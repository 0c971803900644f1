#pragma once
// The text engine: the embedded fonts and the font system that chooses a face
// for each character, shaping and layout without GL, text styles by role,
// Unicode upper-casing, the glyph atlas and the GL text pass.
//
// This header includes every header of the folder.

#include "ui/text/font_system.hpp"
#include "ui/text/fonts.hpp"
#include "ui/text/glyph_atlas.hpp"
#include "ui/text/text_case.hpp"
#include "ui/text/text_gl.hpp"
#include "ui/text/text_layout.hpp"
#include "ui/text/text_style.hpp"
