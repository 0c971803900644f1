#pragma once
// Synthetic maps for the map view: a MapImageBuilder image with corner
// heights, ground words, tree bytes, track pieces, buildings, cars and anim
// objects, read back into a Map and a simulation state. Header only: the
// support library itself does not depend on the simulation, whose record
// views write the records here.
//
//   SceneBuilder b(8, 8);
//   b.trees(2, 3, /*kind=*/1, /*count=*/22).track(1, 1, 300, /*shape=*/17);
//   b.building(5, /*type=*/54, 4, 4).car(3, {.tile_x = 10, .tile_y = 20});
//   sim::Sim sim = b.sim();

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>

#include "formats/map/map.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/anim_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/world/world.hpp"
#include "support/map_image_builder.hpp"

namespace kelbo::support {

struct SceneCar {
    std::int16_t tile_x = 0;
    std::int16_t tile_y = 0;
    std::int32_t pos_x = 0;  // 1/64 tile
    std::int32_t pos_y = 0;
    std::uint8_t car_type = 0;
    std::int32_t facing = 0;
    std::uint8_t on_map = 1;
    std::size_t length = sim::CarRecord::size;
};

struct SceneAnim {
    std::uint8_t kind = sim::AnimRecord::kind_drifting;
    std::uint8_t frame = 0;
    std::uint8_t sprite = 0;
    std::uint16_t tile_x = 0;
    std::uint16_t tile_y = 0;
    std::uint8_t sub_x = 0;
    std::uint8_t sub_y = 0;
    std::int16_t height = 0;
    std::size_t length = sim::AnimRecord::size;
};

class SceneBuilder {
  public:
    SceneBuilder(std::uint32_t width, std::uint32_t height,
                 std::uint32_t version = formats::MAP_VERSION_2348)
        : image_(version, width, height),
          tiles_(std::size_t{width} * height),
          heights_(std::size_t{width + 1} * (height + 1), 0) {}

    MapImageBuilder& image() { return image_; }

    SceneBuilder& height(std::uint32_t x, std::uint32_t y, std::int16_t h) {
        heights_.at(std::size_t{y} * (image_.width() + 1) + x) = h;
        return *this;
    }
    SceneBuilder& heights(const std::function<std::int16_t(std::uint32_t, std::uint32_t)>& f) {
        for (std::uint32_t y = 0; y <= image_.height(); ++y)
            for (std::uint32_t x = 0; x <= image_.width(); ++x)
                height(x, y, f(x, y));
        return *this;
    }
    SceneBuilder& ground(std::uint32_t x, std::uint32_t y, std::uint16_t word) {
        tile(x, y).set(formats::TileFields::terrain, word);
        return *this;
    }
    // Tree kind in the low four bits of tile byte 2, the count byte 3.
    SceneBuilder& trees(std::uint32_t x, std::uint32_t y, std::uint8_t kind, std::uint8_t count) {
        auto t = tile(x, y);
        t.set(
            formats::TileFields::byte2,
            static_cast<std::uint8_t>((t.get(formats::TileFields::byte2) & 0xF0) | (kind & 0x0F)));
        t.set(formats::TileFields::byte3, count);
        return *this;
    }
    // A track piece record `id` with its shape byte, and the tile pointing at it.
    SceneBuilder& track(std::uint32_t x, std::uint32_t y, std::uint16_t id, std::uint8_t shape,
                        bool second_style = false) {
        tile(x, y).set(formats::TileFields::track, id);
        formats::Bytes bytes(image_.read_length(sim::TrackRecord::pool), 0);
        auto r = span<sim::TrackRecord>(bytes);
        r.set(sim::TrackRecord::dirs, shape);
        r.set(sim::TrackRecord::track_flags, second_style ? sim::TrackRecord::flag_double : 0);
        image_.record(sim::TrackRecord::pool, id, bytes);
        return *this;
    }
    SceneBuilder& building(std::uint32_t slot, std::uint8_t type, std::int16_t x, std::int16_t y,
                           std::uint8_t architecture = 0,
                           std::size_t length = sim::IndustryRecord::size) {
        formats::Bytes bytes(length, 0);
        auto r = span<sim::IndustryRecord>(bytes);
        r.set(sim::IndustryRecord::building_type, type);
        r.set(sim::IndustryRecord::ref_x, x);
        r.set(sim::IndustryRecord::ref_y, y);
        r.set(sim::IndustryRecord::architecture, architecture);
        records_[sim::IndustryRecord::pool][slot] = bytes;
        return *this;
    }
    // Marks the building of the slot destroyed: its record stays.
    SceneBuilder& destroyed(std::uint32_t slot) {
        span<sim::IndustryRecord>(records_[sim::IndustryRecord::pool].at(slot))
            .set(sim::IndustryRecord::destroyed, 1);
        return *this;
    }
    SceneBuilder& car(std::uint32_t slot, const SceneCar& c) {
        formats::Bytes bytes(c.length, 0);
        auto r = span<sim::CarRecord>(bytes);
        r.set(sim::CarRecord::tile_x, c.tile_x);
        r.set(sim::CarRecord::tile_y, c.tile_y);
        r.set(sim::CarRecord::pos_x, c.pos_x);
        r.set(sim::CarRecord::pos_y, c.pos_y);
        r.set(sim::CarRecord::car_type, c.car_type);
        r.set(sim::CarRecord::facing, c.facing);
        r.set(sim::CarRecord::marks_tile, c.on_map);
        records_[sim::CarRecord::pool][slot] = bytes;
        return *this;
    }
    SceneBuilder& anim(std::uint32_t slot, const SceneAnim& a) {
        formats::Bytes bytes(a.length, 0);
        auto r = span<sim::AnimRecord>(bytes);
        r.set(sim::AnimRecord::kind, a.kind);
        r.set(sim::AnimRecord::frame, a.frame);
        r.set(sim::AnimRecord::sprite, a.sprite);
        r.set(sim::AnimRecord::tile_x, a.tile_x);
        r.set(sim::AnimRecord::tile_y, a.tile_y);
        r.set(sim::AnimRecord::sub_x, a.sub_x);
        r.set(sim::AnimRecord::sub_y, a.sub_y);
        r.set(sim::AnimRecord::height, a.height);
        records_[sim::AnimRecord::pool][slot] = bytes;
        return *this;
    }

    formats::Map map() const {
        // Records of the pool's stored length go into the image; others are
        // put into the parsed Map as they are, so that short (damaged)
        // records stay short.
        MapImageBuilder b = image_;
        b.tiles(tiles_).elevations(heights_);
        for (const auto& [pool, records] : records_)
            for (const auto& [slot, bytes] : records)
                if (bytes.size() == b.read_length(pool)) b.record(pool, slot, bytes);
        auto map = formats::Map::parse(b.build());
        if (!map) throw std::logic_error("scene image does not parse: " + map.error().message());
        for (const auto& [pool, records] : records_)
            for (const auto& [slot, bytes] : records)
                if (bytes.size() != b.read_length(pool)) put(*map, pool, slot, bytes);
        return std::move(*map);
    }
    sim::Sim sim() const {
        sim::Sim s;
        s.map = map();
        return s;
    }

  private:
    template <typename Kind>
    formats::RecordSpan<Kind> span(formats::Bytes& bytes) {
        return formats::RecordSpan<Kind>(bytes, faults_);
    }
    formats::RecordSpan<formats::TileFields> tile(std::uint32_t x, std::uint32_t y) {
        return {tiles_.at(std::size_t{y} * image_.width() + x).bytes, faults_};
    }
    static void put(formats::Map& map, formats::MapPool pool, std::uint32_t slot,
                    const formats::Bytes& bytes) {
        formats::SlotPool& p = map.pool(pool);
        p.records.insert(formats::PoolRecord{bytes, slot});  // replaces a record there
        p.slots = std::max<std::uint64_t>(p.slots, slot + 1);
        p.count = p.records.size();
    }

    MapImageBuilder image_;
    std::vector<formats::Tile> tiles_;
    std::vector<std::int16_t> heights_;
    std::map<formats::MapPool, std::map<std::uint32_t, formats::Bytes>> records_;
    formats::RecordFaults faults_;
};

}  // namespace kelbo::support
