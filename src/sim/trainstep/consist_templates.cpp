#include "sim/trainstep/consist_templates.hpp"

namespace kelbo::sim {

std::vector<ConsistTemplate> default_consist_templates() {
    // The names are shown as they stand, not through the translations.
    return {
        {"Passenger Express", {0, 0, 0, 1}},    {"Fast Mail", {1, 1, 1, 1}},
        {"Coal Hauler", {4, 4, 4, 4, 4, 4}},    {"Iron & Coal", {3, 3, 3, 4, 4, 4}},
        {"Grain & Cattle", {5, 5, 5, 6, 6, 6}}, {"General Goods", {8, 8, 8, 8}},
    };
}

}  // namespace kelbo::sim
