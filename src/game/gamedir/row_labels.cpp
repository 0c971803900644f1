/*
 * Builds the texts of the saved-game lists and of the details beside them. The two label functions
 * give one label per entry in the entries' order, so a label's index is also its entry's index.
 * The detail rows leave out a value that is not known instead of showing it blank. Fixed words go
 * through the language table, while file and scenario names are used as they are.
 */
#include "game/gamedir/row_labels.hpp"

#include "game/gamedir/listing.hpp"
#include "game/info/dates.hpp"
#include "game/info/money.hpp"
#include "game/saves/save_name.hpp"
#include "game/saves/saved_at.hpp"
#include "game/settings/lang.hpp"

namespace kelbo::game {
namespace {

// Metadata decides when there is some, so a file named "quicksave" whose metadata says Manual gets
// no tag. The stem is only the fallback.
SaveKind browser_save_kind(const SaveEntry& save, std::string_view stem) {
    if (save.meta) return save.meta->kind;
    if (stem == "quicksave") return SaveKind::Quick;
    if (parse_autosave_number(stem)) return SaveKind::Auto;
    return SaveKind::Manual;
}

}  // namespace

std::vector<std::string> saved_game_row_labels(std::span<const FrontEndListEntry> rows,
                                               const Lang& lang) {
    std::vector<std::string> labels;
    labels.reserve(rows.size());
    for (const FrontEndListEntry& row : rows)
        labels.push_back(row.kind == FrontEndEntryKind::OwnSave
                             ? tr_fmt(lang, "%1  (saved)", {row.name})
                             : row.name);
    return labels;
}

std::vector<std::string> save_browser_labels(std::span<const SaveListEntry> entries,
                                             const Lang& lang) {
    std::vector<std::string> labels;
    labels.reserve(entries.size());
    for (const SaveListEntry& entry : entries) {
        const std::string stem = file_stem_text(entry.save.path);
        std::string_view tag;
        // The origin wins over the kind: a classic save with the stem "quicksave" reads "quicksave
        // (original)", never "(quick)".
        if (entry.original) {
            tag = "(original)";
        } else {
            switch (browser_save_kind(entry.save, stem)) {
                case SaveKind::Quick:
                    tag = "(quick)";
                    break;
                case SaveKind::Auto:
                    tag = "(auto)";
                    break;
                case SaveKind::Manual:
                    break;
            }
        }
        labels.push_back(tag.empty() ? stem : stem + "  " + tr(lang, tag));
    }
    return labels;
}

std::vector<std::string> save_detail_rows(const Lang& lang, const std::optional<SaveMeta>& meta,
                                          std::string_view map_name, const SaveListEntry* entry) {
    std::vector<std::string> rows;
    auto row = [&](std::string_view caption, const std::string& value) {
        rows.push_back(tr(lang, caption) + ": " + value);
    };
    if (meta && !meta->scenario.empty())
        row("Scenario", meta->scenario);
    else if (!map_name.empty())
        row("Scenario", std::string(map_name));
    // The file's time stands in only when there is no metadata at all. Metadata with a zero saving
    // time gives no "Saved" row, even if the file's time is known. Cash is optional rather than
    // zero when absent, so a balance of 0 still gets its row.
    if (meta) {
        if (!meta->company.empty()) row("Company", meta->company);
        if (meta->year != 0)
            row("Game date", format_date(lang, meta->month, meta->day, meta->year));
        if (meta->cash) row("Cash", format_money(static_cast<double>(*meta->cash)));
        if (meta->saved_at != 0) row("Saved", format_saved_at(meta->saved_at));
    } else if (entry && entry->save.modified != 0) {
        row("Saved", format_saved_at(entry->save.modified));
    }
    if (entry && entry->original) row("Source", tr(lang, "Original game"));
    return rows;
}

}  // namespace kelbo::game
