#pragma once
// Finding the classic game: installation detection with the platform
// services it asks, the folder checks and kelbo's own per-user folders and
// files, the folder picker, the environment and the executable's path, and
// the car codes read from the executable.
//
// This header includes every header of the folder.

#include "game/install/data_tables.hpp"
#include "game/install/environment.hpp"
#include "game/install/executable_path.hpp"
#include "game/install/folder_picker.hpp"
#include "game/install/folders.hpp"
#include "game/install/install_detect.hpp"
#include "game/install/install_platform.hpp"
#include "game/install/user_dirs.hpp"
