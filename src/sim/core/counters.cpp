#include "sim/core/counters.hpp"

namespace kelbo::sim {

std::uint64_t StepCounters::count(std::string_view step) const {
    auto it = counts.find(step);
    return it == counts.end() ? 0 : it->second;
}

const DeviationNote* DeviationNotes::find(std::string_view key) const {
    auto it = notes.find(key);
    return it == notes.end() ? nullptr : &it->second;
}

void record_step(StepCounters& counters, std::string_view step) {
    auto it = counters.counts.find(step);
    if (it == counters.counts.end()) it = counters.counts.emplace(std::string(step), 0).first;
    ++it->second;
}

void note_deviation(DeviationNotes& notes, std::string_view key, std::string_view note,
                    std::string_view reference) {
    auto it = notes.notes.find(key);
    if (it == notes.notes.end())
        it = notes.notes
                 .emplace(std::string(key),
                          DeviationNote{std::string(note), std::string(reference), 0})
                 .first;
    ++it->second.hits;
}

}  // namespace kelbo::sim
