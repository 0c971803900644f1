#pragma once
// Trains as construction makes and ends them: buying a train with its
// first orders, editing its orders (stops, their consists and modes, class,
// throttle), deleting a train with everything attached to it, and putting a
// new engine in front of a train's carriages.

#include <array>
#include <cstdint>
#include <optional>

#include "formats/bytes.hpp"
#include "sim/build/context.hpp"

namespace kelbo::sim {

// One 14-byte stop entry as stored in a train's orders.
using StopBytes = std::array<std::uint8_t, 14>;

struct TrainCreated {
    bool ok = false;
    std::int32_t train = 0;
    friend bool operator==(const TrainCreated&, const TrainCreated&) = default;
};

// The whole purchase price of an engine for the company: base price times
// the engine class's and the trains' cost factors, truncated (saturating)
// and kept to 32 bits; `exact` gets the untruncated amount.
std::int32_t engine_purchase_price(const OpContext& ctx, std::int32_t engine, std::int32_t company,
                                   std::int32_t territory, double* exact);

// Buys a train of the engine for the company: record, orders entry, engine
// car (and second car), the price moved from cash to account 4. Refused
// (nothing changed) on a map with fewer than two stations.
TrainCreated train_create(OpContext& ctx, std::int32_t engine, std::int32_t company);

// The first orders of a new train: a copy of another train's stops, or one
// or two stops at the company's (else the map's) first stations.
void train_initial_orders(OpContext& ctx, std::int32_t train, std::int32_t copy_from);

// The station of the first (index 0) or second (1) stop: with count 0 the
// map's station at that position, else the company's in-service stations.
std::int32_t first_stop_station(const formats::Map& map, std::int32_t count, std::int32_t company,
                                std::int32_t index);

// Orders.
// Inserts a stop at `position` (the front when beyond the end): the model
// entry, or one built from the arguments and the stop before it.
void train_stop_insert(OpContext& ctx, std::int32_t train, std::uint32_t position,
                       const std::optional<StopBytes>& model, std::uint16_t station,
                       std::uint8_t waypoint, std::uint16_t x, std::uint16_t y);
// Deletes stop k; the train heads on when k was its current stop.
void train_stop_delete(OpContext& ctx, std::int32_t train, std::int32_t k);
// Replaces the train's stops with n entries of `entries`.
void train_stops_store(TrainStepView& view, std::int32_t train, const formats::Bytes& entries,
                       std::uint32_t n);
// The length of a round of the train's stops.
void train_orders_distance(TrainStepView& view, std::int32_t train);
// Rewrites the consist of one stop (255: every stop) from the first `given`
// slots; waypoint stops keep theirs. A changed consist at the stop the
// train stands at redoes its cargo work.
void stop_set_consist(OpContext& ctx, std::int32_t train, std::int32_t stop,
                      const std::array<std::uint8_t, 8>& slots, std::uint32_t given);
void stop_set_wait(OpContext& ctx, std::int32_t train, std::int32_t stop, std::uint8_t mode);
void stop_set_sell(OpContext& ctx, std::int32_t train, std::int32_t stop, std::uint8_t mode);
void train_set_class(OpContext& ctx, std::int32_t train, std::uint8_t class_);
void train_set_throttle(OpContext& ctx, std::int32_t train, float value);

// Removal and renewal.
// Adds the amount to the company's account 4 and to ledger category 6 of
// both rows, cash unchanged; nothing for a missing company.
void company_asset_writeoff(TrainStepView& view, std::int32_t company, double amount);
// Deletes the train: price written off, cars removed tail first, route window
// released, orders entry and record freed. A train whose company is gone is
// removed all the same, without the write-off and the count.
void train_delete(OpContext& ctx, std::int32_t train);
// Puts a new engine (and its second car) in front of the train's carriages;
// the new flag byte.
std::uint8_t train_replace_engine(OpContext& ctx, std::int32_t train, std::int32_t engine);

}  // namespace kelbo::sim
