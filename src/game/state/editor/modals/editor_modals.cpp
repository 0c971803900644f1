/*
 * Adds the widgets of modal windows to a UI tree, filters typed text, and turns map, player and
 * rule data into the strings of list rows. The widget builders work from a ModalLayout:
 * coordinates come in unscaled, modal_place multiplies them by the scale, and the panel's own
 * size, which is stored scaled, is divided back first so that both are in the same units. Nothing
 * is kept between calls, so focus, selection and toggle states must be passed in again each time
 * the modal is built. The row builders keep the order of their input, which lets a caller map a
 * row index back to its entry. The rule functions share helpers that read a missing table or an id
 * past its end as no descriptor or an amount of 0.
 */
#include "game/state/editor/modals/editor_modals.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "formats/text/utf8.hpp"
#include "sim/map/footprint.hpp"
#include "ui/text/text_case.hpp"

namespace kelbo::game {
namespace {

// Height of a one-line widget, and the closing row's slot.
constexpr float kModalRowHeight = 26.0f;
// The slot figures depend on each other: 124 less the width of 110 leaves a 14 unit margin at the
// right, the same as kModalExtraLeft at the left, and a step of 118 leaves 8 units between
// buttons. Changing the width means changing the other two as well.
constexpr float kModalSlotWidth = 110.0f;
constexpr float kModalSlotRight = 124.0f;  // from the right edge to the slot's left
constexpr float kModalSlotBottom = 38.0f;  // from the bottom edge to the slot's top
constexpr float kModalSlotStep = 118.0f;   // from one slot to the next on its left
constexpr float kModalExtraLeft = 14.0f;

// Characters a field of this width shows, at least 8: the glyphs of the body
// text are taken as 0.62 of the text size wide.
constexpr std::size_t kModalFieldMinChars = 8;

// Takes unscaled units only. Passing layout.width or layout.height here would apply the scale
// twice; modal_units_w and modal_units_h give the values to use instead.
ui::Placement modal_place(const ModalLayout& layout, float x, float y, float w, float h) {
    const float s = layout.scale;
    return ui::Placement{x * s, y * s, w * s, h * s, ui::Anchor::TopLeft};
}

// The modal's own width and height (W and H).
float modal_units_w(const ModalLayout& layout) {
    // The stored width already includes the scale, so it is divided out here and put back by
    // modal_place. The scale must not be 0.
    return layout.width / layout.scale;
}
float modal_units_h(const ModalLayout& layout) {
    return layout.height / layout.scale;
}

// The field's width is scaled before the division because the text size is compared with it in
// scaled units. With w 200, scale 1 and size 13, a glyph counts as 8.06 wide and 24 characters
// fit.
std::size_t modal_field_fit(const ModalLayout& layout, float w) {
    const double room = static_cast<double>(w) * layout.scale / (layout.style.size * 0.62);
    std::size_t fit = 0;
    // The bounds are tested before the cast because converting a double that is out of range to an
    // integer is undefined. A text size of 0 with a positive width gives infinity and ends here as
    // well.
    if (room >= static_cast<double>(UINT32_MAX))
        fit = UINT32_MAX;
    else if (room > 0)  // NaN and negative widths saturate at 0
        fit = static_cast<std::size_t>(std::floor(room));
    // The minimum is more than cosmetic: modal_field_shown subtracts 1 and 3 from this unsigned
    // result, which would wrap for a smaller fit.
    return std::max(fit, kModalFieldMinChars);
}

std::string modal_field_shown(const ModalLayout& layout, float w, std::string_view text,
                              bool focused) {
    // Line feeds are replaced before decoding so that the text stays on one line, and the length
    // is then counted in characters instead of bytes, so no cut can split a multi-byte character.
    const std::string line = editor_text_one_line(text);
    const std::u32string chars = formats::utf8_decode(line);
    const std::size_t fit = modal_field_fit(layout, w);
    const std::size_t m = chars.size();
    if (focused) {
        // One place is reserved for the "_" cursor. With a fit of 8 and 12 characters, the last 7
        // are shown and then "_", so the end being typed at stays in view.
        const std::size_t keep = std::min(m, fit - 1);
        return formats::utf8_encode(std::u32string_view(chars).substr(m - keep)) + "_";
    }
    // A text that fits exactly is shown whole. With a fit of 8, 8 characters stay as they are,
    // while 9 become the first 5 and "...".
    if (m <= fit) return line;
    return formats::utf8_encode(std::u32string_view(chars).substr(0, fit - 3)) + "...";
}

// The vertical position is counted from the panel's bottom edge: the button starts 38 units above
// it and is 26 high, which leaves 12 units below.
void modal_closing_button(const ModalLayout& layout, float x, std::string_view text,
                          std::uint32_t id) {
    layout.tree.add_child(layout.parent,
                          ui::Button{.text = std::string(text), .style = layout.style, .id = id},
                          modal_place(layout, x, modal_units_h(layout) - kModalSlotBottom,
                                      kModalSlotWidth, kModalRowHeight));
}

// The text padded with spaces to `width` characters; a longer text stays whole.
std::string modal_pad_name(std::string text, std::size_t width) {
    // Counts characters, not bytes, so a name with accented letters gets the same number of
    // columns as a plain one.
    const std::size_t chars = formats::utf8_decode(text).size();
    if (chars < width) text.append(width - chars, ' ');
    return text;
}

// The digits padded on the left with spaces to `width`; a longer figure
// stays whole.
std::string modal_pad_figure(std::string digits, std::size_t width) {
    // Counting bytes is enough here because digits take one byte each. A width of 3 turns "7" into
    // two spaces and "7".
    if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}

std::string player_kind_text(const Lang& lang, sim::PlayerControl kind) {
    switch (kind) {
        case sim::PlayerControl::Human:
            return lng_text(lang, 498, "Human");
        case sim::PlayerControl::Computer:
            return lng_text(lang, 499, "Computer");
        // Any control value other than Human and Computer ends up here, so a new enumerator would
        // be shown as "Either" until it gets its own case.
        default:
            return lng_text(lang, 508, "Either");
    }
}

}  // namespace

ui::NodeIndex modal_label(const ModalLayout& layout, float x, float y, float w,
                          std::string_view text, std::uint32_t color) {
    return layout.tree.add_child(
        layout.parent, ui::Label{.text = std::string(text), .style = layout.style, .color = color},
        modal_place(layout, x, y, w, kModalRowHeight));
}

ui::NodeIndex modal_button(const ModalLayout& layout, float x, float y, float w,
                           std::string_view text, std::uint32_t id) {
    return layout.tree.add_child(
        layout.parent, ui::Button{.text = std::string(text), .style = layout.style, .id = id},
        modal_place(layout, x, y, w, kModalRowHeight));
}

ui::NodeIndex modal_toggle(const ModalLayout& layout, float x, float y, float w,
                           std::string_view text, std::uint32_t id, bool selected) {
    return layout.tree.add_child(
        layout.parent,
        ui::ToggleButton{
            .text = std::string(text), .style = layout.style, .id = id, .selected = selected},
        modal_place(layout, x, y, w, kModalRowHeight));
}

ui::NodeIndex modal_title(const ModalLayout& layout, std::string_view text) {
    // The title does not use layout.style, so it has to apply the scale to its own text size. The
    // size is rounded to a whole number after scaling.
    ui::TextStyle style = ui::text_style(2);
    style.size = std::round(style.size * layout.scale);
    return layout.tree.add_child(
        layout.parent,
        ui::Label{.text = ui::to_upper_text(text), .style = style, .color = MODAL_TITLE_COLOR},
        modal_place(layout, 16, 8, modal_units_w(layout) - 32, 30));
}

ui::NodeIndex modal_list(const ModalLayout& layout, float x, float y, float w, float h,
                         std::vector<std::string> rows, std::size_t selected, std::uint32_t id) {
    // An empty list has no row to select: a selection there would be handed
    // on as row 0 of nothing.
    std::optional<std::size_t> selection;
    std::size_t first = 0;
    if (!rows.empty()) {
        // The size is read here, before the rows are moved into the list below. An index left over
        // from a longer list falls back to the last row: 9 with 5 rows becomes 4.
        selection = std::min(selected, rows.size() - 1);
        // Four rows are kept above the selection. Selection 10 starts the list at row 6, while
        // selections 0 to 4 start it at row 0; the test also keeps the unsigned subtraction from
        // wrapping.
        first = *selection >= 4 ? *selection - 4 : 0;
    }
    return layout.tree.add_child(layout.parent,
                                 ui::List{.selection = selection,
                                          .items = std::move(rows),
                                          .first_row = first,
                                          .style = layout.style,
                                          .row_height = std::round(18.0f * layout.scale),
                                          .id = id},
                                 modal_place(layout, x, y, w, h));
}

ui::NodeIndex modal_text_field(const ModalLayout& layout, float x, float y, float w,
                               std::string_view text, std::uint32_t index) {
    // The focus value is one higher than the field's index because 0 means no focus: field 0 has
    // the focus when layout.focused is 1.
    const bool focused = layout.focused == index + 1;
    return layout.tree.add_child(
        layout.parent,
        ui::ToggleButton{.text = modal_field_shown(layout, w, text, focused),
                         .style = layout.style,
                         .id = modal_field_id(index),
                         .selected = focused},
        modal_place(layout, x, y, w, kModalRowHeight));
}

ui::NodeIndex modal_text_box(const ModalLayout& layout, float x, float y, float w, float h,
                             std::string_view text, std::uint32_t index) {
    const bool focused = layout.focused == index + 1;
    // The toggle's own text stays empty because the label added below it draws the text. The
    // returned index is kept as that label's parent.
    const ui::NodeIndex box = layout.tree.add_child(
        layout.parent,
        ui::ToggleButton{
            .text = {}, .style = layout.style, .id = modal_field_id(index), .selected = focused},
        modal_place(layout, x, y, w, h));
    // Unlike the one-line field, the text is neither cut nor stripped of line feeds; wrapping is
    // left to the label.
    std::string shown(text);
    if (focused) shown += "_";
    // This placement does not go through modal_place, since it needs the Fill anchor, so the scale
    // is applied to its offsets by hand.
    layout.tree.add_child(
        box,
        ui::Label{.text = std::move(shown),
                  .style = layout.style,
                  .color = MODAL_TEXT_BOX_COLOR,
                  .wrap = true},
        ui::Placement{6 * layout.scale, 4 * layout.scale, 0, 0, ui::Anchor::Fill});
    return box;
}

void modal_buttons(const ModalLayout& layout, std::string_view primary,
                   std::string_view secondary) {
    // With W 500 the slot starts at 376 and the button ends at 486. With two buttons the primary
    // starts at 258 and ends at 368, 8 units before the secondary.
    const float slot = modal_units_w(layout) - kModalSlotRight;
    if (secondary.empty()) {
        modal_closing_button(layout, slot, primary, MODAL_PRIMARY_ID);
        return;
    }
    modal_closing_button(layout, slot, secondary, MODAL_SECONDARY_ID);
    modal_closing_button(layout, slot - kModalSlotStep, primary, MODAL_PRIMARY_ID);
}

void modal_buttons_with_extra(const ModalLayout& layout, std::string_view primary,
                              std::string_view secondary, std::string_view extra, bool show_extra) {
    modal_buttons(layout, primary, secondary);
    // The extra button covers 14 to 124, and the primary of a two-button row starts at W - 242, so
    // the two stay apart only while W is at least 366.
    if (show_extra) modal_closing_button(layout, kModalExtraLeft, extra, MODAL_EXTRA_ID);
}

std::string editor_text_one_line(std::string_view text) {
    std::string out(text);
    // One byte replaces one byte, so the length does not change. The result cannot be turned back,
    // because a "|" already in the text looks the same as a replaced line feed.
    std::ranges::replace(out, '\n', '|');
    return out;
}

std::string digits_only(std::string_view text, std::size_t limit) {
    // Bytes of multi-byte UTF-8 characters are all 0x80 and above, so a
    // byte-wise scan sees only whole ASCII digits.
    std::string out;
    for (const char c : text) {
        // Tested before each append, so a limit of 0 gives an empty text. The limit counts digits
        // kept, not characters read: "1a2b3" with limit 2 gives "12".
        if (out.size() >= limit) break;
        if (c >= '0' && c <= '9') out += c;
    }
    return out;
}

std::string printable_ascii(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Multi-byte UTF-8 characters consist of bytes from 0x80 up, so they disappear whole and
        // leave no fragments. Line feeds, tabs and 0x7F are dropped too.
        if (byte >= 0x20 && byte <= 0x7E) out += c;
    }
    return out;
}

std::string default_height_scale_text() {
    return "100";
}

std::vector<std::string> map_list_names(std::span<const MapListEntry> entries) {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const MapListEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

std::vector<std::uint32_t> named_building_types(const Lang& lang, std::uint32_t first,
                                                std::uint32_t last) {
    std::vector<std::uint32_t> types;
    // Without the merged texts there are no names to find, so the result is empty and no lookup is
    // made.
    if (!lang.merged) return types;
    // The counter is wider than the bounds: with last at UINT32_MAX, a 32-bit counter would wrap
    // to 0 and the loop would never end. A first above last gives an empty result.
    for (std::uint64_t i = first; i <= last; ++i) {
        // Only the low 8 bits pick the name, but the full number is what gets returned: 256 is
        // looked up as type 0 and listed as 256.
        const auto name = building_type_name(lang, static_cast<std::uint8_t>(i));
        if (name && !name->empty()) types.push_back(static_cast<std::uint32_t>(i));
    }
    return types;
}

std::vector<std::string> place_weight_rows(const Lang& lang, std::span<const std::uint32_t> types,
                                           const sim::PlaceForm& place) {
    std::vector<std::string> rows;
    rows.reserve(types.size());
    // The name is looked up by the low byte of the type, while the weight is indexed by the full
    // number, which is why the bounds test uses t itself.
    for (const std::uint32_t t : types) {
        std::string row = modal_pad_name(
            building_type_name(lang, static_cast<std::uint8_t>(t)).value_or(std::string()), 28);
        row += ' ';
        // A type the place has no weight for shows no figure rather than an
        // invented one.
        row += t < place.weights.size() ? modal_pad_figure(std::to_string(place.weights[t]), 3)
                                        : "   ";
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<BuildingRowName> building_type_names(const Lang& lang, const formats::DataImage& image,
                                                 std::uint32_t first, std::uint32_t last) {
    std::vector<BuildingRowName> names;
    for (std::uint64_t i = first; i <= last; ++i) {
        const auto row = static_cast<std::uint32_t>(i);
        // The row number and its type are different numbers, and several rows may hold the same
        // type. The row is therefore stored beside the name, and rows without a name are kept with
        // an empty one.
        const std::uint8_t type = sim::building_type_byte(image, row);
        names.push_back({building_type_name(lang, type).value_or(std::string()), row});
    }
    return names;
}

std::vector<std::string> player_entry_rows(const Lang& lang,
                                           std::span<const sim::PlayerSlotInfo> players) {
    std::vector<std::string> rows;
    rows.reserve(players.size());
    std::size_t n = 0;
    // The second entry, named "Blue", optional and run by the computer, becomes "2) Blue [O]
    // Computer" when the text table supplies that word.
    for (const sim::PlayerSlotInfo& player : players) {
        ++n;
        // Built by joining, so the name is never read as a pattern.
        rows.push_back(std::to_string(n) + ") " + player.name + " [" +
                       (player.mandatory ? "M" : "O") + "] " +
                       player_kind_text(lang, player.control));
    }
    return rows;
}

namespace {

constexpr std::array<std::string_view, 8> kRuleTriggerNames{
    "Start of year",   "End of year", "Start of month", "End of month", "Track or station changed",
    "Company created", "Briefing",    "Status line"};

// The amount code that marks an effect's trigger value.
constexpr std::int8_t kTriggerAmount = -100;

// The returned pointer refers to the table's own storage and must not outlive it. Callers have to
// handle null, which stands for both an absent table and an id past its end.
const sim::EffectDescriptor* rule_effect_row(
    std::optional<std::span<const sim::EffectDescriptor>> table, std::uint32_t effect) {
    if (!table || effect >= table->size()) return nullptr;
    return &(*table)[effect];
}

// Returns 0 for anything out of range, the same value that marks an effect as not in use.
std::int8_t rule_effect_amount(const sim::RuleDef& rule, std::size_t table_number,
                               std::uint32_t effect) {
    if (table_number >= rule.effects.size()) return 0;
    const sim::EffectTable& amounts = rule.effects[table_number];
    return effect < amounts.size() ? amounts[effect] : 0;
}

}  // namespace

// The index is clamped to the last name, so a trigger of 9 reads as "Status line" instead of
// reading past the array.
std::string rule_trigger_name(const Lang& lang, std::uint8_t trigger) {
    return tr(lang,
              kRuleTriggerNames[std::min<std::size_t>(trigger, kRuleTriggerNames.size() - 1)]);
}

std::string effect_name(const Lang& lang,
                        std::optional<std::span<const sim::EffectDescriptor>> table,
                        std::uint32_t effect) {
    // The descriptor's word0 is the number of the text to look up. If any step fails, control
    // falls through to the "#" form, so effect 12 without a text shows as "#12".
    if (const sim::EffectDescriptor* row = rule_effect_row(table, effect); row && lang.merged)
        if (const auto text = lang.merged->get(row->word0); text && !text->empty())
            return std::string(*text);
    return "#" + std::to_string(effect);
}

std::vector<std::string> rule_row_texts(const Lang& lang, std::span<const sim::RuleDef> rules,
                                        std::size_t first_number) {
    std::vector<std::string> rows;
    rows.reserve(rules.size());
    std::size_t n = first_number;
    for (const sim::RuleDef& rule : rules) {
        // Incremented before use, so first_number is the count of rules already numbered: 10 makes
        // the first row here 11.
        ++n;
        // Decoding first makes the limit of 40 count characters and keeps the cut from splitting
        // one. Nothing marks a condition that was shortened.
        const std::u32string chars = formats::utf8_decode(rule.condition);
        const std::string condition =
            chars.empty() ? std::string("-")
                          : formats::utf8_encode(std::u32string_view(chars).substr(0, 40));
        // Joined, never formatted: the condition is data.
        rows.push_back(modal_pad_figure(std::to_string(n), 2) + "  " +
                       rule_trigger_name(lang, rule.trigger) + "  " + condition);
    }
    return rows;
}

std::vector<std::string> effect_catalogue_names(
    const Lang& lang, std::span<const sim::EffectChoiceRow> rows,
    std::optional<std::span<const sim::EffectDescriptor>> table) {
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const sim::EffectChoiceRow& row : rows) {
        // Larger ids are clamped, not truncated. Truncating 2^32 + 5 would give 5 and show the
        // name of an unrelated effect.
        const auto id =
            row.effect > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(row.effect);
        names.push_back(effect_name(lang, table, id));
    }
    return names;
}

// An amount of 0 means the effect is not in use, and any other value counts, the trigger code
// included: amounts 0, 3, 0, -100 give the ids 1 and 3.
std::vector<std::uint32_t> rule_effect_ids(const sim::RuleDef& rule, std::size_t table_number) {
    std::vector<std::uint32_t> ids;
    if (table_number >= rule.effects.size()) return ids;
    const sim::EffectTable& amounts = rule.effects[table_number];
    for (std::size_t e = 0; e < amounts.size(); ++e)
        if (amounts[e] != 0) ids.push_back(static_cast<std::uint32_t>(e));
    return ids;
}

std::vector<std::string> rule_effect_rows(
    const Lang& lang, std::span<const std::uint32_t> effects, const sim::RuleDef& rule,
    std::size_t table_number, std::optional<std::span<const sim::EffectDescriptor>> table) {
    std::vector<std::string> rows;
    rows.reserve(effects.size());
    for (const std::uint32_t e : effects) {
        const std::int8_t amount = rule_effect_amount(rule, table_number, e);
        const sim::EffectDescriptor* row = rule_effect_row(table, e);
        std::string value;
        // Both conditions are needed because -100 is also an ordinary amount. Where the effect's
        // lowest code is something else, or its descriptor is missing, the row shows "-100".
        if (amount == kTriggerAmount && row && row->lowest == kTriggerAmount)
            value = "(TRIGGER)";
        else
            value = (amount < 0 ? "-" : "+") + std::to_string(std::abs(static_cast<int>(amount)));
        rows.push_back(effect_name(lang, table, e) + ": " + value);
    }
    return rows;
}

std::optional<std::string> effect_scope_error(
    const Lang& lang, const sim::RuleDef& rule, std::span<const std::uint32_t> effects,
    std::optional<std::span<const sim::EffectDescriptor>> table) {
    // No error is also the answer when there is no table to check against, so an empty result does
    // not prove that the scope fits.
    if (!table) return std::nullopt;
    for (const std::uint32_t e : effects) {
        const sim::EffectDescriptor* row = rule_effect_row(table, e);
        if (!row) return std::nullopt;
        // Only the first failure is reported, with company tested before player and territory. An
        // effect needing both a company and a player, in a rule that tests neither, gives the
        // company text alone.
        if (row->needs_company && !rule.each_company)
            return tr(lang, "This effect needs the rule to test each company.");
        if (row->needs_player && !rule.each_player)
            return tr(lang, "This effect needs the rule to test each player.");
        if (row->needs_territory && !rule.each_territory)
            return tr(lang, "This effect needs the rule to test each territory.");
    }
    return std::nullopt;
}

}  // namespace kelbo::game
