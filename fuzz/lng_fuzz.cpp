// Parses LNG text files and looks texts up by number and by section.
#include <cstddef>
#include <cstdint>

#include "formats/lng.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::formats;
    auto table = LngTable::parse(ByteView(data, size));
    if (!table) {
        (void)table.error().message();
        return 0;
    }
    volatile std::size_t total = 0;
    for (const LngSection& s : table->sections)
        for (std::uint32_t i : {0u, 1u, 0xFFFFFFFFu})
            if (auto text = table->section_get(s.name, i)) total = total + text->size();
    for (std::uint32_t n : {0u, 31u, 0xFFFFFFFFu})
        if (auto text = table->get(n)) total = total + text->size();
    return 0;
}
