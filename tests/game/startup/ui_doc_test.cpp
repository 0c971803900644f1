// docs/ui.md against the tables the screenshot mode reads: every screen and
// every name of a page table is described there, and nothing else is.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app_fixture.hpp"
#include "game/startup/cli.hpp"
#include "game/startup/screen_pages.hpp"
#include "game/state/editor/editor_ui_names.hpp"

namespace kelbo::game {
namespace {

using Names = std::vector<std::string>;

// The document's sections in order, and per section and option the names of
// its table's first column.
struct UiDoc {
    Names screens;
    std::map<std::pair<std::string, std::string>, Names> tables;
};

UiDoc read_ui_doc() {
    std::ifstream in(std::string(KELBO_SOURCE_DIR) + "/docs/ui.md");
    EXPECT_TRUE(in.good()) << "docs/ui.md is missing";
    const std::regex heading("^## `--screen ([a-z-]+)`$");
    const std::regex header(R"(^\| `(--[a-z]+)` \|.*\|$)");
    const std::regex row(R"(^\| `([^`]+)` \|.*\|$)");
    UiDoc doc;
    std::string line, option;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_match(line, m, heading)) {
            doc.screens.push_back(m[1]);
            option.clear();
        } else if (std::regex_match(line, m, header)) {
            option = m[1];
            doc.tables[{doc.screens.back(), option}];
        } else if (!option.empty() && std::regex_match(line, m, row)) {
            doc.tables[{doc.screens.back(), option}].push_back(m[1]);
        } else if (!line.starts_with("|")) {
            option.clear();
        }
    }
    return doc;
}

template <typename Table>
Names sorted(const Table& table) {
    Names out(table.begin(), table.end());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(UiDoc, ListsEveryScreenInOrder) {
    Names screens;
    for (auto i = 0; i <= static_cast<int>(ScreenArg::Setup); ++i)
        screens.emplace_back(screen_arg_name(static_cast<ScreenArg>(i)));
    EXPECT_EQ(read_ui_doc().screens, screens);
}

// The document's section and option of each kind of the registry.
std::pair<std::string, std::string> doc_table_of(ScreenKind kind) {
    switch (kind) {
        case ScreenKind::FrontEnd:
            return {"menu", "--page"};
        case ScreenKind::Dialog:
            return {"dialog", "--page"};
        case ScreenKind::InfoPanel:
            return {"info", "--info"};
        case ScreenKind::Overlay:
            return {"game", "--overview"};
        case ScreenKind::Tool:
            return {"game", "--tool"};
    }
    return {};
}

TEST(UiDoc, ListsTheNamesOfTheRegistryAndEveryOtherPageTableAndNoOthers) {
    const UiDoc doc = read_ui_doc();
    std::map<std::pair<std::string, std::string>, Names> wanted{
        {{"options", "--page"}, sorted(OPTIONS_TABS)},
        {{"saves", "--page"}, sorted(SAVES_PAGES)},
        {{"editor", "--page"}, sorted(EDITOR_TOOL_BY_NAME)},
    };
    for (const ScreenName& entry : SCREEN_NAMES)
        wanted[doc_table_of(entry.kind)].emplace_back(entry.name);
    for (auto& [table, names] : wanted)
        std::sort(names.begin(), names.end());
    std::map<std::pair<std::string, std::string>, Names> found;
    for (const auto& [key, names] : doc.tables)
        found[key] = sorted(names);
    EXPECT_EQ(found, wanted);
}

// A name is given once within its kind, and the tables the help text
// and the openers read are the registry's names of their kinds.
TEST(UiDoc, TheRegistryNamesEachPageOnceAndItsTablesFollowIt) {
    std::set<std::pair<ScreenKind, std::string_view>> seen;
    for (const ScreenName& entry : SCREEN_NAMES)
        EXPECT_TRUE(seen.insert({entry.kind, entry.name}).second) << entry.name;
    const auto names = [](ScreenKind kind) {
        std::vector<std::string_view> out;
        for (const ScreenName& entry : SCREEN_NAMES)
            if (entry.kind == kind) out.push_back(entry.name);
        return out;
    };
    EXPECT_EQ(menu_page_names(), names(ScreenKind::FrontEnd));
    EXPECT_EQ(std::vector<std::string_view>(DIALOG_PAGES.begin(), DIALOG_PAGES.end()),
              names(ScreenKind::Dialog));
    EXPECT_EQ(std::vector<std::string_view>(INFO_SCREENS.begin(), INFO_SCREENS.end()),
              names(ScreenKind::InfoPanel));
    EXPECT_EQ(std::vector<std::string_view>(OVERVIEW_LAYERS.begin(), OVERVIEW_LAYERS.end()),
              names(ScreenKind::Overlay));
    EXPECT_EQ(std::vector<std::string_view>(GAME_TOOLS.begin(), GAME_TOOLS.end()),
              names(ScreenKind::Tool));
    // The value pages are found by the part before their value.
    EXPECT_EQ(screen_name(ScreenKind::FrontEnd, "credits@240")->open, ScreenOpen::Credits);
    EXPECT_EQ(screen_name(ScreenKind::FrontEnd, "video:INTRO_01@5")->open, ScreenOpen::Video);
    EXPECT_EQ(screen_name(ScreenKind::FrontEnd, "credits-"), nullptr);
    EXPECT_EQ(screen_name(ScreenKind::Overlay, "resource:3,5"), nullptr);
    EXPECT_EQ(screen_name(ScreenKind::Overlay, "demand")->value, 5);
}

// The menu table is the one the screenshot mode opens pages by today: every
// name of it opens one, a name beside it none.
TEST(UiDoc, EveryMenuPageOfTheTableOpens) {
    Fixture f;
    App app = f.app();
    for (const auto& page : menu_page_names()) {
        if (page.find('@') != std::string_view::npos) continue;  // a value page
        EXPECT_TRUE(app.open_menu_page(page)) << page;
    }
    EXPECT_TRUE(app.open_menu_page(std::string(MENU_CREDITS_AT) + "240"));
    EXPECT_EQ(app.credits.scroll, 240.0f);
    // The synthetic folder has no videos.
    EXPECT_FALSE(app.open_menu_page(std::string(MENU_VIDEO) + "INTRO_01@0"));
    for (const char* other : {"", "nope", "Main", "credits-", "video"})
        EXPECT_FALSE(app.open_menu_page(other)) << other;
}

}  // namespace
}  // namespace kelbo::game
