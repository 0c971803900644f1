#pragma once
// Finding and opening the classic game: installation detection with the
// platform services it asks, the folder checks and kelbo's own per-user
// folders, the folder picker, the environment and the executable's path,
// folder filters, the opened archives and the data tables read from the
// executable.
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
