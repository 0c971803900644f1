#pragma once
// The options folder. The Options window: the rows of its setting tabs and
// the key-binding texts (option_rows), its state while open (options_state),
// its drawing (options_draw), what its widgets and keys do with the settings
// changes they make (options_actions, with the keys in options_keys.cpp),
// and the gameplay fixes it shows and sets (options_fixes).
//
// This header includes every header of the folder.

#include "game/options/option_rows.hpp"
#include "game/options/options_actions.hpp"
#include "game/options/options_draw.hpp"
#include "game/options/options_fixes.hpp"
#include "game/options/options_state.hpp"
