#pragma once
// What the simulation keeps of a network game: the network state the World
// holds, the seats of the peers and the seat tokens that guard them, and the
// monthly state digest that tells whether two peers have drifted.
//
// This header includes every header of the folder.

#include "sim/network/digest.hpp"
#include "sim/network/net.hpp"
#include "sim/network/seat_token.hpp"
#include "sim/network/seats.hpp"
#include "sim/network/state_digest.hpp"
