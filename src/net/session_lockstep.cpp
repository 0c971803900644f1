// The lockstep command relay: every command of the game goes to the host,
// which numbers them into batches with the minute they take effect and the
// minute up to which every peer may run; every peer, the host included,
// applies the batches in order and never runs its clock past its grant.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "net/session.hpp"
#include "sim/network/seats.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::net {

namespace {

// Who may send a command kind from a player's seat.
enum class SenderRule : std::uint8_t {
    HostOnly,      // the host makes these itself
    Anyone,        // acts for no one: speed, pause, answers
    SeatMustHold,  // acts for a person or company the seat must hold
};

SenderRule sender_rule(const sim::WorldCommand& command) {
    return std::visit(
        [](const auto& c) {
            using K = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<K, sim::cmd::SetSpeed> ||
                          std::is_same_v<K, sim::cmd::TogglePause> ||
                          std::is_same_v<K, sim::cmd::AnswerChoice>)
                return SenderRule::Anyone;
            else if constexpr (std::is_same_v<K, sim::cmd::Build> ||
                               std::is_same_v<K, sim::cmd::Finance> ||
                               std::is_same_v<K, sim::cmd::StartCompany> ||
                               std::is_same_v<K, sim::cmd::SetCompanyInfo> ||
                               std::is_same_v<K, sim::cmd::SetThrottle>)
                return SenderRule::SeatMustHold;
            else
                return SenderRule::HostOnly;
        },
        command.value);
}

bool lockstep_applies_at_once(const sim::WorldCommand& command) {
    return std::holds_alternative<sim::cmd::SetSpeed>(command.value) ||
           std::holds_alternative<sim::cmd::TogglePause>(command.value);
}

// A peer whose grant lies more than this much play ahead of its clock runs
// faster to catch up (below); a grant within it runs at the game's pace.
constexpr std::uint32_t kQuietLeadMs = 3000;

std::uint32_t lockstep_minute(std::int64_t minute) {
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(minute, 0, std::numeric_limits<std::uint32_t>::max()));
}

// The most one batch can move the granted minute past the one before it (or
// past the clock, before the first grant): the host's lead and a new host's
// start lead at the fastest speed, and the minute past. The host's clock
// never runs past its own grant, so no batch it makes reaches further.
std::int64_t lockstep_largest_grant(const SessionSettings& settings) {
    std::int64_t most = 0;
    for (std::size_t speed = 0; speed < sim::SPEED_COUNT; ++speed) {
        const auto byte = static_cast<std::uint8_t>(speed);
        most = std::max(
            most,
            sim::game_speed_minutes(settings.speed_factors, byte, settings.lead_ms) +
                sim::game_speed_minutes(settings.speed_factors, byte, settings.start_lead_ms));
    }
    return most + 1;
}

}  // namespace

template <typename Transport>
std::int64_t Session<Transport>::minutes_for(std::uint32_t milliseconds) const {
    return sim::game_speed_minutes(settings.speed_factors, world().speed, milliseconds);
}

template <typename Transport>
void Session<Transport>::submit_command(const sim::WorldCommand& command) {
    if (state != SessionState::InGame) return;
    if (peers.size() < 2) {
        world().apply(command);
        return;
    }
    if (is_host()) {
        pending.push_back(PendingCommand{local_id, command});
        return;
    }
    send_to_peer(host_id, NetMessage{msg::Command{command}});
}

template <typename Transport>
void Session<Transport>::receive_command(std::uint32_t seat, const msg::Command& command) {
    if (!is_host() || (state != SessionState::Starting && state != SessionState::InGame)) return;
    const SenderRule rule = sender_rule(command.command);
    const bool allowed =
        rule == SenderRule::Anyone ||
        (rule == SenderRule::SeatMustHold && sim::peer_may_command(world(), seat, command.command));
    if (!allowed) {
        // A player acts on what its own World shows, which may be a batch the
        // host sent and has not reached itself (its clock a step behind):
        // judged now, a new train's first order would be refused. Such a
        // command waits until the host's World holds everything it had sent.
        if (rule == SenderRule::SeatMustHold && !scheduled.empty() &&
            deferred.size() < MAX_DEFERRED_COMMANDS) {
            deferred.emplace_back(PendingCommand{seat, command.command}, announced_until);
            return;
        }
        raise({ev::Error{"refused a command from player " + std::to_string(seat)}});
        return;
    }
    queue_seat_command(PendingCommand{seat, command.command});
}

template <typename Transport>
void Session<Transport>::queue_seat_command(PendingCommand command) {
    if (peers.size() < 2) {
        world().apply(command.command);
        return;
    }
    pending.push_back(std::move(command));
}

template <typename Transport>
void Session<Transport>::settle_deferred_commands() {
    if (deferred.empty() || !is_host()) return;
    for (auto& [command, granted] : std::exchange(deferred, {})) {
        if (sim::peer_may_command(world(), command.seat, command.command)) {
            queue_seat_command(std::move(command));
        } else if (scheduled.empty() || world().clock >= static_cast<std::int64_t>(granted)) {
            // Everything the sender could have seen is applied here too.
            raise({ev::Error{"refused a command from player " + std::to_string(command.seat)}});
        } else {
            deferred.emplace_back(std::move(command), granted);
        }
    }
}

template <typename Transport>
void Session<Transport>::batch_step() {
    // The first batch of a game goes out at once, whatever the session time.
    const bool due =
        sent_seq == 0 || !pending.empty() ||
        (now_ms >= last_batch_ms ? now_ms - last_batch_ms : 0) >= settings.batch_interval_ms;
    if (!due) return;
    const std::int64_t clock = world().clock;
    const float factor = settings.speed_factors[std::min<std::size_t>(world().speed, 10)];
    // At a speed that runs no time the grant stays at the clock: a paused
    // game stands still instead of creeping a minute a second.
    const std::int64_t past = factor == 0.0f || std::isnan(factor) ? 0 : 1;
    const std::int64_t lead = minutes_for(settings.lead_ms);
    std::int64_t until = std::max<std::int64_t>(announced_until, clock + lead + past);
    if (extend_lead) {
        // A new host never grants less than the old one did. The start lead
        // it adds is bounded: a grant more than kQuietLeadMs of play ahead
        // makes every peer, the new host too, hurry or jump to it (at top
        // speed some fourteen game months passed in one step).
        const std::int64_t base = until_minute != 0 ? until_minute : clock;
        const std::int64_t quiet =
            std::max(minutes_for(kQuietLeadMs - settings.tick_ms), lead + past);
        const std::int64_t extended =
            std::min(clock + lead + minutes_for(settings.start_lead_ms) + past, clock + quiet);
        until = std::max({until, extended, base + past});
        extend_lead = false;
    }
    msg::CommandBatch batch;
    batch.at_minute = announced_until;
    batch.seq = ++sent_seq;
    batch.until_minute = lockstep_minute(until);
    batch.commands = std::exchange(pending, {});
    announced_until = batch.until_minute;
    last_batch_ms = now_ms;
    broadcast(NetMessage{batch});
    receive_batch(std::move(batch));
}

template <typename Transport>
void Session<Transport>::receive_batch(msg::CommandBatch batch) {
    if (batch.seq <= applied_seq) return;
    const std::uint32_t seq = batch.seq;
    batches.insert_or_assign(seq, std::move(batch));
    apply_ready_batches();
}

template <typename Transport>
void Session<Transport>::apply_ready_batches() {
    if (state != SessionState::InGame) return;
    for (auto next = batches.find(applied_seq + 1); next != batches.end();
         next = batches.find(applied_seq + 1)) {
        msg::CommandBatch batch = std::move(next->second);
        batches.erase(next);
        const std::int64_t base =
            until_minute != 0 ? static_cast<std::int64_t>(until_minute) : world().clock;
        const std::int64_t furthest = base + lockstep_largest_grant(settings);
        if (batch.until_minute > furthest || batch.at_minute > furthest) {
            // No host makes such a batch: it would run this peer's clock
            // years ahead in one jump.
            raise({ev::Error{NetError::malformed(BATCH_BEYOND_GRANT).message()}});
            break;
        }
        applied_seq = batch.seq;
        if (batch.until_minute != 0) until_minute = batch.until_minute;
        for (PendingCommand& command : batch.commands) {
            if (lockstep_applies_at_once(command.command))
                world().apply(command.command);
            else
                scheduled.push_back(
                    ScheduledCommand{std::move(command.command), batch.at_minute, command.seat});
        }
    }
}

template <typename Transport>
void Session<Transport>::apply_due_scheduled() {
    while (!scheduled.empty() &&
           static_cast<std::int64_t>(scheduled.front().minute) <= world().clock) {
        ScheduledCommand due = std::move(scheduled.front());
        scheduled.pop_front();
        apply_command(PendingCommand{due.seat, std::move(due.command)});
    }
}

template <typename Transport>
void Session<Transport>::clock_step() {
    const bool lockstep = peers.size() >= 2;
    std::int64_t step = minutes_for(settings.tick_ms);
    const std::int64_t granted = static_cast<std::int64_t>(until_minute) - world().clock;
    if (lockstep) {
        if (until_minute == 0 || granted <= 0) {
            step = 0;
        } else {
            const std::int64_t per_second = minutes_for(1000);
            const float behind = static_cast<float>(step + granted);
            const float seconds = per_second < 1 ? 0.0f : behind / static_cast<float>(per_second);
            if (per_second < 1 || seconds > 10.0f)
                step = granted;  // far behind: jump to the grant
            else if (seconds > static_cast<float>(kQuietLeadMs) / 1000.0f)
                step = static_cast<std::int64_t>(
                    std::trunc(seconds * static_cast<float>(step) * 0.33333334f));
        }
        step = std::max<std::int64_t>(std::min(step, granted), 0);
    }
    apply_due_scheduled();
    // Up to each later minute a command waits for, then that command.
    while (true) {
        std::optional<std::int64_t> next;
        for (const ScheduledCommand& command : scheduled) {
            const std::int64_t minute = command.minute;
            if (minute > world().clock && (!next || minute < *next)) next = minute;
        }
        if (!next || *next - world().clock >= step) break;
        const std::int64_t run = *next - world().clock;
        world().tick(lockstep_minute(run));
        step -= run;
        apply_due_scheduled();
    }
    if (lockstep)
        step = std::max<std::int64_t>(
            std::min<std::int64_t>(step, static_cast<std::int64_t>(until_minute) - world().clock),
            0);
    if (step >= 1) world().tick(lockstep_minute(step));
}

#define KELBO_SESSION_LOCKSTEP_MEMBERS(T)                                          \
    template std::int64_t Session<T>::minutes_for(std::uint32_t) const;            \
    template void Session<T>::submit_command(const sim::WorldCommand&);            \
    template void Session<T>::receive_command(std::uint32_t, const msg::Command&); \
    template void Session<T>::queue_seat_command(PendingCommand);                  \
    template void Session<T>::settle_deferred_commands();                          \
    template void Session<T>::batch_step();                                        \
    template void Session<T>::receive_batch(msg::CommandBatch);                    \
    template void Session<T>::apply_ready_batches();                               \
    template void Session<T>::apply_due_scheduled();                               \
    template void Session<T>::clock_step();

KELBO_SESSION_LOCKSTEP_MEMBERS(TcpTransport)
KELBO_SESSION_LOCKSTEP_MEMBERS(MemEndpoint)
#undef KELBO_SESSION_LOCKSTEP_MEMBERS

}  // namespace kelbo::net
