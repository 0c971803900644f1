// The World's command entry points: applying a WorldCommand, the
// construction commands with their one-step undo, and financial commands.

#include <algorithm>

#include "formats/overload.hpp"
#include "formats/text/latin1.hpp"
#include "sim/fincmd/found.hpp"
#include "sim/world/command_text.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint8_t MAX_SPEED = 10;
constexpr std::uint8_t FIRST_HASHED_TAG = 2;

}  // namespace

// In a session the command is folded into the hash together with the clock before it runs, so even
// a command that is then refused or ignored changes the hash. Tags 0 and 1 are left out.
void World::apply(const WorldCommand& command) {
    if (session && command.tag() >= FIRST_HASHED_TAG)
        session->command_hash = command_hash_continue(session->command_hash, clock, command);

    std::visit(
        formats::Overload{
            [&](const cmd::SetSpeed& c) {
                int next = 0;
                // An absolute value is capped only from above, while a delta is clamped at both
                // ends: speed 9 with +5 gives 10, speed 2 with -5 gives 0.
                if (auto* a = std::get_if<cmd::Absolute>(&c.value))
                    next = std::min<int>(a->value, MAX_SPEED);
                else
                    next =
                        std::clamp(speed + std::get<cmd::Delta>(c.value).value, 0, int{MAX_SPEED});
                // Saving only a non-zero speed means that a second command to stop does not
                // overwrite the speed TogglePause returns to.
                if (speed != 0) saved_speed = speed;
                speed = static_cast<std::uint8_t>(next);
            },
            [&](const cmd::TogglePause&) {
                if (speed != 0) {
                    saved_speed = speed;
                    speed = 0;
                } else {
                    speed = std::min(saved_speed, MAX_SPEED);
                }
            },
            [&](const cmd::SeedRng& c) { seed_word = c.value; },
            [&](const cmd::SeedCrtRng& c) { crt_rng = c.value; },
            [&](const cmd::Build& c) {
                const std::uint64_t result = apply_build(c.command);
                // Refused builds are listed too, with their result. The oldest entry goes first,
                // so the list stays within APPLIED_BUILDS_KEPT.
                if (!session) return;
                if (applied_builds.size() >= APPLIED_BUILDS_KEPT)
                    applied_builds.erase(applied_builds.begin());
                applied_builds.push_back({c.command, result});
            },
            [&](const cmd::StartCompany& c) {
                with_sim([&](Sim& s, World& w) { company_found(s, w, c.company); });
            },
            [&](const cmd::Finance& c) {
                if (!sim) return;
                // The command is validated against the state at the moment it is applied. If it
                // fails, last_finance keeps its earlier outcome.
                if (c.command.validate(*sim, clock) == FINANCE_ALLOWED)
                    last_finance = finance_apply(c.command);
            },
            [&](const cmd::AnswerChoice& c) {
                // Clearing the pending choice makes a second answer to the same message fall
                // through here, so one choice yields one entry in answers.
                if (!pending_choice || c.message_id != pending_id) return;
                pending_choice.reset();
                answers.push_back(c.button != 0 ? 1 : 0);
            },
            [&](const cmd::SetRuleset& c) {
                if (sim) sim->fix_bits = c.ruleset.bits;
            },
            [&](const cmd::NetPlayerLeft& c) { net_player_left(c.net_id); },
            [&](const cmd::NetPlayerJoined& c) {
                SessionPeer peer{formats::latin1_to_string(formats::until_nul(c.name)), c.net_id,
                                 c.identity};
                net_player_joined(peer, c.person);
            },
            [&](const cmd::SetCompanyInfo& c) {
                apply_build(BuildCommand{build_cmd::SetCompanyInfo{c.company, c.name, c.logo}});
            },
            [&](const cmd::SetThrottle& c) {
                apply_build(BuildCommand{build_cmd::TrainThrottle{c.train, c.throttle}});
            },
        },
        command.value);
}

std::uint64_t World::apply_build(const BuildCommand& command) {
    return apply_build(
        command, [](Sim& s, World& w, const BuildCommand& c) { return s.run_build_command(w, c); });
}

// Returns NO_SIM without a sim, otherwise the runner's result, whose lowest bit set means refused.
std::uint64_t World::apply_build(const BuildCommand& command, const BuildRunner& runner) {
    if (!sim) return NO_SIM;
    Box<Sim> copy;
    // Both random words and the sim have to be captured before the runner changes them.
    std::array<std::uint32_t, 2> copy_rng{seed_word, crt_rng};
    if (!session && command.undoable()) copy = sim;
    std::uint64_t result = 0;
    with_sim([&](Sim& s, World& w) { result = runner(s, w, command); });
    const bool refused = (result & 1) != 0;
    // A refused command drops its copy and leaves the earlier undo step in place.
    if (copy && !refused) {
        undo_sim = std::move(copy);
        undo_rng = copy_rng;
    }
    return result;
}

// Goes back one step and then has nothing left, so a second call returns false. The random words
// return with the sim, so a repeated build starts from the same seeds.
bool World::undo() {
    if (session || !undo_sim) return false;
    sim = std::move(undo_sim);
    undo_sim.reset();
    seed_word = undo_rng[0];
    crt_rng = undo_rng[1];
    return true;
}

// Does no checking itself: apply and validate_finance both check the command first.
FinanceOutcome World::finance_apply(const FinanceCommand& command) {
    FinanceOutcome outcome;
    with_sim([&](Sim& s, World& w) { outcome = command.apply(s, w); });
    return outcome;
}

}  // namespace kelbo::sim
