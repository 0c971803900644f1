#pragma once
// A synthetic installation of the classic game for the application's tests:
// the three required files written by the project's own writers, and saved
// games and maps built from synthetic images.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "formats/bytes.hpp"
#include "support/exe_image_builder.hpp"
#include "support/install/classic_tables.hpp"
#include "support/lng_writer.hpp"
#include "support/map_image_builder.hpp"
#include "support/pk2_writer.hpp"
#include "support/roster_maps.hpp"

namespace kelbo::test {

inline void write_bytes(const std::filesystem::path& path, formats::ByteView bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline formats::Bytes read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return formats::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_install(const std::filesystem::path& folder,
                          const ExeImageBuilder& exe = ExeImageBuilder()) {
    // The base archive holds at least the button click (silence, 16-bit):
    // an archive of no entries is refused.
    write_bytes(folder / "data" / "KB3.PK2",
                support::write_pk2({{"buttu61m.raw", formats::Bytes(8, 0)}}));
    write_bytes(folder / "KB3_AUREX.EXE", exe.file());
    // The texts an installation has: cargo, station and improvement names.
    support::LngWriter texts;
    texts.entry(1, "Zembrook");
    support::add_classic_texts(texts);
    write_bytes(folder / "default2.lng", texts.bytes());
}

// A small map or save image: the clock at year 1850, month `month`, speed 1.
inline formats::Bytes game_image(std::uint32_t size = 8, std::uint8_t month = 1,
                                 std::uint8_t speed = 1) {
    support::MapImageBuilder b(formats::MAP_VERSION_2348, size, size);
    b.name("Synthetic").title("Synthetic Valley");
    b.date(1850, month, 1).game_minutes(1850 * 483840 + (month - 1) * 40320).game_speed(speed);
    return b.build();
}

// A scenario as a player starts one: a briefing, and a human player of the
// roster without a company yet; `name` is the map's own name and title.
inline formats::Bytes scenario_image(std::string_view name) {
    auto map = formats::Map::parse(support::roster_map(1));
    if (!map) return {};
    map->set_name(name);
    map->title = std::string(name);
    map->set_briefing("Link the river towns before the decade is out.");
    return map->to_bytes();
}

}  // namespace kelbo::test
