/*
 * Reports a bad node index on stderr and aborts, flushing first because abort need not flush open
 * streams.
 */
#include "ui/check.hpp"

#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>

namespace kelbo::ui {

void index_out_of_range(std::string_view where, std::size_t index, std::size_t size) {
    fmt::print(stderr, "kelbo: {}: node index {} out of range ({} nodes)\n", where, index, size);
    std::fflush(stderr);
    std::abort();
}

}  // namespace kelbo::ui
