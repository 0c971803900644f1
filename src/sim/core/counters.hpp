#pragma once
// Diagnostics of a running simulation: how often each named step ran, how
// long some of them took, and where a step had to skip or change the classic
// behaviour. They live only in the running Sim (and its copies); they are
// never saved, hashed or shown, and nothing the simulation does reads them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kelbo::sim {

// Where the counts of recently recorded steps lie, found by the address of
// the name's text: steps are named by literals, recorded on every step of
// every train, and a walk down the map for each took a tenth of a busy
// year. A hint is used only when its key still reads as the name. A copy or
// a move starts without hints (they point into the map they were made for),
// and hints never make two lists unequal.
struct StepHints {
    struct Hint {
        const char* text = nullptr;
        std::size_t size = 0;
        const std::string* key = nullptr;
        std::uint64_t* count = nullptr;
    };
    std::array<Hint, 32> hints{};

    StepHints() = default;
    StepHints(const StepHints&) {}
    StepHints(StepHints&&) noexcept {}
    StepHints& operator=(const StepHints&) {
        hints = {};
        return *this;
    }
    StepHints& operator=(StepHints&&) noexcept {
        hints = {};
        return *this;
    }
    friend bool operator==(const StepHints&, const StepHints&) { return true; }
};

// Step name -> hit count. Keys order by their bytes; a key sorts before any
// longer key that begins with it ("lot_expiry" before "lot_expiry_scan").
// Keys are only added, never erased: the hints point at them.
struct StepCounters {
    std::map<std::string, std::uint64_t, std::less<>> counts;
    StepHints hints;

    // Hits of a step; 0 for a step that never ran.
    std::uint64_t count(std::string_view step) const;
    friend bool operator==(const StepCounters&, const StepCounters&) = default;
};

// Step name -> wall-clock nanoseconds spent in it, for the few steps that
// time themselves so that a run can tell the share of its time they take.
struct StepTimes {
    std::map<std::string, std::uint64_t, std::less<>> nanoseconds;

    // Time of a step; 0 for a step never timed.
    std::uint64_t total(std::string_view step) const;
};

// Adds the wall-clock time from its making to its end to a step of the list.
class StepTimer {
  public:
    StepTimer(StepTimes& times, std::string_view step);
    ~StepTimer();
    StepTimer(const StepTimer&) = delete;
    StepTimer& operator=(const StepTimer&) = delete;

  private:
    std::uint64_t& total_;
    // The steady clock's reading at the start, in nanoseconds: the clock's
    // own type stays in the source, out of every file that counts steps.
    std::int64_t start_ns_;
};

struct DeviationNote {
    std::string note;       // names the classic routine and what differs
    std::string reference;  // where the difference is described
    std::uint64_t hits = 0;
    friend bool operator==(const DeviationNote&, const DeviationNote&) = default;
};

struct DeviationNotes {
    std::map<std::string, DeviationNote, std::less<>> notes;

    // The note of a key, or none.
    const DeviationNote* find(std::string_view key) const;
    friend bool operator==(const DeviationNotes&, const DeviationNotes&) = default;
};

// Adds the step with count 0 when new, then adds 1.
void record_step(StepCounters& counters, std::string_view step);

// Adds the key with its two texts and count 0 when new, then adds 1. An
// existing entry keeps the texts it was first noted with.
void note_deviation(DeviationNotes& notes, std::string_view key, std::string_view note,
                    std::string_view reference);

}  // namespace kelbo::sim
