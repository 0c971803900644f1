#pragma once
// Input routing: widget events routed by id range with the values they carry,
// key bindings matched to actions, the pointer and wheel rules, and the
// editor's events.
//
// This header includes every header of the folder.

#include "game/dispatch/app_dispatch.hpp"
#include "game/dispatch/pointer_rules.hpp"
