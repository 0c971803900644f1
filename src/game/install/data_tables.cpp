/*
 * Copies car codes from the executable's car table into a list of strings.
 */
#include "game/install/data_tables.hpp"

#include "formats/text/utf8.hpp"

namespace kelbo::game {

void read_exe_record_codes(const formats::ExeImage& exe, std::uint32_t first, std::uint32_t end,
                           std::vector<std::string>& codes) {
    for (std::uint32_t i = first; i < end; ++i) {
        auto bytes =
            exe.read_bytes(formats::car_row_va(i) + formats::CAR_CODE, formats::CAR_CODE_LEN);
        // An unreadable row still adds an entry, so the codes stay in step with their row numbers.
        codes.push_back(bytes ? formats::utf8_lossy(*bytes) : std::string());
    }
}

}  // namespace kelbo::game
