/*
 * Converts a save's description between its TOML text and the record in memory. Parsing checks the
 * text's bounds, lets toml++ build a tree, then runs small readers that share one rule: a missing
 * key leaves the field's default, a present but unfit one gives an error text that refuses the
 * whole record. Writing produces the same keys by hand, with the event tables at the end. Two
 * helpers turn the game clock and the cash into the values such a record stores.
 */
#include "game/saves/save_meta.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "formats/map/map_blocks.hpp"
#include "formats/numeric.hpp"
#include "formats/text/toml_guard.hpp"
#include "game/saves/toml_text.hpp"
#include "game/saves/unicode_text.hpp"

namespace kelbo::game {

namespace {

// The five notice categories, 0 to 4.
constexpr std::uint8_t HISTORY_CATEGORY_MAX = 4;
constexpr std::uint64_t MINUTES_PER_DAY = formats::MINUTES_PER_DAY;
constexpr std::uint64_t MINUTES_PER_MONTH = formats::MINUTES_PER_MONTH;
// A year is exactly twelve equal months, so game_date_of_minutes can split a clock by division and
// remainder alone.
constexpr std::uint64_t MINUTES_PER_YEAR = 12 * MINUTES_PER_MONTH;

// A TOML basic string of the text, invalid UTF-8 replaced first.
std::string toml_string(std::string_view raw) {
    return toml_basic_string(formats::utf8_lossy(raw));
}

// The field changes only on success. TOML integers are signed 64-bit, so the range check must come
// before the cast: without it a month of 300 would wrap to 44 in eight bits, and a negative year
// would turn into a large positive one.
template <typename T>
std::expected<void, std::string> read_integer(const toml::table& root, std::string_view key,
                                              T& field) {
    const toml::node* node = root.get(key);
    if (node == nullptr) return {};
    const auto* value = node->as_integer();
    if (value == nullptr) return std::unexpected(fmt::format("{} is not an integer", key));
    const std::int64_t v = value->get();
    if (!std::in_range<T>(v)) return std::unexpected(fmt::format("{} is out of range", key));
    field = static_cast<T>(v);
    return {};
}

// A string or a boolean, `what` naming the kind in the refusal.
template <typename T>
std::expected<void, std::string> read_exact(const toml::table& root, std::string_view key, T& field,
                                            std::string_view what) {
    const toml::node* node = root.get(key);
    if (node == nullptr) return {};
    // The node must hold exactly this type, with no conversion: shown = 1 is refused, not read as
    // true.
    const auto* value = node->as<T>();
    if (value == nullptr) return std::unexpected(fmt::format("{} is not {}", key, what));
    field = value->get();
    return {};
}

std::expected<void, std::string> read_string(const toml::table& root, std::string_view key,
                                             std::string& field) {
    return read_exact(root, key, field, "a string");
}

// A zoom is a positive finite number, written with or without a fraction.
std::expected<void, std::string> read_zoom(const toml::table& root, std::optional<double>& zoom) {
    const toml::node* node = root.get("zoom");
    if (node == nullptr) return {};
    // An integer such as 2 is taken as 2.0 here. TOML also allows inf and nan as floats, which is
    // why the value is tested for being finite.
    const std::optional<double> value = node->value<double>();
    if (!value || !std::isfinite(*value) || *value <= 0)
        return std::unexpected(std::string("zoom is not a positive number"));
    zoom = *value;
    return {};
}

std::expected<EventHistoryEntry, std::string> read_history_entry(const toml::table& t) {
    EventHistoryEntry e;
    // Optionals keep a missing coordinate apart from a coordinate of 0, so that an event at tile
    // 0, 0 still has a location and an event with neither key has none.
    std::optional<std::int32_t> x, y;
    std::int32_t xv = 0, yv = 0;
    if (t.contains("x")) {
        if (auto read = read_integer(t, "x", xv); !read) return std::unexpected(read.error());
        x = xv;
    }
    if (t.contains("y")) {
        if (auto read = read_integer(t, "y", yv); !read) return std::unexpected(read.error());
        y = yv;
    }
    if (x.has_value() != y.has_value())
        return std::unexpected(std::string("history location lacks x or y"));
    if (x) e.location = std::pair{*x, *y};
    // The braced list runs all five reads before the loop looks at the first result. When several
    // fail, the earliest in the list is the one reported, as in "history category is not an
    // integer".
    for (auto read : {read_string(t, "date", e.date), read_string(t, "headline", e.headline),
                      read_string(t, "body", e.body), read_exact(t, "shown", e.shown, "a boolean"),
                      read_integer(t, "category", e.category)})
        if (!read) return std::unexpected("history " + read.error());
    if (e.category > HISTORY_CATEGORY_MAX)
        return std::unexpected(std::string("history category is out of range"));
    return e;
}

std::expected<void, std::string> read_history(const toml::table& root,
                                              std::vector<EventHistoryEntry>& history) {
    const toml::node* node = root.get("history");
    if (node == nullptr) return {};
    const auto* list = node->as_array();
    if (list == nullptr) return std::unexpected(std::string("history is not a list of tables"));
    for (const toml::node& item : *list) {
        const auto* table = item.as_table();
        if (table == nullptr)
            return std::unexpected(std::string("history is not a list of tables"));
        // Entries past the limit are still parsed, so a malformed one at place 501 refuses the
        // file although it would not be kept. The list runs newest first, so filling from the
        // front keeps the newest.
        auto entry = read_history_entry(*table);
        if (!entry) return std::unexpected(entry.error());
        // A game keeps no more than its history's limit; older entries go.
        if (history.size() < EVENT_HISTORY_MAX) history.push_back(std::move(*entry));
    }
    return {};
}

}  // namespace

std::string_view save_kind_name(SaveKind kind) {
    switch (kind) {
        case SaveKind::Manual:
            return "manual";
        case SaveKind::Quick:
            return "quick";
        case SaveKind::Auto:
            return "auto";
    }
    // Reached only for a value outside the enumerators, such as one made by a cast.
    return "manual";
}

std::expected<SaveMeta, std::string> SaveMeta::parse(std::string_view text) {
    // Comes before toml::parse, so that text beyond the limits never reaches the parser.
    if (auto bounds = formats::toml_check_bounds(text, formats::SETTINGS_TOML_LIMITS); !bounds)
        return std::unexpected(bounds.error().message());
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& err) {
        // The exception ends here; callers see a refused text only as an error string.
        return std::unexpected(std::string(err.description()));
    }

    SaveMeta meta;
    std::string kind = "manual";
    // As in read_history_entry, every reader has run by the time the first error is returned. The
    // half-filled record is then dropped, so no caller sees it.
    for (auto read :
         {read_integer(root, "version", meta.version), read_string(root, "kind", kind),
          read_string(root, "scenario", meta.scenario), read_string(root, "company", meta.company),
          read_integer(root, "year", meta.year), read_integer(root, "month", meta.month),
          read_integer(root, "day", meta.day), read_integer(root, "saved_at", meta.saved_at),
          read_zoom(root, meta.zoom), read_history(root, meta.history)})
        if (!read) return std::unexpected(read.error());
    // The presence test keeps a missing key as an empty optional. Reading straight into a plain
    // number would make it look like a stored 0; cash below is handled the same way, where 0 is a
    // real balance.
    if (root.contains("resume_speed")) {
        std::uint8_t speed = 0;
        if (auto read = read_integer(root, "resume_speed", speed); !read)
            return std::unexpected(read.error());
        meta.resume_speed = speed;
    }
    if (root.contains("cash")) {
        std::int64_t cash = 0;
        if (auto read = read_integer(root, "cash", cash); !read)
            return std::unexpected(read.error());
        meta.cash = cash;
    }
    // An absent kind counts as manual, the value the string started with. The spellings must match
    // save_kind_name, which the writer uses.
    if (kind == "manual")
        meta.kind = SaveKind::Manual;
    else if (kind == "quick")
        meta.kind = SaveKind::Quick;
    else if (kind == "auto")
        meta.kind = SaveKind::Auto;
    else
        return std::unexpected(fmt::format("unknown save kind \"{}\"", kind));
    return meta;
}

std::expected<std::string, FileError> SaveMeta::to_toml() const {
    // The field is unsigned, but a TOML integer ends at the signed 64-bit maximum, and
    // read_integer could not take a larger value back.
    if (saved_at > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::unexpected(
            FileError{"save metadata", "saved_at is beyond the range of a TOML integer"});
    std::string text;
    text += fmt::format("version = {}\n", version);
    text += fmt::format("kind = {}\n", toml_string(save_kind_name(kind)));
    text += fmt::format("scenario = {}\n", toml_string(scenario));
    text += fmt::format("company = {}\n", toml_string(company));
    text += fmt::format("year = {}\n", year);
    text += fmt::format("month = {}\n", month);
    text += fmt::format("day = {}\n", day);
    if (cash) text += fmt::format("cash = {}\n", *cash);
    text += fmt::format("saved_at = {}\n", saved_at);
    if (resume_speed) text += fmt::format("resume_speed = {}\n", *resume_speed);
    // Written so that it reads back as the same double.
    if (zoom && std::isfinite(*zoom) && *zoom > 0) text += fmt::format("zoom = {}\n", *zoom);
    // The tables must stay last: in TOML a key after a [[history]] header belongs to that table,
    // so a zoom line written below one would be lost to the record.
    for (const EventHistoryEntry& e : history) {
        text += "\n[[history]]\n";
        text += fmt::format("date = {}\n", toml_string(e.date));
        text += fmt::format("headline = {}\n", toml_string(e.headline));
        text += fmt::format("body = {}\n", toml_string(e.body));
        // Both coordinates or neither, since read_history_entry refuses one alone.
        if (e.location)
            text += fmt::format("x = {}\ny = {}\n", e.location->first, e.location->second);
        text += fmt::format("shown = {}\n", e.shown);
        text += fmt::format("category = {}\n", e.category);
    }
    return text;
}

// Month and day count from 1, the year from 0: minute 0 is year 0, month 1, day 1. A clock of one
// year, two months and five days gives year 1, month 3, day 6. The day can be taken from the
// remainder by month directly because a year holds whole months.
GameDate game_date_of_minutes(std::uint64_t minutes) {
    GameDate date;
    date.year = static_cast<std::uint16_t>(minutes / MINUTES_PER_YEAR);
    date.month = static_cast<std::uint8_t>(minutes % MINUTES_PER_YEAR / MINUTES_PER_MONTH + 1);
    date.day = static_cast<std::uint8_t>(minutes % MINUTES_PER_MONTH / MINUTES_PER_DAY + 1);
    return date;
}

std::optional<std::int64_t> save_meta_cash(double cash) {
    // NaN and infinity have no integer to round to; with none returned, to_toml leaves the cash
    // line out.
    if (!std::isfinite(cash)) return std::nullopt;
    return formats::saturating_round<std::int64_t>(cash);
}

}  // namespace kelbo::game
