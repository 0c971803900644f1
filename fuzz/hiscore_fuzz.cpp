// Reads high-score files; the written table must read back as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/saves/hiscore.hpp"

// Parses arbitrary bytes, writes the table out and parses that text again, aborting on a broken
// row cap or a row whose score or medal changed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::game;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const HiscoreTable table = parse_hiscores(text);
    if (table.size() > HISCORE_MAX_ROWS) std::abort();
    const HiscoreTable again = parse_hiscores(hiscore_text(table));
    // Must precede the loop, which indexes again by table's size.
    if (again.size() != table.size()) std::abort();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (again[i].score != table[i].score || again[i].medal != table[i].medal) std::abort();
    return 0;
}
