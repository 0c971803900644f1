#pragma once
// Texts: ASCII case and blanks, Latin-1 and UTF-8, LNG text files, translation
// files with the TOML guard, and window layout files.
//
// This header includes every header of the folder.

#include "formats/text/ascii.hpp"
#include "formats/text/latin1.hpp"
#include "formats/text/lng.hpp"
#include "formats/text/toml_guard.hpp"
#include "formats/text/translation.hpp"
#include "formats/text/utf8.hpp"
#include "formats/text/win.hpp"
