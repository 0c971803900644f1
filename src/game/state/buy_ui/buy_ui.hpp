#pragma once
// The buy_ui folder. The engine purchase screen, for a new train or a new
// engine of one train: the engines on offer with their pictures, the
// selected engine's figures and speed table, and the list's navigation.

#include "game/state/buy_ui/engine_figures.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
