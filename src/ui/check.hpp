#pragma once
// Node indices are handed around by screens; a wrong one is a programming
// error. It stops the program with a message instead of reading past a vector.

#include <cstddef>
#include <string_view>

namespace kelbo::ui {

[[noreturn]] void index_out_of_range(std::string_view where, std::size_t index, std::size_t size);

// Returns `index` when it is below `size`, else stops the program.
inline std::size_t checked_index(std::string_view where, std::size_t index, std::size_t size) {
    if (index >= size) index_out_of_range(where, index, size);
    return index;
}

}  // namespace kelbo::ui
