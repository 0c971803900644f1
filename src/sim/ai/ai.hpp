#pragma once
// The computer players: each computer person's monthly turn, and what a
// computer company does in it: start a first line between two cities, grow its
// network a city at a time, place stations near places, pick engines and stops
// for its trains, review its fleet, buy industries and keep its finances.
//
// This header includes every header of the folder.

#include "sim/ai/engine.hpp"
#include "sim/ai/finance.hpp"
#include "sim/ai/first_line.hpp"
#include "sim/ai/invest.hpp"
#include "sim/ai/line.hpp"
#include "sim/ai/network.hpp"
#include "sim/ai/replan.hpp"
#include "sim/ai/sites.hpp"
#include "sim/ai/stops.hpp"
#include "sim/ai/trains.hpp"
#include "sim/ai/turn.hpp"
