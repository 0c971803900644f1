#pragma once
// The trains list and a train's page: owner, engine, consist with its
// cargo, and the route with the current stop marked.

#include <cstdint>
#include <vector>

#include "formats/bytes.hpp"
#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {

struct TrainStopEntry {
    std::uint32_t station = 0;
    std::uint8_t mode = 0;  // bits 6-7 wait mode, bits 4-5 sell mode, bit 3 waypoint
    friend bool operator==(const TrainStopEntry&, const TrainStopEntry&) = default;
};

// The first `count` stop entries of a train's stored stops, fewer when fewer
// are stored whole.
std::vector<TrainStopEntry> train_stop_list(formats::ByteView stops, std::uint8_t count);

InfoTable info_trains(const InfoCtx& ctx);
// An empty page titled "Trains" for an id without a record.
InfoPage info_train(const InfoCtx& ctx, std::uint32_t train);

}  // namespace kelbo::game
