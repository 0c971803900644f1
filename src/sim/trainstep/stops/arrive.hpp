#pragma once
// What a train's arrival moves: cargo lots (made at an industry, handed to a
// car, returned, unlinked and freed) and money (posted to a company's ledger
// and to a train's own tallies).

#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/core/counters.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// The ledger categories a post may name: 0..12. A category past them would
// land on the cash and the accounts behind it, so such a post changes
// nothing and is noted.
inline constexpr std::uint32_t LEDGER_POST_CATEGORIES = 13;

// An income (positive) or expense (negative) of a ledger category: the
// year's row and the second row, the cash, and account 7 against it; resets
// the finance mark. A missing company changes nothing and is noted.
void company_ledger_add(TrainStepView& view, std::int32_t company, std::uint32_t category,
                        double amount);

// Tally categories with a ledger category of their own.
inline constexpr std::uint32_t TALLY_RUNNING = 1;
inline constexpr std::uint32_t TALLY_CAR_UPKEEP = 2;
inline constexpr std::uint32_t TALLY_FUEL = 3;
inline constexpr std::uint32_t TALLY_REVENUE_CARGO0 = 101;
inline constexpr std::uint32_t TALLY_REVENUE_CARGO1 = 102;
inline constexpr std::uint32_t TALLY_REVENUE_OTHER = 103;
// Money tally slots of a train.
inline constexpr std::uint32_t TALLY_SLOTS = 16;

// Adds the amount to the train's two tallies (i32, wrapping) and posts it to
// its company's ledger under the tally's category; returns the train's
// company. A missing train, or a tally slot past the 16, changes nothing.
std::int32_t train_tally_add(TrainStepView& view, std::int32_t train, std::uint32_t category,
                             std::int32_t amount);

// Whether waiting lots are neither capped nor expired.
bool no_lot_expiry(const formats::Map& map);

// Waiting lots per output slot of an industry, unless lots never expire.
inline constexpr std::int16_t LOTS_WAITING_LIMIT = 50;

// The first output slot (0..3) of the industry's type that makes `cargo`,
// in the view's rows; -1 for none (or no row for the type).
int industry_output_slot(const TrainStepView& view, std::int32_t industry, std::uint8_t cargo);

// Makes one lot of an output cargo at the industry, newest first in its lot
// list, counted at the industry only; true when a lot was made for an
// industry with station links (whose stations are then to be told).
bool industry_add_lot(TrainStepView& view, std::int32_t industry, std::uint8_t cargo);

// Makes one lot of an output cargo at the industry, newest first in its lot
// list, counted at the industry and at every linked station.
void industry_make_lot(TrainStepView& view, std::int32_t industry, std::uint8_t cargo);

// Announces one new unit of an output cargo to every station linked to the
// industry: each one's waiting count grows first, then each is recomputed
// and counts the offer. An industry without links changes nothing.
void industry_output_to_stations(TrainStepView& view, std::int32_t industry, std::uint8_t cargo);

// Hands the oldest lot of `cargo` the station can give out (its linked
// industries in link order, then its dropped lots) to the car; returns its
// id, or 0 when there is none (then nothing is written).
std::int32_t station_take_lot(TrainStepView& view, std::int32_t station, std::uint8_t cargo,
                              std::int16_t car);

// A lot unloaded where it was taken: waits at its origin again, keeping its
// creation minute, while younger than half its cargo's lifetime; else freed.
void lot_back_to_industry(TrainStepView& view, std::int32_t lot);

// Takes the lot out of every list and count and frees its record.
void station_unlink_lot(TrainStepView& view, std::int32_t lot);

// Takes the lot out of the station waiting counts only.
void station_lot_detach(formats::Map& map, DeviationNotes& notes, std::int32_t lot);

}  // namespace kelbo::sim
