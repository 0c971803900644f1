#pragma once
// The working values of the train step that the Sim lends to each
// train-step view and takes back when the view closes.

#include <cstdint>
#include <map>
#include <memory>

#include "formats/bytes.hpp"

namespace kelbo::sim {

// The tables of the path search (trainstep/path.cpp).
struct PathSearch;

// The path search's tables, kept from one pass to the next so that a Sim
// allocates them once instead of at every pass. They carry nothing from one
// search to the next: a copy starts without tables, and any two are equal.
class PathTables {
  public:
    PathTables() = default;
    PathTables(const PathTables&) {}
    PathTables& operator=(const PathTables&) { return *this; }
    PathTables(PathTables&&) noexcept = default;
    PathTables& operator=(PathTables&&) noexcept = default;
    ~PathTables() = default;
    // The tables, made at the first call.
    PathSearch& get();
    friend bool operator==(const PathTables&, const PathTables&) { return true; }

  private:
    std::shared_ptr<PathSearch> tables_;
};

struct TrainStepScratch {
    // Car id -> the bytes of a freed Car record; a Car allocated again under
    // the id gets them back. Lives as long as the Sim.
    std::map<std::uint64_t, formats::Bytes> freed_cars;
    // Handed to every construction context built on the view.
    float world_factor = 0.0f;
    // Non-zero marks a changed consist; the train step notes it and clears it.
    std::uint32_t consist_refresh_count = 0;
    // Its low 16 bits become the serial of the next car allocated.
    std::uint32_t car_serial_counter = 0;
    PathTables path_tables;
    friend bool operator==(const TrainStepScratch&, const TrainStepScratch&) = default;
};

}  // namespace kelbo::sim
