/*
 * Formats a save's time for display in the system's zone or a named one. Both public functions
 * look up a zone, null when the lookup throws, and share one formatter that then falls back to
 * UTC.
 */
#include "game/saves/saved_at.hpp"

#include <chrono>
#include <exception>

#include <date/tz.h>
#include <fmt/format.h>

namespace kelbo::game {

namespace {

const date::time_zone* system_zone() {
    try {
        return date::current_zone();
    } catch (const std::exception&) {
        return nullptr;
    }
}

const date::time_zone* named_zone(std::string_view name) {
    try {
        return date::locate_zone(name);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string format_in(std::uint64_t seconds, const date::time_zone* zone) {
    if (seconds == 0 || seconds > SAVED_AT_MAX) return {};
    const date::sys_seconds instant{std::chrono::seconds(static_cast<std::int64_t>(seconds))};
    // Starts as the UTC reading, which stays if there is no zone or the conversion throws.
    date::local_seconds local{instant.time_since_epoch()};
    if (zone != nullptr) {
        try {
            local = zone->to_local(instant);
        } catch (const std::exception&) {
        }
    }
    // Splits the local time at midnight: 90060 seconds in UTC is one day and 3660 seconds, shown
    // as "1970-01-02 01:01".
    const auto day = date::floor<date::days>(local);
    const date::year_month_day ymd{day};
    const date::hh_mm_ss<std::chrono::seconds> time{local - day};
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                       time.hours().count(), time.minutes().count());
}

}  // namespace

std::string format_saved_at(std::uint64_t seconds) {
    return format_in(seconds, system_zone());
}

std::string format_saved_at(std::uint64_t seconds, std::string_view zone) {
    return format_in(seconds, named_zone(zone));
}

}  // namespace kelbo::game
