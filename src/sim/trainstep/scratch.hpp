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
// allocates them once instead of at every pass, and the ways recent
// searches found, kept while the map's track mark stays (see path.cpp). A
// copy starts without either, an assignment forgets the ways it held, and
// any two are equal: what they hold only spares work, it never changes a
// result.
class PathTables {
  public:
    PathTables() = default;
    PathTables(const PathTables& o) : reuse_(o.reuse_) {}
    PathTables& operator=(const PathTables& o);
    PathTables(PathTables&&) noexcept = default;
    PathTables& operator=(PathTables&&) noexcept = default;
    ~PathTables() = default;
    // The tables, made at the first call.
    PathSearch& get();
    // Whether a search may take a remembered way (on unless turned off, for
    // a run that checks the remembered ways against searches made afresh).
    bool reuse() const { return reuse_; }
    void set_reuse(bool on);
    friend bool operator==(const PathTables&, const PathTables&) { return true; }

  private:
    std::shared_ptr<PathSearch> tables_;
    bool reuse_ = true;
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
