// The game's data tables, read once from the installed executable.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/exe/exe_tables.hpp"
#include "game/app/app.hpp"
#include "game/install/data_tables.hpp"
#include "game/saves/read_file.hpp"

namespace kelbo::game {

namespace {

// The tables are read from a data area that ends at DATA_IMAGE_END, 5.4 MiB
// into the address space, and a 32-bit image lays its file out much as its
// addresses: the classic executable is a few megabytes. The bound leaves
// room for any build of it with its resources and keeps a file that is no
// executable from being read whole; the executable is no map image, so the
// map's bound is not its own.
constexpr std::uint64_t EXE_FILE_MAX_BYTES = std::uint64_t{64} << 20;

}  // namespace

std::expected<const formats::ExeTables*, AppError> App::load_data_tables() {
    if (data_tables) return &*data_tables;
    const auto path = game_dir / "KB3_AUREX.EXE";
    auto file = read_file(path, EXE_FILE_MAX_BYTES);
    if (!file) return std::unexpected(AppError::of(file.error()));
    // Both failures name the file and say what is wrong with it.
    auto exe = formats::ExeImage::parse(std::move(*file));
    if (!exe)
        return std::unexpected(
            AppError::of(path.string(), {"is not the game's executable", exe.error().message()}));
    auto codes = std::make_shared<std::vector<std::string>>();
    codes->reserve(formats::CAR_ROW_COUNT);
    read_exe_record_codes(*exe, 0, formats::CAR_ROW_COUNT, *codes);
    record_codes = std::move(codes);
    auto tables = formats::load_exe_tables(*exe);
    if (!tables)
        return std::unexpected(AppError::of(
            path.string(),
            {"the game's data tables are not all in the file (is it cut short or damaged?)",
             tables.error().message()}));
    data_tables = std::move(*tables);
    return &*data_tables;
}

}  // namespace kelbo::game
