#include "game/saves/save_meta.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "formats/map/map_blocks.hpp"
#include "formats/numeric.hpp"
#include "formats/text/toml_guard.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/toml_text.hpp"

namespace kelbo::game {

namespace {

constexpr std::uint64_t MINUTES_PER_DAY = formats::MINUTES_PER_DAY;
constexpr std::uint64_t MINUTES_PER_MONTH = formats::MINUTES_PER_MONTH;
constexpr std::uint64_t MINUTES_PER_YEAR = 12 * MINUTES_PER_MONTH;

// A TOML basic string of the text, invalid UTF-8 replaced first.
std::string toml_string(std::string_view raw) {
    return toml_basic_string(formats::utf8_lossy(raw));
}

template <typename T>
std::expected<void, std::string> read_integer(const toml::table& root, std::string_view key,
                                              T& field) {
    const toml::node* node = root.get(key);
    if (node == nullptr) return {};
    const auto* value = node->as_integer();
    if (value == nullptr) return std::unexpected(fmt::format("{} is not an integer", key));
    const std::int64_t v = value->get();
    if constexpr (std::is_unsigned_v<T>) {
        if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max())
            return std::unexpected(fmt::format("{} is out of range", key));
    }
    field = static_cast<T>(v);
    return {};
}

std::expected<void, std::string> read_string(const toml::table& root, std::string_view key,
                                             std::string& field) {
    const toml::node* node = root.get(key);
    if (node == nullptr) return {};
    const auto* value = node->as_string();
    if (value == nullptr) return std::unexpected(fmt::format("{} is not a string", key));
    field = value->get();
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
    return "manual";
}

std::expected<SaveMeta, std::string> SaveMeta::parse(std::string_view text) {
    if (auto bounds = formats::toml_check_bounds(text, formats::SETTINGS_TOML_LIMITS); !bounds)
        return std::unexpected(bounds.error().message());
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& err) {
        return std::unexpected(std::string(err.description()));
    }

    SaveMeta meta;
    std::string kind = "manual";
    for (auto read :
         {read_integer(root, "version", meta.version), read_string(root, "kind", kind),
          read_string(root, "scenario", meta.scenario), read_string(root, "company", meta.company),
          read_integer(root, "year", meta.year), read_integer(root, "month", meta.month),
          read_integer(root, "day", meta.day), read_integer(root, "saved_at", meta.saved_at)})
        if (!read) return std::unexpected(read.error());
    if (root.contains("cash")) {
        std::int64_t cash = 0;
        if (auto read = read_integer(root, "cash", cash); !read)
            return std::unexpected(read.error());
        meta.cash = cash;
    }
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
    return text;
}

GameDate game_date_of_minutes(std::uint64_t minutes) {
    GameDate date;
    date.year = static_cast<std::uint16_t>(minutes / MINUTES_PER_YEAR);
    date.month = static_cast<std::uint8_t>(minutes % MINUTES_PER_YEAR / MINUTES_PER_MONTH + 1);
    date.day = static_cast<std::uint8_t>(minutes % MINUTES_PER_MONTH / MINUTES_PER_DAY + 1);
    return date;
}

std::optional<std::int64_t> save_meta_cash(double cash) {
    if (!std::isfinite(cash)) return std::nullopt;
    return formats::saturating_round<std::int64_t>(cash);
}

}  // namespace kelbo::game
