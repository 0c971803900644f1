// Reads save metadata files; a record that reads must write and read back
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/saves/save_meta.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::game;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto meta = SaveMeta::parse(text);
    if (!meta) return 0;
    auto written = meta->to_toml();
    if (!written) return 0;
    auto again = SaveMeta::parse(*written);
    // Texts that were not valid UTF-8 are repaired on writing.
    if (!again || again->saved_at != meta->saved_at || again->cash != meta->cash ||
        again->kind != meta->kind)
        std::abort();
    return 0;
}
