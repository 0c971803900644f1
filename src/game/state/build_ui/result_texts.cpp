#include "game/state/build_ui/result_texts.hpp"

#include <array>
#include <string_view>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/state/overview/tile_queries.hpp"

namespace kelbo::game {
namespace {

constexpr std::string_view REFUSED = "The command was refused.";

// A code's text: a classic number with its English fallback, or (number 0)
// an interface text.
struct RefusalEntry {
    std::uint32_t classic;
    std::string_view english;
};

constexpr std::array<RefusalEntry, 16> COMMAND_REFUSALS{{
    {1121,
     "You can't bulldoze the track that is a station's primary outlet.  (Try bulldozing the "
     "station first.)"},
    {1122, "You can't bulldoze another company's track."},
    {1123, "You can't bulldoze track if there's a train on it."},
    {1125, "Bulldozing that would result in an illegal track layout."},
    {1126, "Your company doesn't have enough funds to bulldoze that."},
    {1127, "You can't bulldoze a building owned by another company."},
    {1128, "You can't bulldoze a building within another company's station radius."},
    {0, REFUSED},
    {0, "No route can be built between those two places."},
    {535, "You can't put a station here!  (It must be on clear ground, next to existing track.)"},
    {346,
     "The adjoining land (on the main map) onto which the station must expand is blocked.  Try "
     "bulldozing some neighboring structures before upgrading."},
    {0, "That object no longer exists."},
    {352, "You can't add a train until you have at least 2 stations"},
    {0, "Your company doesn't have enough money to build that!"},  // classic: the money text
    {23, "That action is not allowed in this scenario."},
    {0, "This industry cannot be bought or sold here."},
}};

constexpr std::array<RefusalEntry, 4> TOOL_REFUSALS{{
    {23, "That action is not allowed in this scenario."},
    {337, "You can't lay track if you don't control a company."},
    {2266, "You don't have rights to lay track in %1"},
    {341, "Your company doesn't have enough money to build a new station!"},
}};

constexpr std::uint8_t CODE_NO_MONEY = 13;
constexpr std::uint8_t FIRST_TOOL_CODE = 20;
constexpr std::uint8_t CODE_NO_RIGHTS = 22;

std::string entry_text(const Lang& lang, const RefusalEntry& e) {
    return e.classic ? lng_text(lang, e.classic, e.english) : tr(lang, e.english);
}

}  // namespace

std::string command_refusal_text(const Lang& lang, std::uint8_t code, std::uint32_t money_text) {
    if (code >= COMMAND_REFUSALS.size()) return tr(lang, REFUSED);
    const RefusalEntry& e = COMMAND_REFUSALS[code];
    if (code == CODE_NO_MONEY && money_text != 0) return lng_text(lang, money_text, e.english);
    return entry_text(lang, e);
}

std::string command_refusal_text(const App& app, std::uint8_t code, std::uint32_t money_text) {
    return command_refusal_text(app.lang, code, money_text);
}

std::string hovered_territory_name(const App& app) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim || !g->build.hover) return {};
    const auto [x, y] = *g->build.hover;
    const auto index = static_cast<std::uint8_t>(tile_territory_index(g->world.sim->map, x, y));
    if (app.data_tables)
        if (const auto t = tile_territory(*g->world.sim, index); t && !t->second.empty())
            return t->second;
    return tr_fmt(app.lang, "Territory %1", {std::to_string(index)});
}

std::string build_refusal_text(const App& app, std::uint8_t code) {
    if (code < FIRST_TOOL_CODE || std::size_t{code} - FIRST_TOOL_CODE >= TOOL_REFUSALS.size())
        return tr(app.lang, REFUSED);
    const std::string text = entry_text(app.lang, TOOL_REFUSALS[code - FIRST_TOOL_CODE]);
    if (code != CODE_NO_RIGHTS) return text;
    // One pass: a name holding "%1" is not filled again.
    const std::string name = hovered_territory_name(app);
    return fill_placeholders(text, {std::string_view(name)});
}

}  // namespace kelbo::game
