#include "support/install/synthetic_install.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "audio/sfx.hpp"
#include "formats/exe/engine_row.hpp"
#include "formats/exe/exe.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map_options.hpp"
#include "game/app/app.hpp"
#include "render/scene/sprite_source.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/records.hpp"
#include "sim/scenario/rules/edit.hpp"
#include "sim/tick/clock.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/trainstep_loops.hpp"
#include "support/busy_world.hpp"
#include "support/classic_art_kit.hpp"
#include "support/empty_map.hpp"
#include "support/exe_image_builder.hpp"
#include "support/install/classic_tables.hpp"
#include "support/install/example_holdings.hpp"
#include "support/interface_art_kit.hpp"
#include "support/lng_writer.hpp"
#include "support/map_image_builder.hpp"

namespace kelbo::support {

namespace {

namespace fs = std::filesystem;
using formats::Bytes;

// The example game: 2 x 3 loops of the train network (30 trains) on a map
// of the size a small scenario has, four companies, towns and industries.
constexpr std::uint32_t SAVE_SIDE = 256;
constexpr std::int32_t SAVE_LOOP_COLUMNS = 2;
constexpr std::int32_t SAVE_LOOP_ROWS = 3;
// The trains have made their first leg and its stop and are out on the
// second, all before the month end.
constexpr std::int32_t SAVE_DAYS_RUN = 26;

// The steam engines the example company may buy in January 1850, on rows
// clear of engine 0 (the loops' running engine) and of engine 3 (whose
// first year the data image moves). Each has its locomotive's car row, the
// first also a tender; their codes name the cars' sprites and pictures.
struct ExampleEngine {
    std::uint32_t engine;
    std::uint32_t locomotive;
    std::optional<std::uint32_t> tender;
    std::string_view code;
    std::string_view tender_code;
    std::uint16_t name_number;  // in the text table
    std::string_view name;
    std::int16_t weight;   // the locomotive car's loaded value, tons
    std::uint16_t length;  // of the locomotive car; places its picture
    std::uint16_t side_picture;
    formats::EngineTypeRow row;
};

const std::array<ExampleEngine, 3>& example_engines() {
    static const std::array<ExampleEngine, 3> engines{{
        {1, 170, 171, "VALLY", "VTNDR", 9801, "Valley 2-2-0", 18, 38, 0,
         formats::EngineTypeRow{.row_flag = true,
                                .first_year = 1830,
                                .last_year = 1875,
                                .reliability = 4,
                                .price = 28000,
                                .running_cost = 2400,
                                .top_speed = 35,
                                .power = 260,
                                .acceleration = 6,
                                .haul_allowance = 60,
                                .fuel_rate = 30}},
        {2, 172, std::nullopt, "RIVER", "", 9802, "River 4-4-0", 26, 46, 1,
         formats::EngineTypeRow{.row_flag = true,
                                .first_year = 1838,
                                .last_year = 1890,
                                .reliability = 6,
                                .price = 42000,
                                .running_cost = 3200,
                                .top_speed = 45,
                                .power = 420,
                                .acceleration = 5,
                                .haul_allowance = 90,
                                .fuel_rate = 40}},
        {4, 173, std::nullopt, "MILLH", "", 9803, "Mill Hauler 0-6-0", 34, 42, 2,
         formats::EngineTypeRow{.row_flag = true,
                                .first_year = 1846,
                                .last_year = 1900,
                                .reliability = 7,
                                .price = 36000,
                                .running_cost = 2800,
                                .top_speed = 28,
                                .power = 640,
                                .acceleration = 9,
                                .haul_allowance = 160,
                                .fuel_rate = 48}},
    }};
    return engines;
}

// Engine 0, which pulls the loops' trains: an early engine no longer on
// sale, with the figures of its day, and its name in the text table.
constexpr std::uint16_t YARD_ENGINE_NAME_TEXT = 9800;
constexpr std::string_view YARD_ENGINE_NAME = "Grasshopper 0-4-0";
void write_yard_engine(test::ExeImageBuilder& exe) {
    const formats::EngineTypeRow row{.row_flag = false,
                                     .first_year = 1828,
                                     .last_year = 1848,
                                     .reliability = 3,
                                     .price = 18000,
                                     .running_cost = 2000,
                                     .top_speed = 30,
                                     .power = 220,
                                     .acceleration = 7,
                                     .haul_allowance = 60,
                                     .fuel_rate = 28};
    std::array<std::uint8_t, formats::ENGINE_ROW_DECODED_LEN> bytes{};
    row.encode(bytes);
    exe.set_bytes(formats::engine_row_va(0), bytes);
    exe.set_u16(formats::DATA_IMAGE_BASE + formats::ENGINE_NAME_ID, YARD_ENGINE_NAME_TEXT);
}

// The five-letter code of car row k; rows of the loops' own car type keep
// a code the map draws as a box car, the example engines' rows theirs.
std::string car_code(std::uint32_t k) {
    if (k == test::loops::CAR_TYPE) return "BOXCR";
    if (const std::string_view code = classic_car_code(k); !code.empty()) return std::string(code);
    for (const ExampleEngine& e : example_engines()) {
        if (k == e.locomotive) return std::string(e.code);
        if (e.tender && k == *e.tender) return std::string(e.tender_code);
    }
    return fmt::format("C{:04}", k);
}

void write_example_engines(test::ExeImageBuilder& exe) {
    for (const ExampleEngine& e : example_engines()) {
        std::array<std::uint8_t, formats::ENGINE_ROW_DECODED_LEN> row{};
        e.row.encode(row);
        exe.set_bytes(formats::engine_row_va(e.engine), row);
        const auto engine = static_cast<std::int8_t>(e.engine);
        exe.set_car_row(e.locomotive, 0, engine, e.weight);
        exe.set_u16(formats::car_row_va(e.locomotive) + sim::CarTypeRow::length.at, e.length);
        exe.set_u16(formats::car_row_va(e.locomotive) + sim::CarTypeRow::side_picture.at,
                    e.side_picture);
        exe.set_u8(formats::car_row_va(e.locomotive) + sim::CarTypeRow::cargo.at,
                   formats::NO_CARGO);
        if (e.tender) {
            exe.set_car_row(*e.tender, 1, engine, e.weight / 2);
            exe.set_u16(formats::car_row_va(*e.tender) + sim::CarTypeRow::length.at, 24);
            exe.set_u8(formats::car_row_va(*e.tender) + sim::CarTypeRow::cargo.at,
                       formats::NO_CARGO);
        }
        exe.set_u16(formats::DATA_IMAGE_BASE + formats::ENGINE_NAME_ID + 2 * e.engine,
                    e.name_number);
    }
    // The running and fuel cost levels an engine's yearly figures take.
    constexpr std::array<float, 3> running{0.8f, 1.0f, 1.25f};
    constexpr std::array<float, 3> fuel{0.8f, 1.0f, 1.25f};
    for (std::size_t l = 0; l < running.size(); ++l) {
        exe.set_f32(formats::DATA_IMAGE_BASE + sim::TrainConstants::running_factor[l].at,
                    running[l]);
        exe.set_f32(formats::DATA_IMAGE_BASE + sim::TrainConstants::fuel_factor[l].at, fuel[l]);
    }
}

Bytes exe_file() {
    test::ExeImageBuilder exe;
    test::loops::write_loop_data(exe);
    write_classic_tables(exe);
    write_yard_engine(exe);
    write_example_engines(exe);
    for (std::uint32_t i = 0; i < game::BUILTIN_SPEED_FACTORS.size(); ++i)
        exe.set_f32(formats::SPEED_FACTORS_VA + 4 * i, game::BUILTIN_SPEED_FACTORS[i]);
    for (std::uint32_t k = 0; k < formats::CAR_ROW_COUNT; ++k) {
        const std::string code = car_code(k);
        exe.set_bytes(formats::car_row_va(k) + formats::CAR_CODE,
                      formats::ByteView(reinterpret_cast<const std::uint8_t*>(code.data()),
                                        formats::CAR_CODE_LEN));
    }
    return exe.file();
}

// A second of a tone at the sample's own rate, channels and width.
Bytes sound_file(const audio::SoundSample& row, std::size_t index) {
    const std::size_t frames = row.rate;
    const double step = 2.0 * std::numbers::pi * (220.0 + 10.0 * static_cast<double>(index)) /
                        static_cast<double>(row.rate);
    Bytes out;
    out.reserve(frames * row.channels * (row.bits / 8));
    for (std::size_t f = 0; f < frames; ++f) {
        const double v = 0.25 * std::sin(step * static_cast<double>(f));
        for (std::uint8_t c = 0; c < row.channels; ++c) {
            if (row.bits == 8) {
                out.push_back(static_cast<std::uint8_t>(128 + std::lround(v * 127.0)));
            } else {
                const auto s =
                    static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0)));
                out.push_back(static_cast<std::uint8_t>(s));
                out.push_back(static_cast<std::uint8_t>(s >> 8));
            }
        }
    }
    return out;
}

// The map sprites of every structure type, tree kind and car row, in each
// of the four view rotations.
void add_map_sprites(ClassicArtKit& kit) {
    const KitSprite building{
        .groups = 1, .width = 96, .height = 80, .offset_x = -48, .offset_y = -64, .palette = 0};
    const KitSprite station{
        .groups = 1, .width = 96, .height = 56, .offset_x = -48, .offset_y = -40, .palette = 0};
    const KitSprite tree{.groups = KIT_TREE_GROUPS,
                         .width = 24,
                         .height = 44,
                         .offset_x = -12,
                         .offset_y = -40,
                         .palette = 22};
    const KitSprite car{
        .groups = 8, .width = 36, .height = 24, .offset_x = -18, .offset_y = -16, .palette = 0};
    std::set<std::string> buildings;
    std::set<std::string> stations;
    for (std::size_t type = 0; type < render::STRUCTURE_TYPE_COUNT; ++type) {
        if (type <= render::STATION_TYPE_LAST) {
            for (const std::uint8_t style : {1, 2, 3, 4, 5})
                stations.insert(
                    render::structure_source(static_cast<std::uint8_t>(type), style).name);
        } else {
            buildings.insert(render::structure_source(static_cast<std::uint8_t>(type), 0).name);
        }
    }
    std::set<std::string> trees;
    for (std::uint8_t kind = 1; kind < 16; ++kind)
        for (const std::uint32_t hash : {0u, 4u})
            if (const auto name = render::tree_sprite_name(kind, hash); !name.empty())
                trees.insert(std::string(name));
    for (int d = 1; d <= 4; ++d) {
        for (const std::string& n : buildings) {
            kit.add(fmt::format("bn{}{}.imb", d, n), kit_sprite_file(building));
            kit.add(fmt::format("bl{}{}.imb", d, n), kit_sprite_file(building));
        }
        for (const std::string& n : stations)
            kit.add(fmt::format("bl{}{}.imb", d, n), kit_sprite_file(station));
        for (const std::string& n : trees)
            kit.add(fmt::format("{}{}.imb", n, d), kit_sprite_file(tree));
        for (std::uint32_t k = 0; k < formats::CAR_ROW_COUNT; ++k)
            kit.add(fmt::format("cr{}{}.imb", d, car_code(k)), kit_sprite_file(car));
    }
}

// The full-screen pictures at the size of the screens they fill.
void add_screen_pictures(ClassicArtKit& kit) {
    for (const char* name : {"setup.imb", "credits.imb", "hiscore.imb"})
        kit.add(name, kit_picture_file({KitPicture{.width = 1024, .height = 768, .border = 3}}));
    kit.add("paper.imb", kit_picture_frames(1, 640, 480));
}

// A scenario rule of the example game. The messages' conditions never hold
// and the goals' lie far beyond a few weeks of play, so nothing fires while
// the game is looked at.
sim::RuleDef example_rule(std::string_view condition, std::uint8_t trigger) {
    auto rule = sim::RuleDef::from_condition(condition, trigger);
    return rule ? std::move(*rule) : sim::RuleDef{};
}

// The story the dialogs show: a briefing, one goal of every level and a
// message of each display (dialog, newspaper, choice).
void add_example_scenario(formats::Map& m) {
    m.set_briefing(
        "Link the river towns before the decade is out.\r\n\r\nThe valley's farms and "
        "mills wait for a railroad that can carry their goods to the coast.");
    struct Goal {
        std::string_view condition;
        std::uint8_t trigger;
        std::size_t effect;  // 1 bronze ... 4 defeat
        std::string_view title;
        std::string_view message;
    };
    constexpr Goal goals[] = {
        {"CompanyRevenueLifetime>=2500000", 3, 1, "Bronze goal",
         "The valley has its railroad. A modest start, but a start."},
        {"CompanyCash>=3000000", 0, 2, "Silver goal",
         "The river towns are linked and the company thrives."},
        {"CompanyNetIncomeLifetime>=5000000", 1, 3, "Gold goal",
         "The valley line is the envy of the nation."},
        {"CompanyCash<-5000000", 2, 4, "Defeat",
         "The company's debts have swallowed the railroad."},
    };
    for (const Goal& g : goals) {
        sim::RuleDef rule = example_rule(g.condition, g.trigger);
        rule.title = g.title;
        rule.message = g.message;
        rule.effects[0][g.effect] = 1;
        m.rules.push_back(sim::event_record_encode(rule));
    }
    sim::RuleDef dialog = example_rule("False", 3);
    dialog.title = "A word from the board";
    dialog.message = "The board is pleased with the first deliveries. Keep the trains moving!";
    sim::RuleDef news = example_rule("False", 3);
    news.message_kind = sim::MESSAGE_KIND_NEWSPAPER;
    news.message = "Valley line opens to traffic";
    news.text2 = "Farmers line the track as the first freight rolls past";
    sim::RuleDef choice = example_rule("False", 3);
    choice.message_kind = sim::MESSAGE_KIND_CHOICE;
    choice.message = "The mill owners offer to share the cost of a siding. Accept their offer?";
    choice.text2 = "Accept";
    choice.text3 = "Decline";
    for (const sim::RuleDef* rule : {&dialog, &news, &choice})
        m.rules.push_back(sim::event_record_encode(*rule));
}

// The texts of default2.lng.
Bytes default_lng() {
    LngWriter texts;
    texts.entry(1, "Zembrook");
    texts.entry(YARD_ENGINE_NAME_TEXT, YARD_ENGINE_NAME);
    for (const ExampleEngine& e : example_engines())
        texts.entry(e.name_number, e.name);
    add_classic_texts(texts);
    return texts.bytes();
}

// What a scenario allows and starts with: the economy at its middle, every
// cargo carried, the player may lay track, build stations, buy trains and
// station improvements and use the finance dialogs; the example engines may
// be bought, and both kinds of company earn the base rate.
void set_scenario_rules(formats::Map& m) {
    const auto state = sim::state_block(m);
    using SB = formats::StateBlock;
    state.set(SB::economy_state, 2);
    state.set(SB::base_interest, 0.07f);
    state.set(SB::share_price_factor, 1.0f);
    for (std::size_t c = 0; c < formats::CARGO_COUNT - 2; ++c)
        state.set(SB::option_flags[c], 1);
    for (std::size_t k = 0; k < 4; ++k)
        state.set(SB::ai_permits[k], 1);
    for (const auto f : {SB::stock_sell_allowed, SB::stock_buy_allowed, SB::allow_stock_issue,
                         SB::allow_buyback, SB::allow_bond_issue, SB::allow_bond_repay,
                         SB::allow_dividend_change, SB::allow_train_retire})
        state.set(f, 1);
    for (const ExampleEngine& e : example_engines())
        state.set(SB::engine_allowed[e.engine], 1);
    const auto trailer = sim::trailer_block(m);
    trailer.set(formats::TrailerBlock::player_revenue_level, 5);
    trailer.set(formats::TrailerBlock::computer_revenue_level, 5);
}

formats::Map save_map() {
    BusyWorldSize size;
    size.side = SAVE_SIDE;
    size.companies = 4;
    size.towns = 8;
    size.industries = 24;
    size.stations = 6;
    size.trains = 0;
    size.start = test::loops::START;
    formats::Map m = test::loops::loop_network(busy_map(size), SAVE_LOOP_COLUMNS, SAVE_LOOP_ROWS);
    // The benchmarks' empty map keeps a bare header and no bitmap in its
    // untouched pools (their pinned hashes are of those bytes); a file the
    // game reads names its layout and size, and stores slot 0's bit.
    const auto header = sim::header_block(m);
    header.set(formats::HeaderBlock::version, formats::MAP_VERSION_2348);
    header.set(formats::HeaderBlock::width, static_cast<std::uint16_t>(m.width));
    header.set(formats::HeaderBlock::height, static_cast<std::uint16_t>(m.height));
    for (formats::SlotPool& pool : m.pools)
        if (pool.bitmap.empty()) pool.bitmap.assign(1, 0xFF);
    // The player's company owns the railroad: the loops' track, stations and
    // trains, with the right to run its trains anywhere.
    const auto player =
        static_cast<std::int32_t>(sim::pool_ids(m.pool(sim::CompanyRecord::pool)).front());
    sim::find_record_mut<sim::CompanyRecord>(m, player)->set(sim::CompanyRecord::all_train_rights,
                                                             1);
    for (const std::uint64_t id : sim::pool_ids(m.pool(sim::TrackRecord::pool)))
        sim::find_record_mut<sim::TrackRecord>(m, id)->set(sim::TrackRecord::owner,
                                                           static_cast<std::uint8_t>(player));
    for (const std::uint64_t id : sim::pool_ids(m.pool(sim::StationRecord::pool)))
        sim::find_record_mut<sim::StationRecord>(m, id)->set(sim::StationRecord::owner, player);
    for (const std::uint64_t id : sim::pool_ids(m.pool(sim::TrainRecord::pool)))
        sim::find_record_mut<sim::TrainRecord>(m, id)->set(sim::TrainRecord::company, player);
    add_example_scenario(m);
    name_example_records(m);
    add_second_company_finances(m);
    add_example_territories(m);
    place_example_industries(m);
    set_scenario_rules(m);
    return m;
}

std::shared_ptr<const formats::ExeTables> example_tables() {
    auto image = formats::ExeImage::parse(exe_file());
    auto tables = image ? formats::load_exe_tables(*image) : std::unexpected(image.error());
    return std::make_shared<const formats::ExeTables>(tables ? std::move(*tables)
                                                             : formats::ExeTables{});
}

Bytes map_file(std::uint32_t version, std::string_view name, std::uint32_t width,
               std::uint32_t height) {
    MapImageBuilder b(version, width, height);
    b.name(name).title(name);
    b.date(1850, 1, 1).game_minutes(1850 * formats::MINUTES_PER_YEAR).game_speed(1);
    // Rolling ground, so the map shows its relief.
    for (std::uint32_t y = 0; y <= height; ++y)
        for (std::uint32_t x = 0; x <= width; ++x)
            b.elevation(x, y,
                        static_cast<std::int16_t>(
                            std::lround(40.0 + 30.0 * std::sin(0.11 * x) * std::cos(0.07 * y))));
    return b.build();
}

std::expected<void, std::string> write_file(const fs::path& path, formats::ByteView bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec)
        return std::unexpected(
            fmt::format("cannot create {}: {}", path.parent_path().string(), ec.message()));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return std::unexpected(fmt::format("cannot write {}", path.string()));
    return {};
}

// The rolling credits of the front end: a title part, headings with and
// without underline marks, entries and blank lines, long enough to roll.
Bytes credits_file() {
    std::string text = "Zembrook II\r\nSynthetic Edition\r\n\r\n";
    const std::array<std::string_view, 6> teams = {"Design", "Programming", "Art",
                                                   "Music",  "Testing",     "Production"};
    for (std::size_t t = 0; t < teams.size(); ++t) {
        text += t % 2 == 0 ? "{[u1][c]" : "{[c]";
        text += std::string(teams[t]) + "}\r\n";
        for (char person = 'A'; person < 'E'; ++person)
            text += std::string(1, static_cast<char>(person + t)) + ". " + std::string(teams[t]) +
                    " Person\r\n";
        text += "\r\n";
    }
    text += "Special thanks:\r\nEveryone who rode the trains\r\n";
    return Bytes(text.begin(), text.end());
}

// What the front end's lists show beyond the maps above: a scenario, one
// map of each campaign and the credits text.
std::vector<InstallFile> front_end_files() {
    std::vector<InstallFile> files;
    files.push_back({fs::path("maps") / "Twin Rivers.MP2",
                     map_file(formats::MAP_VERSION_2348, "Twin Rivers", 64, 64)});
    files.push_back({fs::path("maps") / "#01 First Line.MP2",
                     map_file(formats::MAP_VERSION_2348, "First Line", 48, 48)});
    files.push_back({fs::path("maps") / "#e01 Far Coast.MP2",
                     map_file(formats::MAP_VERSION_2348, "Far Coast", 48, 48)});
    files.push_back({"credits2.lng", credits_file()});
    return files;
}

// The houses and town buildings of a town round its place tile, by offset
// (east and south positive) for a town whose neighbour lies east; `facing`
// -1 mirrors them for one whose neighbour lies west. They keep clear of the
// place tile's row, where a station's track would run, and of the side the
// line leaves by.
void build_town(sim::World& w, const LocalIndustryTown& town, std::int32_t facing) {
    struct Lot {
        std::int32_t dx, dy;
        std::uint32_t type;
    };
    constexpr Lot lots[] = {
        {-2, -2, HOUSE_FIRST},    {-1, -2, HOUSE_FIRST + 1}, {0, -2, HOUSE_FIRST + 2},
        {1, -2, HOUSE_FIRST + 3}, {-2, -1, HOUSE_FIRST + 4}, {-3, -1, HOUSE_FIRST + 5},
        {-2, 1, HOUSE_FIRST + 6}, {-3, 1, HOUSE_FIRST + 7},  {-2, 2, HOUSE_FIRST},
        {-1, 2, HOUSE_FIRST + 1}, {0, 2, HOUSE_FIRST + 2},   {-4, -1, HOUSE_FIRST + 3},
        {-4, 1, HOUSE_FIRST + 4}, {1, 3, HOUSE_FIRST + 5},   {-5, 0, HOUSE_FIRST + 6},
    };
    for (const Lot& lot : lots)
        w.editor_place_building(town.x + facing * lot.dx, town.y + lot.dy,
                                static_cast<std::int32_t>(lot.type), 0);
    // The town hall and the shops, two by two, at their north-west tile.
    const std::int32_t west = facing > 0 ? -4 : 3;
    w.editor_place_building(town.x + west, town.y - 4, static_cast<std::int32_t>(TOWN_HALL_FIRST),
                            0);
    w.editor_place_building(town.x + (facing > 0 ? -1 : 0), town.y - 4,
                            static_cast<std::int32_t>(COMMERCE_FIRST), 0);
    w.editor_place_building(town.x + (facing > 0 ? -4 : 3), town.y + 3,
                            static_cast<std::int32_t>(COMMERCE_FIRST + 8), 0);
}

// One human player, whose entry in the new-game list takes part.
void add_player(sim::World& w) {
    const Bytes lng = default_lng();
    const auto texts = formats::LngTable::parse(lng);
    if (!texts) return;
    const auto person = w.editor_add_player(*texts);
    if (!person || !w.sim) return;
    const auto p = sim::find_record<sim::PersonRecord>(w.sim->map, *person);
    const auto trailer = sim::trailer_block(w.sim->map);
    trailer.set(formats::TrailerBlock::player_persona[0],
                p ? p->get(sim::PersonRecord::persona) : std::uint8_t{0});
    trailer.set(formats::TrailerBlock::player_kind[0], 0);
    trailer.set(formats::TrailerBlock::player_flags[0], 1);
}

// The scenario the map editor makes its new maps from: a small map of the
// newer layout from 1850 with two towns, a region and a label, woods, three
// territories sharing the land, the example rules and one human player, but
// no company yet.
sim::World local_industry_world() {
    constexpr std::uint32_t side = 64;
    formats::Map m = empty_map(side);
    const auto header = sim::header_block(m);
    header.set(formats::HeaderBlock::version, formats::MAP_VERSION_2348);
    header.set(formats::HeaderBlock::width, static_cast<std::uint16_t>(side));
    header.set(formats::HeaderBlock::height, static_cast<std::uint16_t>(side));
    for (formats::SlotPool& pool : m.pools)
        if (pool.bitmap.empty()) pool.bitmap.assign(1, 0xFF);
    m.set_name("Local Industry");
    m.title = "Local Industry";
    m.set_start_year(LOCAL_INDUSTRY_YEAR);
    for (std::uint32_t y = 0; y <= side; ++y)
        for (std::uint32_t x = 0; x <= side; ++x)
            m.elevation[std::size_t{y} * (side + 1) + x] = static_cast<std::int16_t>(
                std::lround(40.0 + 20.0 * std::sin(0.2 * x) * std::cos(0.15 * y)));
    add_example_scenario(m);
    set_scenario_rules(m);
    const auto state = sim::state_block(m);
    state.set(formats::StateBlock::start_year, static_cast<std::uint16_t>(LOCAL_INDUSTRY_YEAR));
    state.set(formats::StateBlock::start_month, 1);
    state.set(formats::StateBlock::start_day, 1);
    // A template to try lines on: stations and track may go anywhere, not
    // only beside the company's own track.
    state.set(formats::StateBlock::track_rule_a, 1);
    state.set(formats::StateBlock::track_rule_any, 1);

    sim::World w = sim::World::build(m, example_tables(), 2468, 1357);
    // Grassland, with a lake in the south-west.
    w.editor_paint_solid(32, 32, 46, 5);
    w.editor_paint_solid(14, 48, 6, 18);
    // The territories share all the land: the coast first, the ridge in
    // the north-east hills over it, and the lowlands of the valley, both
    // towns and the land between them, over both.
    struct Land {
        std::string_view name;
        std::int32_t x, y, radius;
    };
    constexpr Land lands[] = {
        {"Lowlands", 12, 12, 18}, {"Ridge", 54, 4, 12}, {"Coast", 32, 32, 46}};
    std::array<std::uint8_t, 3> ids{};
    for (std::size_t k = 0; k < ids.size(); ++k)
        if (const auto id = w.territory_new(lands[k].name)) ids[k] = *id;
    for (const std::size_t k : {2, 1, 0})
        if (ids[k] != 0) w.editor_paint_territory(lands[k].x, lands[k].y, lands[k].radius, ids[k]);
    if (ids[0] != 0)
        for (const auto& [x, y, r] : {std::tuple{28, 16, 12}, std::tuple{44, 20, 14}})
            w.editor_paint_territory(x, y, r, ids[0]);
    // Woods north of the valley and on the southern slopes.
    for (int stroke = 0; stroke < 2; ++stroke) {
        w.editor_trees(28, 6, 3, 12, 1);
        w.editor_trees(50, 36, 4, 12, 2);
    }
    for (const LocalIndustryTown& town : LOCAL_INDUSTRY_TOWNS)
        w.editor_add_place(town.x, town.y, 0, town.name);
    w.editor_add_place(30, 50, 1, "Saltmarsh");
    w.editor_add_place(24, 32, 2, "Old Quarry");
    // Ashford faces its neighbour to the east, Millbrook to the west: the
    // towns' houses leave the station site and the way out free.
    build_town(w, LOCAL_INDUSTRY_TOWNS[0], 1);
    build_town(w, LOCAL_INDUSTRY_TOWNS[1], -1);
    add_player(w);
    return w;
}

}  // namespace

Bytes local_industry_map() {
    return local_industry_world().sim->map.to_bytes();
}

Bytes own_persons_map() {
    sim::World w = local_industry_world();
    const auto texts = formats::LngTable::parse(default_lng());
    if (!texts || !w.sim) return {};
    for (int k = 1; k < OWN_PERSONS_MAP_PERSONS; ++k)
        (void)w.editor_add_player(*texts);
    formats::Map& m = w.sim->map;
    m.set_name(OWN_PERSONS_MAP_NAME);
    m.title = std::string(OWN_PERSONS_MAP_NAME);
    // The first person is the human player, the others the computers; the
    // map lists none of them and offers no player to choose.
    bool first = true;
    for (const std::uint64_t id : sim::pool_ids(m.pool(sim::PersonRecord::pool))) {
        const auto p = sim::find_record_mut<sim::PersonRecord>(m, id);
        if (!p) continue;
        p->set(sim::PersonRecord::human, first ? 1 : 0);
        p->set(sim::PersonRecord::net_id, first ? 0 : -1);
        first = false;
    }
    const auto state = sim::state_block(m);
    for (std::size_t k = 0; k < static_cast<std::size_t>(OWN_PERSONS_MAP_PERSONS); ++k)
        state.set(formats::StateBlock::person_ids[k], 0);
    state.set(formats::StateBlock::person_count, 0);
    std::fill(
        m.trailer.begin() + static_cast<std::ptrdiff_t>(formats::TrailerBlock::player_persona.at),
        m.trailer.end(), std::uint8_t{0});
    return m.to_bytes();
}

Bytes synthetic_exe() {
    return exe_file();
}

std::shared_ptr<const formats::ExeTables> synthetic_tables() {
    return example_tables();
}

std::vector<Pk2FileSpec> synthetic_archive_files() {
    ClassicArtKit kit = interface_art_kit();
    for (Pk2FileSpec& f : classic_art_kit().files)
        kit.add(std::move(f.name), std::move(f.data));
    add_screen_pictures(kit);
    add_map_sprites(kit);
    for (std::size_t i = 0; i < audio::kSampleCount; ++i)
        if (const auto row = audio::sound_sample(static_cast<std::uint8_t>(i)))
            kit.add(std::string(row->name), sound_file(*row, i));
    return std::move(kit.files);
}

Bytes synthetic_save() {
    sim::World w = sim::World::build(save_map(), example_tables(), 12345, 6789);
    w.clock = test::loops::START;
    // Under way: every train placed and running between its stops.
    w.advance(SAVE_DAYS_RUN * sim::MINUTES_PER_DAY);
    add_waiting_cargo_and_train_names(w.sim->map);
    add_company_past_years(w.sim->map, sim::clock_year(w.clock));
    return w.sim->map.to_bytes();
}

Bytes synthetic_save_with_cars(
    const std::function<void(sim::RecordSpan<sim::CarRecord>, std::size_t)>& change) {
    auto map = formats::Map::parse(synthetic_save());
    if (!map) return {};
    std::size_t i = 0;
    for (const std::uint64_t id : sim::pool_ids(map->pool(sim::CarRecord::pool)))
        if (auto car = sim::find_record_mut<sim::CarRecord>(*map, id)) change(*car, i++);
    return map->to_bytes();
}

Bytes synthetic_founding_save() {
    auto m = formats::Map::parse(synthetic_save());
    if (!m) return synthetic_save();
    // The player has stepped down: the railroad keeps running without a
    // chairman, and its former chairman may found a company of his own.
    for (const std::uint64_t id : sim::pool_ids(m->pool(sim::PersonRecord::pool))) {
        auto p = sim::find_record_mut<sim::PersonRecord>(*m, id);
        if (!p || p->get(sim::PersonRecord::human) == 0) continue;
        const std::int32_t company = p->get(sim::PersonRecord::chaired_company);
        p->set(sim::PersonRecord::chaired_company, 0);
        if (auto c = sim::find_record_mut<sim::CompanyRecord>(*m, company))
            c->set(sim::CompanyRecord::chairman, 0);
        break;
    }
    return m->to_bytes();
}

std::vector<InstallFile> synthetic_install_files() {
    std::vector<InstallFile> files;
    files.push_back({"KB3_AUREX.EXE", exe_file()});
    files.push_back({"default2.lng", default_lng()});
    files.push_back({fs::path("data") / "KB3.PK2", write_pk2(synthetic_archive_files())});
    files.push_back({fs::path("maps") / "Local Industry.MP2", local_industry_map()});
    files.push_back({fs::path("maps") / "Old Frontier.MAP",
                     map_file(formats::MAP_VERSION_233C, "Old Frontier", 96, 96)});
    files.push_back(
        {fs::path("maps") / (std::string(OWN_PERSONS_MAP_NAME) + ".MAP"), own_persons_map()});
    files.push_back({fs::path("games") / "Example save game.GAM", synthetic_save()});
    files.push_back({fs::path("games") / "Founding start.GAM", synthetic_founding_save()});
    for (InstallFile& f : front_end_files())
        files.push_back(std::move(f));
    return files;
}

std::expected<void, std::string> write_synthetic_install(const fs::path& folder) {
    for (const InstallFile& f : synthetic_install_files())
        if (auto written = write_file(folder / f.path, f.bytes); !written) return written;
    return {};
}

}  // namespace kelbo::support
