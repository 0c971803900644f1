#pragma once
// A whole synthetic installation of the classic game, written by the
// project's own writers: the executable with the tables a running game
// needs, the language file, one archive holding every interface picture,
// map sprite, terrain sheet and sound sample the program asks for, maps of
// both layouts and a saved game in progress (a company with stations,
// track and running trains). The same bytes on every run.
//
//   auto written = support::write_synthetic_install("/tmp/kb3");

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "support/pk2_writer.hpp"

namespace kelbo::support {

// One file of the installation, by its path relative to the folder.
struct InstallFile {
    std::filesystem::path path;
    formats::Bytes bytes;
};

// The executable's data area holding the tables of the example game.
formats::Bytes synthetic_exe();
// Its tables as the program loads them.
std::shared_ptr<const formats::ExeTables> synthetic_tables();
// Every file of the main archive, in the order it is written.
std::vector<Pk2FileSpec> synthetic_archive_files();
// The example game in progress, as its save file's bytes.
formats::Bytes synthetic_save();
// The example game with every car changed by `change` (the car and its
// place in the pool's order), as its save file's bytes.
formats::Bytes synthetic_save_with_cars(
    const std::function<void(sim::RecordSpan<sim::CarRecord>, std::size_t)>& change);
// The editor's template scenario, maps/Local Industry.MP2: 64 x 64 from
// 1850 with two towns of houses, a region, a label, woods, three
// territories, rules and one human player, and no company.
formats::Bytes local_industry_map();
inline constexpr std::int32_t LOCAL_INDUSTRY_YEAR = 1850;
// The same land as maps/Millbrook Vale.MAP, as an older map comes: four
// persons, the first the human player and three computers, all taking
// part, and a roster that lists none of them.
formats::Bytes own_persons_map();
inline constexpr std::string_view OWN_PERSONS_MAP_NAME = "Millbrook Vale";
inline constexpr int OWN_PERSONS_MAP_PERSONS = 4;
// Its towns by their place tiles, the first west of the second.
struct LocalIndustryTown {
    std::string_view name;
    std::int32_t x, y;
};
inline constexpr std::array<LocalIndustryTown, 2> LOCAL_INDUSTRY_TOWNS{
    {{"Ashford", 12, 12}, {"Millbrook", 44, 20}}};
// The same game with the player no longer chairing the railroad, free to
// found a company ("Founding start.GAM").
formats::Bytes synthetic_founding_save();
// Every file of the installation.
std::vector<InstallFile> synthetic_install_files();

// Writes them under `folder` (created when missing); an error names the
// file that could not be written.
std::expected<void, std::string> write_synthetic_install(const std::filesystem::path& folder);

}  // namespace kelbo::support
