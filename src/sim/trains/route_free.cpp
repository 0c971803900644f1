#include "sim/trains/route_free.hpp"

#include "sim/counters.hpp"
#include "sim/pool.hpp"
#include "sim/tile_objects.hpp"

namespace kelbo::sim {

namespace {

using formats::load_i16;
using formats::load_i32;
using formats::load_u16;
using formats::load_u8;
using formats::store_le;

constexpr std::size_t TRAIN_HEAD_CAR = 0;
using formats::TRAIN_ROUTE_STEPS_OFFSET;
constexpr std::size_t TRAIN_ROUTE_TAIL = 93;
constexpr std::size_t TRAIN_ROUTE_COUNT = 97;
using formats::TRAIN_ROUTE_FLAG_OFFSET;
constexpr std::size_t TRAIN_PATH_FAILED = 146;
constexpr std::size_t TRAIN_WINDOW_START = 149;
constexpr std::size_t TRAIN_ACTIVE = 156;
constexpr std::size_t TRAIN_FLAGS = 187;
constexpr std::uint8_t TRAIN_FLAG_OFF_WIRE = 0x08;

constexpr std::size_t CAR_TYPE = 8;
constexpr std::size_t CAR_TILE_X = 9;
constexpr std::size_t CAR_TILE_Y = 11;
constexpr std::size_t CAR_ON_MAP = 42;

constexpr std::size_t STOP_LEN = 14;
constexpr std::size_t STOP_FLAGS = 3;
constexpr std::uint8_t STOP_WAYPOINT = 0x08;
constexpr std::size_t STOP_X = 10;
constexpr std::size_t STOP_Y = 12;

constexpr std::size_t TRACK_FLAGS = 35;
constexpr std::uint8_t TRACK_ELECTRIC = 0x10;

constexpr std::size_t CAR_TYPE_ENGINE = 47;
constexpr std::size_t ENGINE_KIND = 40;
constexpr std::uint8_t ENGINE_ELECTRIC = 2;

// The track record on a tile, or none (off the map, no piece, no record).
const formats::Bytes* track_on(const formats::Map& map, std::int32_t x, std::int32_t y) {
    const formats::Tile* t = map_tile(map, x, y);
    if (!t) return nullptr;
    const auto id = static_cast<std::uint16_t>(t->bytes[7] | (t->bytes[8] << 8));
    return pool_get(map.pool(formats::MapPool::TrackPieces), id);
}

std::uint8_t engine_kind(const formats::DataImage& image, std::uint8_t car_type) {
    const std::uint8_t engine =
        image.u8_at(formats::CAR_TABLE_VA + formats::CAR_ROW_LEN * car_type + CAR_TYPE_ENGINE)
            .value_or(0);
    return image.u8_at(formats::ENGINE_TABLE_VA + formats::ENGINE_ROW_LEN * engine + ENGINE_KIND)
        .value_or(0);
}

}  // namespace

void train_route_free(formats::Map& map, const formats::DataImage& image, DeviationNotes& notes,
                      std::int32_t train) {
    if (train < 1) return;
    formats::Bytes* t =
        pool_get_mut(map.pool(formats::MapPool::Trains), static_cast<std::uint64_t>(train));
    if (!t || load_i32(*t, TRAIN_ROUTE_FLAG_OFFSET).value_or(0) == 0 ||
        load_i32(*t, TRAIN_ROUTE_COUNT).value_or(0) < 1)
        return;
    store_le<std::uint8_t>(*t, TRAIN_PATH_FAILED, 0);

    const std::int32_t head_id = load_i32(*t, TRAIN_HEAD_CAR).value_or(0);
    const formats::Bytes* head = head_id > 0 ? pool_get(map.pool(formats::MapPool::Pool70),
                                                        static_cast<std::uint64_t>(head_id))
                                             : nullptr;
    const bool on_map = head && load_u8(*head, CAR_ON_MAP).value_or(0) != 0;
    if (on_map) {
        for (const formats::TrainExtras& x : map.train_extras) {
            if (x.train_id != static_cast<std::uint64_t>(train)) continue;
            const std::size_t stops = load_u8(*t, formats::TRAIN_CAR_COUNT_OFFSET).value_or(0);
            for (std::size_t k = stops; k-- > 0;) {
                const std::size_t at = k * STOP_LEN;
                if (!(load_u8(x.cars, at + STOP_FLAGS).value_or(0) & STOP_WAYPOINT)) continue;
                if (track_on(map, load_i16(x.cars, at + STOP_X).value_or(0),
                             load_i16(x.cars, at + STOP_Y).value_or(0)))
                    continue;
                note_deviation(notes, "train_stop_delete",
                               "a waypoint stop on a tile without track is kept in the orders",
                               "train_route_free");
            }
            break;
        }
        const std::int32_t w = load_i16(*t, TRAIN_WINDOW_START).value_or(0);
        const std::int32_t tail = load_i32(*t, TRAIN_ROUTE_TAIL).value_or(0);
        const std::int32_t n = load_i32(*t, TRAIN_ROUTE_STEPS_OFFSET).value_or(0);
        // A ring of no slots has nothing to cut back; the reader never gives
        // one with queued slots.
        if (n > 0) {
            const std::int64_t count = load_i32(*t, TRAIN_ROUTE_COUNT).value_or(0);
            const std::int64_t cut = (count + w - tail + (tail < w ? 0 : n)) % n;
            store_le<std::int32_t>(*t, TRAIN_ROUTE_TAIL, w);
            store_le<std::int32_t>(*t, TRAIN_ROUTE_COUNT, static_cast<std::int32_t>(cut));
        }
    } else {
        note_deviation(notes, "train_route_free",
                       "the route of a train that stands off the map is kept", "train_route_free");
    }

    std::uint8_t f =
        load_u8(*t, TRAIN_FLAGS).value_or(0) & static_cast<std::uint8_t>(~TRAIN_FLAG_OFF_WIRE);
    const std::uint8_t car_type = head ? load_u8(*head, CAR_TYPE).value_or(0) : 0;
    if (engine_kind(image, car_type) == ENGINE_ELECTRIC && head &&
        load_u8(*t, TRAIN_ACTIVE).value_or(0) != 0 && on_map) {
        const formats::Bytes* track = track_on(map, load_i16(*head, CAR_TILE_X).value_or(0),
                                               load_i16(*head, CAR_TILE_Y).value_or(0));
        if (!track || !(load_u8(*track, TRACK_FLAGS).value_or(0) & TRACK_ELECTRIC))
            f |= TRAIN_FLAG_OFF_WIRE;
    }
    store_le<std::uint8_t>(*t, TRAIN_FLAGS, f);
}

}  // namespace kelbo::sim
