#pragma once
// The decoded form of the scenario rules as the trigger step needs it, and
// the conversions between it and the stored rule records.

#include <cstdint>
#include <vector>

#include "formats/map.hpp"

namespace kelbo::sim {

// One decoded rule. The trigger step reads and writes only the trigger kind
// and the done flag; the rule engine owns the rest.
struct DecodedRule {
    std::uint8_t trigger = 0;  // 0..7
    bool done = false;
    formats::Rule source;  // the stored record it was decoded from
    friend bool operator==(const DecodedRule&, const DecodedRule&) = default;
};

// One decoded rule per stored rule, in order.
// TODO: the full decoding of the classic event block (effects, scopes,
// messages) belongs to the rule records; only trigger and done are decoded.
std::vector<DecodedRule> decode_rule_records(const std::vector<formats::Rule>& rules);

// The classic rule record of a decoded rule.
// TODO: encode every field of the decoded form; this writes only the fixed
// block's trigger and done words over the rule it was decoded from.
formats::Rule event_record_encode(const DecodedRule& rule);

}  // namespace kelbo::sim
