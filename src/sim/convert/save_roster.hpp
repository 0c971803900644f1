#pragma once
// The roster summary a saved game carries in its header, written just before
// the map is saved: `World::to_save_roster`, declared with the World and
// defined in save_roster.cpp. Computer-run persons of the roster get their
// word at 1357 cleared, but for the free seats of a network game (a person
// handed to the computer when its player left), and a 0x2348 map gets the
// roster counts, its size
// copies and its session bytes in the header; a 0x233C map gets only the
// person step.

#include "sim/world/world.hpp"
