#pragma once
// The construction command runner (Sim::run_build_command, declared with the
// Sim): cost and permission check, dispatch, and the triggers the command
// raised.

#include "sim/world.hpp"
