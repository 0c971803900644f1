#include "sim/industry.hpp"

namespace kelbo::sim {

void industry_type_cargo_rows(std::vector<formats::IndustryTypeRow>&, formats::ByteView,
                              const formats::ExeTables*) {
    // TODO: rebuild the cargo rows of set 0 from the header's industry
    // options and the cargo and industry tables.
}

void industry_cargos_in_year(formats::IndustryTypeRow&, std::uint16_t) {
    // TODO: switch the row's cargos by the year of their introduction.
}

}  // namespace kelbo::sim
