/*
 * Converts lists one element at a time and in input order, so any sorting is the caller's. The
 * company buttons carry their action kind inside the widget id, and the chairman filter later
 * picks from them by that id alone, which ties both to the numeric order of the kinds. The save
 * and map rows share one file-stem helper, and the map rows replace its result when the file
 * offers a better name. Nothing is kept between calls.
 */
#include "game/state/info_ui/action_rows.hpp"

#include "formats/exe/exe_tables.hpp"
#include "game/gamedir/map_preview.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/saves/read_file.hpp"
#include "game/saves/save_name.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/dialog_pages.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {
namespace {

// The classic text number of each kind's label; 0 for the two the program
// names itself.
constexpr std::array<std::uint32_t, FINANCE_ACTION_COUNT> ACTION_TEXT = {
    313, 0, 315, 317, 319, 321, 323, 325, 327, 329, 331, 0};
// Parallel to ACTION_TEXT by index. Where the number there is 0 this is the key for translation;
// elsewhere it is the fallback handed over with the text number.
constexpr std::array<std::string_view, FINANCE_ACTION_COUNT> ACTION_ENGLISH = {
    "Issue Bonds",
    "Repay Bond",
    "Issue Stock",
    "Buy Back Stock",
    "Change Dividend",
    "Attempt Merger",
    "Declare Bankruptcy",
    "View/Hire Other Manager",
    "Resign as chairman",
    "Assume chairmanship",
    "Call for special chairman election",
    "Trade Shares"};

// A path that ends in a separator has no file name and gives an empty text.
std::string stem_text(const std::filesystem::path& path) {
    if (!path.has_filename()) return {};
    return path_utf8(path.stem());
}

}  // namespace

std::vector<InfoAction> company_action_buttons(const Lang& lang,
                                               std::span<const FinanceActionKind> kinds) {
    std::vector<InfoAction> out;
    for (const FinanceActionKind kind : kinds) {
        const auto k = static_cast<std::uint8_t>(kind);
        // Checked before either table is indexed; a kind outside them gets no button, so the
        // result can be shorter than the input.
        if (k >= FINANCE_ACTION_COUNT) continue;
        const std::string label = ACTION_TEXT[k] == 0
                                      ? tr(lang, ACTION_ENGLISH[k])
                                      : lng_text(lang, ACTION_TEXT[k], ACTION_ENGLISH[k]);
        // The kind can be recovered from the id: "Change Dividend" is kind 4 and gets 6104.
        out.push_back({lng_unescape(label), FINANCE_ACTION_ID + k});
    }
    return out;
}

// Keeps ids 6107 to 6111, the kinds 7 to 11. These must stay adjacent in the numbering, because
// labels are not looked at.
std::vector<InfoAction> chairman_action_buttons(std::span<const InfoAction> buttons) {
    std::vector<InfoAction> out;
    for (const InfoAction& b : buttons)
        if (b.id >= FINANCE_ACTION_ID + 7 && b.id <= FINANCE_ACTION_ID + 11) out.push_back(b);
    return out;
}

std::vector<std::pair<std::string, std::string>> victory_condition_rows(
    const App& app, std::span<const std::pair<std::uint8_t, std::string>> goals) {
    std::vector<std::pair<std::string, std::string>> out;
    // Medal numbers above 3 are passed on as 0.
    for (const auto& [medal, text] : goals)
        out.emplace_back(goal_medal_text(app, medal <= 3 ? medal : 0), spaced_rule_text(text));
    return out;
}

std::vector<std::pair<std::uint32_t, SaveEntry>> autosave_entries(
    std::span<const SaveEntry> saves) {
    std::vector<std::pair<std::uint32_t, SaveEntry>> out;
    // Names that do not parse as an autosave are dropped, and the rest are not sorted by their
    // number.
    for (const SaveEntry& e : saves)
        if (const auto n = parse_autosave_number(e.name)) out.emplace_back(*n, e);
    return out;
}

std::vector<FrontEndListEntry> front_end_save_entries(std::span<const std::filesystem::path> paths,
                                                      FrontEndEntryKind kind) {
    std::vector<FrontEndListEntry> out;
    for (const std::filesystem::path& p : paths)
        out.push_back({p, stem_text(p), kind});
    return out;
}

std::vector<FrontEndListEntry> front_end_map_entries(std::span<const std::filesystem::path> paths) {
    std::vector<FrontEndListEntry> out;
    for (const std::filesystem::path& p : paths) {
        // The stem is the starting name and is replaced only if both the read, limited to the map
        // size cap, and the header parse succeed. The row is added in either case, so a map that
        // cannot be read is still listed.
        std::string name = stem_text(p);
        // read_file refuses anything but a regular file, so a pipe named like
        // a map cannot hold the listing up.
        if (const auto bytes = read_file(p, map_file_max_bytes()))
            if (const auto header = formats::Map::parse_header(*bytes))
                name = map_display_name(*header, p);
        out.push_back({p, std::move(name), FrontEndEntryKind::MapFile});
    }
    return out;
}

}  // namespace kelbo::game
