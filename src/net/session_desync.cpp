// The monthly state checks of a network game: the host compares every
// player's digest of a checked minute with its own, tells a player that has
// drifted, sends it the game again and writes the report of what differed
// from the player's view of that minute.

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "formats/map/map.hpp"
#include "net/session.hpp"
#include "sim/network/state_digest.hpp"

namespace kelbo::net {

namespace {

const sim::DailySnapshot* desync_kept_check(const std::deque<sim::DailySnapshot>& checks,
                                            std::uint32_t minute) {
    for (const sim::DailySnapshot& check : checks)
        if (check.minute == minute) return &check;
    return nullptr;
}

// The folder made (with its missing parents) and the file handed to the
// writer; the path when both worked.
std::optional<std::string> desync_write_file(const std::string& folder, const DesyncWriter& writer,
                                             const std::string& name, const std::string& text) {
    if (!writer) return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) return std::nullopt;
    const std::string path = (std::filesystem::path(folder) / name).string();
    if (!writer(path, text)) return std::nullopt;
    return path;
}

}  // namespace

template <typename Transport>
void Session<Transport>::record_state_check(std::uint32_t seat, std::uint32_t minute,
                                            const sim::StateDigest& digest) {
    if (!is_host() || !state_check_counts(minute, announced_until)) return;
    const auto at = static_cast<std::int32_t>(minute);
    state_check_book[at][seat] = digest;
    prune_state_checks(state_check_book, {&reported_mismatches, &awaited_reports});
    auto checks = state_check_book.find(at);
    if (checks == state_check_book.end()) return;
    // Until the host's own digest of the minute is in there is nothing to
    // compare with; recording it runs the comparison.
    auto own = checks->second.find(local_id);
    if (own == checks->second.end()) return;
    const sim::StateDigest host_digest = own->second;
    for (const auto& [other, theirs] : checks->second) {
        if (theirs == host_digest || !reported_mismatches.insert({at, other}).second) continue;
        const std::uint8_t bits = sim::digest_diff_bits(host_digest, theirs);
        raise({ev::Desync{sim::digest_section_names(bits), minute, other}});
        send_to_peer(other, NetMessage{msg::StateMismatch{minute, host_digest, bits}});
        awaited_reports.insert({at, other});
        cap_frames_by_role(other);  // the report may carry a whole save
        if (settings.resync)
            send_to_peer(other, NetMessage{make_snapshot(SnapshotKind::Resync, other, peers)});
    }
}

template <typename Transport>
void Session<Transport>::answer_mismatch(const msg::StateMismatch& mismatch) {
    msg::StateReport report{.minute = mismatch.minute, .digest = {}, .save = {}};
    // A minute no longer kept is answered with a zero digest and no save.
    if (const sim::DailySnapshot* check = desync_kept_check(recent_checks, mismatch.minute)) {
        report.digest = check->digest;
        if (check->save) report.save = check->save->to_bytes();
    }
    send_to_peer(host_id, NetMessage{std::move(report)});
}

template <typename Transport>
void Session<Transport>::write_desync_report(std::uint32_t seat, const msg::StateReport& report) {
    if (!is_host() ||
        report.minute > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return;
    if (awaited_reports.erase({static_cast<std::int32_t>(report.minute), seat}) == 0) return;
    cap_frames_by_role(seat);
    const sim::DailySnapshot* own = desync_kept_check(recent_checks, report.minute);
    if (!own) return;
    sim::DailySnapshot theirs{
        .digest = report.digest, .save = std::nullopt, .minute = report.minute};
    if (!report.save.empty()) {
        // A save that does not parse is no save.
        if (auto parsed = formats::Map::parse(report.save); parsed)
            theirs.save = std::move(*parsed);
    }
    std::vector<std::string> lines = sim::digest_diff_report(*own, theirs);
    std::optional<std::string> path;
    if (settings.desync_folder && !settings.desync_folder->empty()) {
        const auto peer = std::ranges::find(peers, seat, &PeerInfo::id);
        const std::string name = peer == peers.end() ? std::string() : peer->name;
        path = desync_write_file(*settings.desync_folder, settings.desync_writer,
                                 desync_file_name(report.minute, seat),
                                 desync_report_text(report.minute, local_id, seat, name, lines));
    }
    raise({ev::DesyncReport{std::move(lines), std::move(path), report.minute, seat}});
}

#define KELBO_SESSION_DESYNC_MEMBERS(T)                                        \
    template void Session<T>::record_state_check(std::uint32_t, std::uint32_t, \
                                                 const sim::StateDigest&);     \
    template void Session<T>::answer_mismatch(const msg::StateMismatch&);      \
    template void Session<T>::write_desync_report(std::uint32_t, const msg::StateReport&);

KELBO_SESSION_DESYNC_MEMBERS(TcpTransport)
KELBO_SESSION_DESYNC_MEMBERS(MemEndpoint)
#undef KELBO_SESSION_DESYNC_MEMBERS

}  // namespace kelbo::net
