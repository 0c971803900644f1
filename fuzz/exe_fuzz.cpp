// Any file given as the classic executable must end in an image or an error:
// parsing, the whole table load, the car table's record codes (one UTF-8
// text per row, empty where the row lies outside the file's data) and a few
// reads at addresses taken from the input itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/exe/data_image.hpp"
#include "formats/exe/exe.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/text/utf8.hpp"
#include "game/install/data_tables.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::formats;
    auto exe = ExeImage::parse(Bytes(data, data + size));
    if (!exe) {
        (void)exe.error().message();
        return 0;
    }
    const ByteView input(exe->bytes);
    for (std::size_t at = 0; at + 8 <= input.size() && at < 64; at += 8) {
        const std::uint32_t va = *load_u32(input, at);
        const std::uint32_t len = *load_u32(input, at + 4) & 0xFFFF;
        (void)exe->read_bytes(va, len);
        (void)exe->read_u32s(va, len);
        (void)exe->read_marker_flags(va);
    }
    std::vector<std::string> codes;
    kelbo::game::read_exe_record_codes(*exe, 0, CAR_ROW_COUNT, codes);
    if (codes.size() != CAR_ROW_COUNT) std::abort();
    for (const std::string& code : codes)
        if (!is_valid_utf8(code) || code.size() > 3 * CAR_CODE_LEN) std::abort();
    auto tables = load_exe_tables(*exe);
    if (tables) {
        (void)footprint_bounds(tables->data_image, 0);
        (void)tables->data_image.u32_at(tables->track_tables.words_53ce60[0]);
    } else {
        (void)tables.error().debug();
    }
    return 0;
}
