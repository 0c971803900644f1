/*
 * Reads and changes the set of gameplay fixes, one bit per fix, for the settings and for a running
 * local or network game; toggle_fix flips one shown bit and passes the whole set to set_fix_bits.
 */
#include "game/options/options_fixes.hpp"

#include <variant>

#include "game/app/app.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/mp/mp_game.hpp"

namespace kelbo::game {

std::uint64_t shown_fix_bits(const App& app) {
    if (const GameSession* g = app.game()) {
        // Two switches before the first batch returns must both count, so
        // a network game starts from what was sent last.
        if (g->mp && g->mp->session && g->mp->fix_bits_sent) return *g->mp->fix_bits_sent;
        return g->world.fix_bits();
    }
    return GameplayFixes::for_new_game(app.config.ruleset);
}

bool fixes_read_only(const App& app) {
    const GameSession* g = app.game();
    if (!g || !g->mp || !g->mp->session) return false;
    return !std::visit([](const auto& s) { return s.is_host(); }, *g->mp->session);
}

void set_fix_bits(App& app, std::uint64_t bits) {
    if (fixes_read_only(app)) return;
    // Bits outside the known fixes are dropped before the set is stored or sent.
    bits &= sim::KNOWN_FIX_MASK;
    app.config.ruleset = bits;
    if (GameSession* g = app.game()) {
        if (g->mp && g->mp->session) g->mp->fix_bits_sent = bits;
        app.send_world_command({sim::cmd::SetRuleset{sim::Ruleset{bits}}});
    }
    queue_config_save(app);
    app.rebuild_ui();
}

void toggle_fix(App& app, std::uint32_t index) {
    if (index >= sim::FIX_COUNT) return;
    // The 1 is 64 bits wide, so the shift reaches every bit of the set.
    set_fix_bits(app, shown_fix_bits(app) ^ (std::uint64_t{1} << index));
}

}  // namespace kelbo::game
