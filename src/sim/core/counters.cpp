/*
 * Keeps named counts, times and notes in ordered maps, creating an entry on first use. Counting
 * and timing both hold on to addresses inside those maps, which works because std::map never moves
 * an entry when others are added.
 */
#include "sim/core/counters.hpp"

#include <chrono>

namespace kelbo::sim {

std::uint64_t StepCounters::count(std::string_view step) const {
    auto it = counts.find(step);
    return it == counts.end() ? 0 : it->second;
}

std::uint64_t StepTimes::total(std::string_view step) const {
    auto it = nanoseconds.find(step);
    return it == nanoseconds.end() ? 0 : it->second;
}

namespace {

std::int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::uint64_t& step_time_slot(StepTimes& times, std::string_view step) {
    auto it = times.nanoseconds.find(step);
    if (it == times.nanoseconds.end()) it = times.nanoseconds.emplace(std::string(step), 0).first;
    return it->second;
}

}  // namespace

// The slot is found before the clock is read, as members are initialised in declaration order, so
// the lookup is not timed.
StepTimer::StepTimer(StepTimes& times, std::string_view step)
    : total_(step_time_slot(times, step)), start_ns_(steady_now_ns()) {}

StepTimer::~StepTimer() {
    total_ += static_cast<std::uint64_t>(steady_now_ns() - start_ns_);
}

const DeviationNote* DeviationNotes::find(std::string_view key) const {
    auto it = notes.find(key);
    return it == notes.end() ? nullptr : &it->second;
}

void record_step(StepCounters& counters, std::string_view step) {
    const auto at = reinterpret_cast<std::uintptr_t>(step.data());
    // The multiplication spreads nearby addresses, and the top five bits of the product select one
    // of 32 hints.
    StepHints::Hint& hint = counters.hints.hints[((at >> 3) * 0x9E3779B97F4A7C15ull) >> 59 & 31];
    // The address alone proves nothing, as its text may have changed, so the key is compared too.
    if (hint.key && hint.text == step.data() && hint.size == step.size() && *hint.key == step) {
        ++*hint.count;
        return;
    }
    auto it = counters.counts.find(step);
    if (it == counters.counts.end()) it = counters.counts.emplace(std::string(step), 0).first;
    ++it->second;
    // Replaces whatever hint shared this place; the displaced step just takes the map walk next
    // time.
    hint = {step.data(), step.size(), &it->first, &it->second};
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
