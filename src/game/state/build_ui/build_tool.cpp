/*
 * Changes a session's construction state: the tool, its options and the panel's message. An option
 * click runs through apply_option, then a new hover preview and a rebuild, so the panel shows the
 * effect of the new setting. session_player_company decides whether construction is open to the
 * player; a company from it also means that the session has a sim with a full-layout map.
 */
#include "game/state/build_ui/build_tool.hpp"

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/state/build_ui/hover_preview.hpp"

namespace kelbo::game {
namespace {

// The same numbers stand as literals in build_panel.cpp, so a change here needs the same change
// there.
constexpr std::uint32_t OPTION_SINGLE = 5001;
constexpr std::uint32_t OPTION_DOUBLE = 5002;
constexpr std::uint32_t OPTION_ORDINARY = 5003;
constexpr std::uint32_t OPTION_ELECTRIC = 5004;
constexpr std::uint32_t OPTION_BRIDGE = 5010;     // + 1..3
constexpr std::uint32_t OPTION_SIZE = 5020;       // + 0..2
constexpr std::uint32_t OPTION_DIRECTION = 5030;  // + 0..7
constexpr std::uint32_t OPTION_AUTO = 5038;
constexpr std::uint32_t OPTION_STYLE = 5045;      // + 0..5
constexpr std::uint32_t OPTION_BULLDOZER = 5060;  // + 0..4
constexpr std::uint32_t OPTION_CANCEL = 5070;

bool full_layout(const GameSession& g) {
    return g.world.sim && g.world.sim->map.version >= formats::MAP_VERSION_2348;
}

// The option's change; false for an id outside the panel's.
bool apply_option(BuildToolState& b, std::uint32_t id) {
    if (id == OPTION_SINGLE || id == OPTION_DOUBLE) {
        b.single_track = id == OPTION_SINGLE;
    } else if (id == OPTION_ORDINARY || id == OPTION_ELECTRIC) {
        b.electric = id == OPTION_ELECTRIC;
    } else if (id > OPTION_BRIDGE && id <= OPTION_BRIDGE + 3) {
        // The base id itself is no option: 5011 is the first, and 5012 gives kind 2.
        b.bridge = static_cast<std::int32_t>(id - OPTION_BRIDGE);
    } else if (id >= OPTION_SIZE && id < OPTION_SIZE + 3) {
        b.station_size = static_cast<std::uint8_t>(id - OPTION_SIZE);
    } else if (id >= OPTION_DIRECTION && id < OPTION_AUTO) {
        // Ids 5030 to 5037 give 0 to 7; the next one, 5038, is Auto.
        b.direction = static_cast<std::uint8_t>(id - OPTION_DIRECTION);
    } else if (id == OPTION_AUTO) {
        b.direction.reset();
    } else if (id >= OPTION_STYLE && id < OPTION_STYLE + STATION_ARCHITECTURES.size()) {
        b.architecture = static_cast<std::uint8_t>(id - OPTION_STYLE);
    } else if (id >= OPTION_BULLDOZER && id < OPTION_BULLDOZER + BULLDOZER_HALF_SIZES.size()) {
        b.bulldozer_size = static_cast<std::uint8_t>(id - OPTION_BULLDOZER);
    } else if (id == OPTION_CANCEL) {
        // The preview is left to build_option_event, which resets it after an accepted option.
        b.tool = TOOL_NONE;
        b.drag_start.reset();
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::int32_t> session_player_company(const GameSession& session) {
    if (!full_layout(session)) return std::nullopt;
    const auto id = player_company_id(session.world);
    if (!id) return std::nullopt;
    return static_cast<std::int32_t>(*id);
}

std::optional<std::int32_t> ready_player_company(const App& app) {
    const GameSession* g = app.game();
    if (!g || !app.data_tables) return std::nullopt;
    return session_player_company(*g);
}

void toggle_build_tool(App& app, BuildTool tool) {
    GameSession* g = app.game();
    if (!g) return;
    if (!session_player_company(*g)) {
        g->set_status(tr(app.lang,
                         "Construction needs a company: start one first (Start New "
                         "Company)."));
        return;
    }
    BuildToolState& b = g->build;
    b.tool = b.tool == tool ? TOOL_NONE : tool;
    // A drag, preview or message of the earlier tool must not carry over to the next; the chosen
    // options stay.
    b.drag_start.reset();
    b.preview.reset();
    b.message.reset();
    app.rebuild_ui();
}

bool build_option_event(App& app, std::uint32_t id) {
    GameSession* g = app.game();
    if (!g || !apply_option(g->build, id)) return false;
    // The preview was made with the old option. It is renewed before the rebuild, which draws its
    // cost.
    g->build.preview.reset();
    update_build_hover(app);
    app.rebuild_ui();
    return true;
}

void set_build_message(App& app, std::string text, std::uint8_t kind) {
    if (GameSession* g = app.game()) {
        g->build.message = std::move(text);
        g->build.message_kind = kind;
    }
    // Runs even without a game, when the text is dropped.
    app.rebuild_ui();
}

void cancel_build_tool(GameSession& session) {
    // Unlike toggle_build_tool this keeps the message, so the text that apply_station has just set
    // survives.
    session.build.tool = TOOL_NONE;
    session.build.drag_start.reset();
    session.build.preview.reset();
}

}  // namespace kelbo::game
