#pragma once
// The record steps of the 0x233C upgrade: pool records, the per-train car
// and route blocks and the fixed blocks of the scenario rules.

#include "formats/map/map.hpp"

namespace kelbo::sim {

// Widens and rearranges the records of the stations, persons, companies,
// lots, trains, places and territories, and sets each of those pools'
// record size word to its new length.
void upgrade_pool_records(formats::Map& map);

// One company record of the new layout from an old one (6508 bytes).
formats::Bytes upgrade_company_record(formats::ByteView old);

// Car entries from 10 to 14 bytes, route steps from 7 to 8 bytes.
formats::Bytes upgrade_car_block(formats::ByteView old);
formats::Bytes upgrade_route_block(formats::ByteView old);
void upgrade_train_extras(formats::Map& map);

// Rule fixed blocks from 712 to 866 bytes.
formats::Bytes upgrade_rule_block(formats::ByteView old);
void upgrade_rules(formats::Map& map);

}  // namespace kelbo::sim
