// The Map Options window's Players page: the scenario's roster of up to 32
// players, the persona, kind and cash of the highlighted one, the roster's
// counts and the refusals of its rules.
#include <algorithm>

#include "formats/exe/image_addresses.hpp"
#include "formats/map/map.hpp"
#include "formats/text/lng.hpp"
#include "game/app/app.hpp"
#include "game/settings/lang.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/options/editor_options_pages.hpp"
#include "sim/scenario/rules/options.hpp"

namespace kelbo::game {
namespace {

// Draws the Players page of the Map Options window and carries out its clicks. Drawing, the cash
// field and the commands read the roster rows from the map again instead of keeping a copy; the
// window holds the selected row, a message and the edit buffer. The selected row is resolved to a
// player id through the readable rows, and the sim's roster functions work on that id. After an
// operation the roster summary is rewritten, a refusal becomes the page's message and the edit
// buffer is dropped.
constexpr std::uint32_t kRosterList = 7700;
constexpr std::uint32_t kRosterAdd = 7701;
constexpr std::uint32_t kRosterDelete = 7702;
constexpr std::uint32_t kPersonaBack = 7703;
constexpr std::uint32_t kPersonaForward = 7704;
constexpr std::uint32_t kMandatory = 7705;
constexpr std::uint32_t kOptional = 7706;
constexpr std::uint32_t kHuman = 7707;
constexpr std::uint32_t kOverride = 7710;
constexpr std::uint32_t kCashField = 39;

// The highlighted row: the selection within the rows, none without rows.
std::optional<std::size_t> highlighted(std::size_t rows, std::uint64_t selected) {
    // Without this test rows - 1 would wrap round to a huge number. With 5 rows, a stored
    // selection of 9 gives row 4, so a selection left over from a longer roster lands on the last
    // row.
    if (rows == 0) return std::nullopt;
    return static_cast<std::size_t>(std::min<std::uint64_t>(selected, rows - 1));
}

// The person the highlighted row stands for. The rows skip roster ids whose
// record cannot be read, so the row, not the raw roster, names the person.
std::optional<sim::PlayerSlotInfo> highlighted_player(const formats::Map& map,
                                                      const MapOptionsWindow& window) {
    std::vector<sim::PlayerSlotInfo> rows = sim::map_player_pool_rows(map);
    const auto s = highlighted(rows.size(), window.selected_player);
    if (!s) return std::nullopt;
    return std::move(rows[*s]);
}

// The persona index is a signed byte there: anything outside 0..40 shows as
// the placeholder of persona 0.
formats::PersonaTexts shown_persona(const formats::DataImage& tables, const Lang& lang,
                                    const sim::PlayerSlotInfo& p) {
    // A stored 255 reads as -1 after the cast and falls back to persona 0; 41 stays positive and
    // is turned down by the upper bound instead.
    const auto index = static_cast<std::int8_t>(p.persona);
    const std::uint32_t persona =
        index < 0 || index > formats::PERSONA_LAST ? 0 : static_cast<std::uint32_t>(index);
    return formats::persona_name(tables, persona_texts(lang), persona, p.id);
}

// Works on the row its caller has already resolved, so the panel describes the same reading of the
// map as the list beside it.
void draw_player_panel(const App& app, const ModalLayout& layout, const MapOptionsWindow& window,
                       const sim::PlayerSlotInfo& p) {
    const Lang& lang = app.lang;
    const formats::DataImage* tables = options_tables(app);
    // Without the data tables the heading falls back to the name in the player's own record and
    // the description below it stays empty.
    const formats::PersonaTexts persona =
        tables ? shown_persona(*tables, lang, p) : formats::PersonaTexts{p.name, {}};
    modal_button(layout, 350, 100, 36, "<", kPersonaBack);
    modal_label(layout, 394, 100, 270, persona.name, OPTIONS_HEADING_COLOR);
    modal_button(layout, 672, 100, 36, ">", kPersonaForward);
    options_note(layout, 350, 134, 358, 100, persona.second, OPTIONS_NOTE_COLOR, true);
    modal_toggle(layout, 350, 242, 175, lng_text(lang, 506, "Mandatory"), kMandatory, p.mandatory);
    modal_toggle(layout, 533, 242, 175, lng_text(lang, 507, "Optional"), kOptional, !p.mandatory);
    const struct {
        float x;
        std::uint32_t text;
        std::string_view fallback;
        sim::PlayerControl kind;
    } kinds[] = {{350, 498, "Human", sim::PlayerControl::Human},
                 {472, 499, "Computer", sim::PlayerControl::Computer},
                 {594, 508, "Either", sim::PlayerControl::Either}};
    // The button ids are built from the enum's value, and players_page_command subtracts kHuman to
    // get it back. The three kinds therefore have to keep the values 0 to 2, or an id would run
    // into kOverride at 7710.
    for (const auto& k : kinds)
        modal_toggle(layout, k.x, 276, 114, lng_text(lang, k.text, k.fallback),
                     kHuman + static_cast<std::uint32_t>(k.kind), p.control == k.kind);
    modal_toggle(layout, 350, 310, 358, lng_text(lang, 505, "Allow user to override"), kOverride,
                 p.override_allowed);
    modal_label(layout, 350, 350, 120, tr(lang, "Cash"), OPTIONS_NOTE_COLOR);
    // While digits are being typed the edit buffer is shown here; otherwise the text comes from
    // the stored cash.
    if (const GameSession* g = app.game())
        modal_text_field(layout, 480, 350, 228, options_field_text(*g, window, kCashField),
                         kCashField);
    if (!window.roster_message.empty())
        modal_label(layout, 350, 384, 358, window.roster_message, OPTIONS_ERROR_COLOR);
}

// A roster operation's outcome as the page's message: empty once done.
std::string roster_outcome(const Lang& lang, sim::OptionStatus status) {
    return status == sim::OPTION_DONE ? std::string() : map_option_refusal_text(lang, status, 0);
}

}  // namespace

std::string map_option_refusal_text(const Lang& lang, sim::OptionStatus status,
                                    std::uint32_t value) {
    const std::string_view english = sim::option_status_text(status);
    // A status that has no English text gives an empty message, which the player panel takes as
    // nothing to draw.
    if (english.empty()) return {};
    return tr_fmt(lang, english, {std::to_string(value)});
}

void draw_players_page(const App& app, const ModalLayout& layout, const MapOptionsWindow& window) {
    const formats::Map* map = options_map(app);
    if (!map) return;
    const Lang& lang = app.lang;
    const std::vector<sim::PlayerSlotInfo> rows = sim::map_player_pool_rows(*map);
    const auto s = highlighted(rows.size(), window.selected_player);
    // An empty roster has no highlighted row; the list still needs a number, so it gets 0.
    modal_list(layout, 20, 100, 310, 290, player_entry_rows(lang, rows), s.value_or(0),
               kRosterList);
    modal_button(layout, 20, 398, 150, lng_text(lang, 501, "Add"), kRosterAdd);
    modal_button(layout, 180, 398, 150, lng_text(lang, 503, "Delete"), kRosterDelete);
    const sim::PlayerKindCounts k = sim::map_player_kind_counts(*map);
    const struct {
        std::uint32_t text;
        std::string_view fallback;
        std::int32_t least, most;
    } lines[] = {{2305, "Number of Players Allowed", k.mandatory, k.all},
                 {498, "Human", k.mandatory_not_computer, k.human_allowed},
                 {499, "Computer", k.mandatory_not_human, k.computer_allowed}};
    for (std::size_t j = 0; j < std::size(lines); ++j)
        modal_label(layout, 20, 434 + 26 * static_cast<float>(j), 310,
                    lng_text(lang, lines[j].text, lines[j].fallback) + ": " +
                        std::to_string(lines[j].least) + " / " + std::to_string(lines[j].most),
                    OPTIONS_NOTE_COLOR);
    // The index was clamped against this same vector, so it is in range, and an empty roster draws
    // no panel.
    if (s) draw_player_panel(app, layout, window, rows[*s]);
}

// Gives an empty text without a sim or a highlighted player. A fraction in the stored cash is cut
// off, so 1500.75 shows as 1500.
std::string players_cash_text(const GameSession& g, const MapOptionsWindow& window) {
    if (!g.world.sim) return {};
    const auto p = highlighted_player(g.world.sim->map, window);
    return p ? std::to_string(whole_cash(p->cash)) : std::string();
}

void players_store_cash(GameSession& g, const MapOptionsWindow& window, std::string_view digits) {
    // An emptied field leaves the stored cash as it was instead of writing 0, so deleting the last
    // digit before typing a new amount does not change the player.
    if (!g.world.sim || digits.empty()) return;
    formats::Map& map = g.world.sim->map;
    if (const auto p = highlighted_player(map, window))
        sim::map_set_player_cash(map, p->id,
                                 static_cast<std::int64_t>(options_digits_value(digits)));
}

bool players_page_command(App& app, std::uint32_t id, MapOptionsWindow& window, bool& changed) {
    // The list's own id, 7700, is not taken here: picking a row goes through
    // map_options_select_player.
    if (id < kRosterAdd || id > kOverride) return false;
    GameSession* g = app.game();
    formats::Map* map = options_map(app);
    // The id is still claimed when there is no map to work on, so the caller does not offer it to
    // the later pages.
    if (!g || !map) return true;
    const formats::LngTable& texts = persona_texts(app.lang);
    const bool tables = options_tables(app) != nullptr;
    if (id == kRosterAdd) {
        if (tables) {
            const auto added = g->world.editor_add_player(texts);
            sim::map_write_roster_summary(*map);
            window.roster_message = added ? std::string() : roster_outcome(app.lang, added.error());
            window.edit_buffer.reset();
            changed = true;
        }
        // Counted again after the attempt, so a newly added last row becomes the highlighted one.
        // This also runs when the add was refused or the tables are absent.
        const std::size_t rows = sim::map_player_pool_rows(*map).size();
        window.selected_player = rows == 0 ? 0 : rows - 1;
        return true;
    }
    // Taken before the operation because a delete shortens the roster, while the selection below
    // has to be worked out from the row that was highlighted at the click.
    const std::size_t rows_before = sim::map_player_pool_rows(*map).size();
    const auto p = highlighted_player(*map, window);
    if (!p || !tables) return true;
    sim::OptionStatus status = sim::OPTION_UNKNOWN;
    switch (id) {
        case kRosterDelete:
            status = sim::map_player_remove(*map, p->id);
            break;
        case kPersonaBack:
        case kPersonaForward:
            status = g->world.editor_step_persona(texts, p->id, id == kPersonaBack ? -1 : 1);
            break;
        case kMandatory:
        case kOptional:
            status = sim::map_set_player_mandatory(*map, p->id, id == kMandatory);
            break;
        case kOverride: {
            // The current setting is read from the map so that the click flips it; a player whose
            // slot cannot be read counts as not allowed and is set to 1.
            const auto now = sim::map_player_slot_info(*map, p->id);
            const bool allowed = now && now->override_allowed;
            status = sim::map_set_player_override(*map, p->id, allowed ? 0 : 1);
            break;
        }
        default:
            // Add has already returned, so the ids left are 7707 to 7709: 7708 - 7707 gives the
            // kind with value 1.
            status = sim::map_set_player_control(*map, p->id,
                                                 static_cast<sim::PlayerControl>(id - kHuman));
            break;
    }
    sim::map_write_roster_summary(*map);
    window.roster_message = roster_outcome(app.lang, status);
    // Field 39 is the same field for whichever player is highlighted, so a buffer kept here could
    // show one player's digits for another.
    window.edit_buffer.reset();
    changed = true;
    if (id == kRosterDelete) {
        // Moves the highlight to the row above: with 4 rows and a stored selection of 9 the
        // highlighted row was 3, and 2 is selected next. Row 0 stays 0.
        const auto s = highlighted(rows_before, window.selected_player);
        window.selected_player = s && *s > 0 ? *s - 1 : 0;
    }
    return true;
}

}  // namespace kelbo::game
