// Reading maps and saves for the front end: display names, the header-only
// read of a file whose pools are damaged, previews of saves with a footer,
// and the saved-game row labels.

#include <gtest/gtest.h>

#include "game/gamedir/map_preview.hpp"
#include "game/gamedir/row_labels.hpp"
#include "game/settings/lang.hpp"
#include "sim/saves/ruleset.hpp"
#include "support/map_image_builder.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

formats::MapHeader preview_header_named(std::string title, std::string name) {
    formats::MapHeader h;
    h.title = std::move(title);
    h.name = std::move(name);
    return h;
}

TEST(MapDisplayName, TitleThenNameThenStem) {
    struct Case {
        std::string title, name, path, shown;
    };
    // Spaces and '@' padding are trimmed from the ends, so "  Texas @@@ " becomes "Texas" and
    // "@@@" becomes empty and gives way to the name. A control character inside, such as the tab
    // or 0x7F, rejects the whole text instead of being cut out. Bytes above 0x7F are kept, as in
    // "Caf\xC3\xA9", and with nothing to go by the result is empty.
    const std::vector<Case> cases = {
        {"  Texas @@@ ", "Other", "maps/t.map", "Texas"},
        {"@@@", "Second", "maps/t.map", "Second"},
        {"New\tTexas", "Second", "maps/t.map", "Second"},
        {"", "  ", "maps/Plain.MP2", "Plain"},
        {"@", "\x7f", "maps/Deep.map", "Deep"},
        {"Caf\xC3\xA9 @", "x", "maps/t.map", "Caf\xC3\xA9"},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map_display_name(preview_header_named(c.title, c.name), c.path), c.shown)
            << c.title;
}

TEST(ReadMapPreview, WholeMapHeaderOnlyOrTheHeadersError) {
    support::MapImageBuilder b;
    b.title("Lakes").name("lakes");
    formats::Bytes whole = b.build();
    auto read = read_map_preview(whole);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->map.has_value());
    EXPECT_EQ(read->header.title, "Lakes");
    EXPECT_EQ(read->header.width, 2u);

    // Damaged pools behind intact header and grids: the header alone.
    formats::Bytes damaged = whole;
    // The image is cut three bytes into the structures pool, so the header and everything before
    // that pool stay intact while the pool cannot be read whole.
    damaged.resize(b.build_image().offset(support::MapBlock::pool(formats::MapPool::Structures)) +
                   3);
    read = read_map_preview(damaged);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->map.has_value());
    EXPECT_EQ(read->header.title, "Lakes");

    // A hundred bytes cannot hold a header, so there is nothing to fall back on and the read
    // fails; the message must name the part that could not be read.
    const formats::Bytes short_file(100, 0x41);
    const auto refused = read_map_preview(short_file);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("the header"), std::string::npos)
        << refused.error().message();
}

TEST(ReadMapPreviewFile, ASaveWithFixesHasItsPreviewAndABrokenFileNone) {
    support::TempDir dir("preview");
    formats::Bytes image = support::MapImageBuilder(formats::MAP_VERSION_2348, 4, 4).build();
    // The footer follows the map's own bytes, so the preview has to cope with data after the end
    // of the map.
    sim::append_ruleset_footer(image, 1);
    const fs::path save = dir.write("fixed.GAM", std::string(image.begin(), image.end()));
    const auto preview = read_map_preview_file({save, "Fixed", FrontEndEntryKind::OwnSave});
    ASSERT_TRUE(preview);
    // The entry says "Fixed" while the file's stem is "fixed", so the summary's name comes from
    // the list entry and not from the path.
    EXPECT_EQ(preview->summary.name, "Fixed");
    EXPECT_EQ(preview->minimap.map_width, 4u);
    EXPECT_EQ(preview->minimap.pixels.size(), preview->minimap.width * preview->minimap.height);

    const fs::path broken = dir.write("broken.map", std::string(100, 'x'));
    // An unreadable header and a missing file look the same to the caller: both give an empty
    // result and no error.
    EXPECT_FALSE(read_map_preview_file({broken, "broken", FrontEndEntryKind::MapFile}));
    EXPECT_FALSE(read_map_preview_file({dir / "gone.map", "gone", FrontEndEntryKind::MapFile}));
}

TEST(SavedGameLabels, OwnSavesSayTheyAreSaved) {
    const Lang lang;
    const std::vector<FrontEndListEntry> rows = {
        {"s/Spring.gam", "Spring", FrontEndEntryKind::OwnSave},
        {"g/Winter.GAM", "Winter", FrontEndEntryKind::OriginalSave},
    };
    // Just the player's own save gets the suffix, parted from the name by two spaces; the other
    // row keeps its bare name.
    EXPECT_EQ(saved_game_row_labels(rows, lang),
              (std::vector<std::string>{"Spring  (saved)", "Winter"}));
}

TEST(SaveBrowserLabels, TagsByOriginThenMetadataThenStem) {
    const Lang lang;
    SaveMeta auto_meta;
    auto_meta.kind = SaveKind::Auto;
    const auto entry = [](std::string path, std::optional<SaveMeta> meta, bool original) {
        SaveListEntry e;
        e.save.path = path;
        e.save.meta = std::move(meta);
        e.original = original;
        return e;
    };
    // Without metadata the stem decides: "quicksave" must match in full, so "quicksave2" gets no
    // tag, while "autosave-3" is recognised with its number. "Mine" says nothing by its stem and
    // is tagged from its metadata, and "Classic" from its original flag.
    const std::vector<SaveListEntry> entries = {
        entry("s/quicksave.GAM", std::nullopt, false),
        entry("s/autosave-3.GAM", std::nullopt, false),
        entry("g/Classic.GAM", std::nullopt, true),
        entry("s/quicksave2.GAM", std::nullopt, false),
        entry("s/Mine.GAM", auto_meta, false),
    };
    EXPECT_EQ(save_browser_labels(entries, lang),
              (std::vector<std::string>{"quicksave  (quick)", "autosave-3  (auto)",
                                        "Classic  (original)", "quicksave2", "Mine  (auto)"}));
}

}  // namespace
}  // namespace kelbo::game
