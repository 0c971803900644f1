#pragma once
// The player's settings and the program's texts: config.toml read and written,
// key bindings and key names, the language state with every text lookup, the
// translation catalogue and the built-in translations, the program's own
// English texts and typing into text lines.
//
// This header includes every header of the folder.

#include "game/settings/app_strings.hpp"
#include "game/settings/builtin_translations.hpp"
#include "game/settings/config.hpp"
#include "game/settings/key_names.hpp"
#include "game/settings/keys.hpp"
#include "game/settings/lang.hpp"
#include "game/settings/text_input.hpp"
#include "game/settings/translation_catalog.hpp"
