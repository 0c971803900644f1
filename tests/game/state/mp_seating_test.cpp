// How a map is made ready for a network game: every lobby player gets a
// human seat, on a map whose roster lists its players and on one that
// lists nobody while its persons play, and a map says how many it can seat.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/text/lng.hpp"
#include "game/state/mp/mp.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/person_record.hpp"
#include "support/install/synthetic_install.hpp"

namespace kelbo::game {
namespace {

struct SeatCount {
    std::size_t humans = 0, computers = 0;
};

// The roster's players by how they take part, as the new game reads them.
SeatCount roster_seats(const formats::Map& map) {
    using formats::TrailerBlock;
    SeatCount count;
    const auto trailer = sim::trailer_block(map);
    const std::vector<std::uint32_t> roster = sim::map_player_ids(map);
    for (std::size_t i = 0; i < roster.size(); ++i) {
        if ((trailer.get(TrailerBlock::player_flags[i]) & 1) == 0) continue;
        if (trailer.get(TrailerBlock::player_kind[i]) < 128)
            ++count.humans;
        else
            ++count.computers;
    }
    return count;
}

TEST(MpSeating, EveryLobbyPlayerTakesAHumanSeatUpToTheMapsRoom) {
    const auto tables = support::synthetic_tables();
    const formats::LngTable texts;
    const sim::PersonaSource personas{tables->data_image, texts};
    struct Case {
        const char* name;
        formats::Bytes bytes;
        std::uint64_t players, computers;
        std::uint64_t room, humans;
        SeatCount seats;
        std::size_t persons;  // records of the persons pool afterwards
    };
    const Case cases[] = {
        // Its own four persons are its seats: the guest takes the first
        // computer's place, two computers play on, and none is added.
        {"own persons, two players", support::own_persons_map(), 2, 2, 4, 2, {2, 2}, 4},
        {"own persons, all four seated", support::own_persons_map(), 4, 0, 4, 4, {4, 0}, 4},
        {"own persons, a fifth has no seat", support::own_persons_map(), 5, 0, 4, 4, {4, 0}, 4},
        // A roster of one human: new players join it, humans first.
        {"roster of one, two players and a computer",
         support::local_industry_map(),
         2,
         1,
         32,
         2,
         {2, 1},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = formats::Map::parse(c.bytes);
        ASSERT_TRUE(map);
        EXPECT_EQ(mp_map_room(*map, personas), c.room);
        std::uint32_t rng = 77;
        const MpSeating seating = mp_seat_players(*map, c.players, c.computers, personas, rng);
        EXPECT_EQ(seating.humans, c.humans);
        const SeatCount seats = roster_seats(*map);
        EXPECT_EQ(seats.humans, c.seats.humans);
        EXPECT_EQ(seats.computers, c.seats.computers);
        EXPECT_EQ(map->pool(sim::PersonRecord::pool).records.size(), c.persons);
    }
}

TEST(MpSeating, AMapSaysHowManyPlayersItHasRoomFor) {
    EXPECT_EQ(mp_room_text(4), "This map has room for 4 players.");
}

}  // namespace
}  // namespace kelbo::game
