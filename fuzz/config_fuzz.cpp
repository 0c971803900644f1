// Reads settings texts as Config::load does after reading the file, and
// checks that whatever is accepted is written back to a text that reads as
// the same settings (all but the read's notes, which are never written).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/saves/text_file.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/config.hpp"
#include "game/settings/keys.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::game;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!is_valid_utf8(text)) return 0;
    const auto config = Config::parse(text);
    if (!config) return 0;
    const KeyMap map = KeyMap::from_keys(config->keys);
    volatile std::size_t total = map.unknown_names.size();
    for (const auto& list : config->keys.bindings)
        for (const std::string& label : binding_labels(list))
            total = total + label.size();
    const auto written = config->to_toml();
    if (!written) return 0;  // only values set in code can fail to serialise
    const auto back = Config::parse(*written);
    // The read's notes on what it left out are never written: what must
    // come back is what was written.
    Config kept = *config;
    kept.read_notes.clear();
    if (!back || !(*back == kept)) std::abort();
    return 0;
}
