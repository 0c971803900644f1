#pragma once
// What the information pages read of the example game beyond its running
// railroad: names, a second company with bonds and shareholders, territories
// with rights and goodwill (one following another's rights), industries on
// the map with their cargo stock, waiting cargo at the stations and named
// trains. Each step is a function of its own.

#include <cstdint>

#include "formats/map/map.hpp"

namespace kelbo::support {

// Names for every company, chairman and station.
void name_example_records(formats::Map& m);
// The second company: two bonds, and shares of it held by the player.
void add_second_company_finances(formats::Map& m);
// Three territories across the map, the third following the second's
// rights, with the player's rights and goodwill in each.
void add_example_territories(formats::Map& m);
// Every industry a footprint of its own on the map, with stock and lots
// waiting for its inputs.
void place_example_industries(formats::Map& m);
// Cargo waiting at each station, and names for the trains; applied to the
// game once it runs, since the stations' figures change on the way.
void add_waiting_cargo_and_train_names(formats::Map& m);
// A past for every company: founded two to five years before the year,
// each past year with its income by category and its year-end share
// figures, so that the reports have years to chart. Applied once the game
// runs, like the waiting cargo.
void add_company_past_years(formats::Map& m, std::int32_t year);

}  // namespace kelbo::support
