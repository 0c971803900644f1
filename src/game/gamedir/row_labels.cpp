#include "game/gamedir/row_labels.hpp"

#include "game/gamedir/listing.hpp"
#include "game/saves/save_name.hpp"
#include "game/settings/lang.hpp"

namespace kelbo::game {
namespace {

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

}  // namespace kelbo::game
