/*
 * Turns stored rule records into a small form with the trigger and the done flag, and back; each
 * decoded rule carries a copy of its record, so encoding can lay the two values over it.
 */
#include "sim/scenario/edit.hpp"

#include "sim/scenario/event_record.hpp"

namespace kelbo::sim {

std::vector<DecodedRule> decode_rule_records(const std::vector<formats::Rule>& rules) {
    std::vector<DecodedRule> out;
    out.reserve(rules.size());
    // Rule blocks come whole from the reader; the decoder has no Map to
    // count a short one in.
    formats::RecordFaults faults;
    for (const formats::Rule& r : rules) {
        const formats::RecordView<EventRecord> f(r.fixed, faults);
        DecodedRule d;
        d.trigger = static_cast<std::uint8_t>(f.get(EventRecord::trigger));
        // Any nonzero word counts as fired; encoding writes it back as 1.
        d.done = f.get(EventRecord::fired) != 0;
        d.source = r;
        out.push_back(std::move(d));
    }
    return out;
}

formats::Rule event_record_encode(const DecodedRule& rule) {
    formats::Rule out = rule.source;
    // A 712-byte record of the older layout grows to 866 bytes with a zeroed tail; a longer one
    // keeps its length.
    if (out.fixed.size() < EventRecord::size) out.fixed.resize(EventRecord::size, 0);
    formats::RecordFaults faults;
    const formats::RecordSpan<EventRecord> f(out.fixed, faults);
    f.set(EventRecord::trigger, rule.trigger);
    f.set(EventRecord::fired, rule.done ? 1 : 0);
    return out;
}

}  // namespace kelbo::sim
