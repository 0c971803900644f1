#pragma once
// The facts of one train that the train window, the train tables and the
// report rows share: its cars, engine name, speed text, status and money
// tallies.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/bytes.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {

struct TrainStatus {
    float condition_a = 0, condition_b = 0, condition_c = 0;
    float throttle = 0;
    std::int32_t age = 0;            // whole years, at least 0
    std::int32_t weight = 0;         // tons
    std::uint8_t speed_setting = 0;  // 0 halted, 1 slow, 2 normal, 3 express
    bool has_engine = false;
    std::uint8_t engine_type = 0;  // the engine row's type byte; 0 without an engine
    bool broken_down = false;
};

// The train's car records in chain order, at most 64; a car linked to
// itself ends the chain.
std::vector<formats::ByteView> train_car_records(const InfoCtx& ctx, formats::ByteView train);
// The engine name of the first car that is an engine; "-" when none is.
std::string train_engine_name(const InfoCtx& ctx, std::span<const formats::ByteView> cars);
// "<speed> mph" with the signed whole speed.
std::string train_speed_text(const Lang& lang, formats::ByteView train);
std::optional<TrainStatus> train_status(const InfoCtx& ctx, std::uint32_t train);

struct TallySum {
    bool valid = false;  // every value's magnitude is at most the bound
    std::int64_t sum = 0;
    friend bool operator==(const TallySum&, const TallySum&) = default;
};
// The four signed 32-bit tallies at offset, offset + 4, + 8 and + 12.
TallySum train_tally_sum(formats::ByteView train, std::size_t offset, std::uint64_t bound);

}  // namespace kelbo::game
