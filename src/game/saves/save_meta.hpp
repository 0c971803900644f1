#pragma once
// The small TOML file beside every saved game that describes it without
// loading it: kind, scenario, company, game date, cash and time of saving.
// It also keeps what the classic save image has no room for and a loaded
// game must not lose: the speed a paused game resumes at, the exact zoom of
// the view (the image keeps only whole zoom levels) and the event history.
// Reading is lenient about missing keys and strict about present ones.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/saves/event_history_entry.hpp"
#include "game/saves/write_atomic.hpp"

namespace kelbo::game {

enum class SaveKind : std::uint8_t { Manual = 0, Quick = 1, Auto = 2 };

std::string_view save_kind_name(SaveKind kind);

struct SaveMeta {
    std::uint32_t version = 0;
    SaveKind kind = SaveKind::Manual;
    std::string scenario;
    std::string company;
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::optional<std::int64_t> cash;
    std::uint64_t saved_at = 0;  // seconds since 1970-01-01 UTC
    // The speed (1 to 10) that un-pausing restores.
    std::optional<std::uint8_t> resume_speed;
    // The view's zoom in units of one sprite pixel per screen pixel at an
    // interface scale of 100 per cent.
    std::optional<double> zoom;
    std::vector<EventHistoryEntry> history;  // newest first

    // The format version the writer stores.
    static constexpr std::uint32_t CURRENT_VERSION = 1;

    // A record from the text of a metadata file; the error says why it was
    // refused (its caller lists the save without metadata).
    static std::expected<SaveMeta, std::string> parse(std::string_view text);

    // The file text: one key = value line per field in field order, the
    // optional ones left out when absent, then one [[history]] table per
    // event. Fails, with the context "save metadata", only
    // for a saved_at beyond the TOML integer range.
    std::expected<std::string, FileError> to_toml() const;

    friend bool operator==(const SaveMeta&, const SaveMeta&) = default;
};

// The game date of a clock in minutes: year, month 1-12, day 1-28.
struct GameDate {
    std::uint16_t year = 0;
    std::uint8_t month = 1;
    std::uint8_t day = 1;
    friend bool operator==(const GameDate&, const GameDate&) = default;
};
GameDate game_date_of_minutes(std::uint64_t minutes);

// The cash as stored: rounded half away from zero and clamped; none for a
// value that is not finite.
std::optional<std::int64_t> save_meta_cash(double cash);

}  // namespace kelbo::game
