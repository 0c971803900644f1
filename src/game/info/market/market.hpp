#pragma once
// The market overview and its stock ticker.
//
// This header includes every header of the folder.

#include "game/info/market/info_market.hpp"
#include "game/info/market/ticker.hpp"
