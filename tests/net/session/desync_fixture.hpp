#pragma once
// What the desync tests share: a report writer that replaces a file whole
// (a temporary beside it, then a rename), one that always fails, and the
// company field a test changes on one peer only.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <string>

#include "net/session.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/world/world.hpp"

namespace kelbo::net::fixtures {

inline std::expected<void, std::string> replace_whole(const std::string& path,
                                                      const std::string& text) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return std::unexpected("cannot write " + part);
    }
    std::error_code error;
    std::filesystem::rename(part, path, error);
    if (error) return std::unexpected(error.message());
    return {};
}

inline DesyncWriter failing_writer() {
    return [](const std::string&, const std::string&) -> std::expected<void, std::string> {
        return std::unexpected("the disk is full");
    };
}

// The company year the tests change on one peer, as the report names it.
inline constexpr std::string_view kCompanyField = "companies[2].year_148";

inline std::int32_t company_year(const sim::World& world, std::uint32_t company) {
    return sim::find_record<sim::CompanyRecord>(world.sim->map, company)
        ->get(sim::CompanyRecord::founding_year);
}

inline void set_company_year(sim::World& world, std::uint32_t company, std::int32_t year) {
    sim::find_record_mut<sim::CompanyRecord>(world.sim->map, company)
        ->set(sim::CompanyRecord::founding_year, year);
}

}  // namespace kelbo::net::fixtures
