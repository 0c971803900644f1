#pragma once
// The least bodies of the screens that are not built yet: the records the
// shell reads or writes of them, the services it calls and the operations its
// events reach. Each is marked with what is missing.
//
// This header includes every header of the folder.

#include "game/later/app_dispatch_later.hpp"
#include "game/later/app_later.hpp"
#include "game/later/app_later_services.hpp"
