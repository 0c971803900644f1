/*
 * Looks up names in the classic texts and falls back to built-in wording when one is missing.
 * Cargos, city types and city sizes come from named sections, the rest from numbered texts. The
 * functions differ in how they treat a text that exists but is empty: the section names and the
 * station name replace it, whereas building types keep it. Callers that build sentences from these
 * names should know which kind they hold.
 */
#include "game/info/classic_names.hpp"

#include "game/info/station_improvements.hpp"
#include "game/saves/unicode_text.hpp"
#include "ui/text/text_case.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t NAMES_ENGINE_TYPE_LIMIT = 128;
constexpr std::uint32_t NAMES_DISABLED_SUFFIX_TEXT = 478;

// A section entry that is there and not empty, else the fallback.
std::string names_section_or(const Lang& lang, std::string_view section, std::uint32_t index,
                             std::string fallback) {
    // Asking with an empty default makes a missing entry and an empty one look alike, so a single
    // test covers both.
    std::string text = lng_section_text(lang, section, index, "");
    return text.empty() ? fallback : text;
}

// Works on code points, not bytes, so a first letter of several bytes is not cut apart. That
// letter is converted as a text of its own because its upper-case form may be longer than one
// character.
std::string names_upper_first(const std::string& text) {
    const std::u32string chars = utf8_decode(text);
    if (chars.empty()) return text;
    return ui::to_upper_text(utf8_encode(std::u32string(1, chars[0]))) +
           utf8_encode(chars.substr(1));
}

}  // namespace

std::string engine_name(const formats::DataImage& image, const Lang& lang, std::uint8_t engine) {
    // Must come before the table lookup, which is thus asked only for types 0 to 127.
    if (engine >= NAMES_ENGINE_TYPE_LIMIT) return "-";
    const std::string fallback = tr_fmt(lang, "Engine %1", {std::to_string(engine)});
    const auto id = formats::Map::engine_name_id(image, engine);
    // Two different gaps end in the same fallback: no text number for the engine here, or a number
    // without a text in the call below.
    if (!id) return fallback;
    return lng_text(lang, *id, fallback);
}

std::string engine_name(const formats::ExeTables& data, const Lang& lang, std::uint8_t engine) {
    return engine_name(data.data_image, lang, engine);
}

std::string cargo_name(const Lang& lang, std::uint8_t cargo) {
    return names_upper_first(cargo_classic_name(lang, cargo));
}

std::string cargo_classic_name(const Lang& lang, std::uint32_t cargo) {
    return names_section_or(lang, "CARGO_TYPES", cargo,
                            tr_fmt(lang, "cargo %1", {std::to_string(cargo)}));
}

std::string city_type_name(const Lang& lang, std::uint8_t kind) {
    return names_section_or(lang, "CITY_TYPE", kind,
                            tr_fmt(lang, "Type %1", {std::to_string(kind)}));
}

std::string station_size_name(const Lang& lang, std::uint32_t improvements) {
    // Bit value 4 is tested first and wins over 2: an improvement word of 6 gives k = 2, a word of
    // 2 gives 1, and a word with neither gives 0.
    const std::uint32_t k = (improvements & 4u) ? 2 : (improvements & 2u) ? 1 : 0;
    std::string text = lng_text(lang, STATION_BUILDING_NAME_TEXT + k, "");
    return text.empty() ? tr(lang, "Station") : text;
}

// An empty optional means that there is no such text, which is not the same as a text that is
// empty; industry_type_name relies on the difference.
std::optional<std::string> building_type_name(const Lang& lang, std::uint8_t type) {
    if (!lang.merged) return std::nullopt;
    const auto text = lang.merged->get(building_type_name_number(type));
    if (!text) return std::nullopt;
    return std::string(*text);
}

std::string industry_type_name(const Lang& lang, std::uint8_t type) {
    if (auto name = building_type_name(lang, type)) return std::move(*name);
    return tr_fmt(lang, "Building %1", {std::to_string(type)});
}

std::string city_size_name(const Lang& lang, std::uint8_t size_class) {
    return names_section_or(lang, "CITY_SIZE", size_class,
                            tr_fmt(lang, "Class %1", {std::to_string(size_class)}));
}

std::vector<std::string> industry_weight_label(const formats::Map& map,
                                               const formats::ExeTables& data, const Lang& lang,
                                               std::uint32_t first, std::uint32_t last) {
    std::vector<std::string> labels;
    // The counter is wider than the bounds, so the loop also ends when `last` is the largest
    // 32-bit value, where a 32-bit counter would wrap to 0. With `first` above `last` the list is
    // empty.
    for (std::uint64_t i = first; i <= last; ++i) {
        const formats::IndustryWeightEntry e =
            map.industry_weight_entry(data.data_image, static_cast<std::uint32_t>(i));
        if (e.number == 0) continue;  // no entry of that index
        std::string label = lng_text(lang, e.name_id, "?");
        // Any value other than 1 counts as disabled, not just 0.
        if (e.allowed != 1) label += lng_text(lang, NAMES_DISABLED_SUFFIX_TEXT, " (disabled)");
        label += "   [";
        label += lng_text(lang, e.group_id, "?");
        label += "]";
        labels.push_back(std::move(label));
    }
    return labels;
}

}  // namespace kelbo::game
