#pragma once
// The documents of trains and stations: the lists, a train's and a station's
// page, and the facts of one train that several screens share.
//
// This header includes every header of the folder.

#include "game/info/transport/info_stations.hpp"
#include "game/info/transport/info_trains.hpp"
#include "game/info/transport/train_facts.hpp"
