/*
 * Loads the executable's data tables on first use and keeps them in the App, along with the code
 * string of each car row. The codes pass through a UTF-8 decoder that replaces malformed bytes, so
 * the strings are valid whatever the rows contain.
 */
#include "game/data_tables.hpp"

#include "game/app.hpp"
#include "game/read_file.hpp"

namespace kelbo::game {

std::string utf8_lossy(formats::ByteView bytes) {
    static constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t b0 = bytes[i];
        if (b0 < 0x80) {
            out.push_back(static_cast<char>(b0));
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must lie
        // in (which rules out overlong forms and surrogates).
        std::size_t len = 0;
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF)
            len = 2;
        else if (b0 >= 0xE0 && b0 <= 0xEF) {
            // A second byte below A0 after E0 would be overlong, and one above 9F after ED would
            // be a surrogate. The limit of 8F after F4 further down stops at U+10FFFF.
            len = 3;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        }
        // Stray continuation bytes and the leads C0, C1 and F5 to FF reach this point. Each costs
        // one replacement and one byte.
        if (len == 0) {
            out += REPLACEMENT;
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (n < len && i + n < bytes.size()) {
            const std::uint8_t b = bytes[i + n];
            const bool ok = n == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
            if (!ok) break;
            ++n;
        }
        if (n == len) {
            out.append(reinterpret_cast<const char*>(&bytes[i]), len);
        } else {
            out += REPLACEMENT;  // the valid prefix of a cut sequence is one replacement
        }
        // The scan resumes at the byte that broke the sequence, not after it: E2 82 41 gives one
        // replacement followed by the letter A.
        i += n;
    }
    return out;
}

void read_exe_record_codes(const formats::ExeImage& exe, std::uint32_t first, std::uint32_t end,
                           std::vector<std::string>& codes) {
    for (std::uint32_t i = first; i < end; ++i) {
        auto bytes =
            exe.read_bytes(formats::car_row_va(i) + formats::CAR_CODE, formats::CAR_CODE_LEN);
        // An unreadable row still adds an empty string, which keeps each code at the position of
        // its row.
        codes.push_back(bytes ? utf8_lossy(*bytes) : std::string());
    }
}

std::expected<const formats::ExeTables*, AppError> App::load_data_tables() {
    // The tables are stored only after a full success, so a failed call leaves them unset and the
    // next one reads the file again.
    if (data_tables) return &*data_tables;
    const auto path = game_dir / "KB3_AUREX.EXE";
    auto file = read_file(path);
    if (!file) return std::unexpected(file.error());
    auto exe = formats::ExeImage::parse(std::move(*file));
    if (!exe)
        return std::unexpected(AppError::of("reading KB3_AUREX.EXE", {exe.error().message()}));
    auto codes = std::make_shared<std::vector<std::string>>();
    codes->reserve(formats::CAR_ROW_COUNT);
    read_exe_record_codes(*exe, 0, formats::CAR_ROW_COUNT, *codes);
    // The codes are set before the tables are loaded, so they remain even when that later step
    // fails.
    record_codes = std::move(codes);
    auto tables = formats::load_exe_tables(*exe);
    if (!tables)
        return std::unexpected(AppError::of("loading the data tables", {tables.error().message()}));
    data_tables = std::move(*tables);
    return &*data_tables;
}

}  // namespace kelbo::game
