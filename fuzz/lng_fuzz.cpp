// Parses LNG text files and looks texts up by number and by section.
#include <cstddef>
#include <cstdint>

#include "formats/text/lng.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::formats;
    auto table = LngTable::parse(ByteView(data, size));
    if (!table) {
        (void)table.error().message();
        return 0;
    }
    volatile std::size_t total = 0;
    // A lookup by section name searches the sections: a few names, not every
    // one, so that many sections do not cost their count squared.
    const std::size_t n = table->sections.size();
    for (std::size_t k : {std::size_t{0}, std::size_t{1}, n / 2, n - 1}) {
        if (k >= n) continue;
        for (std::uint32_t i : {0u, 1u, 0xFFFFFFFFu})
            if (auto text = table->section_get(table->sections[k].name, i))
                total = total + text->size();
    }
    if (auto text = table->section_get("no such section", 0)) total = total + text->size();
    for (std::uint32_t n : {0u, 31u, 0xFFFFFFFFu})
        if (auto text = table->get(n)) total = total + text->size();
    return 0;
}
