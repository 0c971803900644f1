/*
 * Turns a world command into bytes and back. Writing takes the tag from the variant's position,
 * then put_fields adds the fields, with a code byte in front of a nested construction or financial
 * command. Reading switches on the tag and, for those two, looks the code up in the same arrays.
 * Most commands describe their fields once, in a wire_fields overload that both directions share,
 * so the two cannot drift apart. The speed change, the ruleset and the two nested kinds have
 * hand-written code on each side, which must be changed together.
 */
#include "net/codec/command_codec.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <variant>

namespace kelbo::net {
namespace {

namespace bcmd = sim::build_cmd;
namespace fcmd = sim::finance_cmd;
namespace wcmd = sim::cmd;

using BuildVariant = decltype(sim::BuildCommand::value);
using FinanceVariant = decltype(sim::FinanceCommand::value);
using WorldVariant = decltype(sim::WorldCommand::value);

// The code of each construction and financial command, by variant position.
// The two share one code space and follow neither enum's order.
constexpr std::array<std::uint8_t, 21> CONSTRUCTION_CODES = {
    10, 22, 23, 24, 25, 29, 30, 31, 32, 26, 27, 28, 48, 33, 44, 47, 42, 45, 39, 41, 49};
// Because the arrays go by position, reordering the alternatives of a variant means reordering its
// array in the same way; the codes themselves are what peers agree on.
constexpr std::array<std::uint8_t, 13> FINANCE_CODES = {14, 15, 16, 17, 18, 19, 20,
                                                        21, 34, 35, 36, 37, 46};
// These catch an alternative added without a code, or a code without an alternative. A mere change
// of order passes unnoticed.
static_assert(CONSTRUCTION_CODES.size() == std::variant_size_v<BuildVariant>);
static_assert(FINANCE_CODES.size() == std::variant_size_v<FinanceVariant>);

// World command tags 1 and 2 are the two speed changes; every other tag is
// the variant's position plus 2.
constexpr std::uint8_t TAG_SPEED_ABSOLUTE = 1;
constexpr std::uint8_t TAG_SPEED_DELTA = 2;
// The highest valid tag. The variant has 13 alternatives, so the last one, at position 12, gets 12
// + 2 = 14.
constexpr std::uint8_t TAG_LAST = 14;
static_assert(TAG_LAST == std::variant_size_v<WorldVariant> + 1);

// The fields of each command in wire order; a type's widths come from its
// field types (NetWriter::put and NetCursor::get).
auto wire_fields(RecordOf<bcmd::Bulldoze> auto& v) {
    // The tuple holds references, not copies. With a const command it hands out values to write;
    // with a mutable one, the places to read into. The order here is the order on the wire, so
    // moving, adding or removing a member changes the format for both directions at once.
    return std::tie(v.company, v.x, v.y, v.radius);
}
auto wire_fields(RecordOf<bcmd::LayTrack> auto& v) {
    return std::tie(v.company, v.x1, v.y1, v.x2, v.y2, v.d1, v.d2, v.single, v.electric, v.bridge);
}
auto wire_fields(RecordOf<bcmd::Build> auto& v) {
    return std::tie(v.company, v.x, v.y, v.shape, v.hint);
}
auto wire_fields(RecordOf<bcmd::Improve> auto& v) {
    return std::tie(v.station, v.mask);
}
auto wire_fields(RecordOf<bcmd::BuyTrain> auto& v) {
    return std::tie(v.company, v.station, v.engine, v.copy_from);
}
auto wire_fields(RecordOf<bcmd::InsertStop> auto& v) {
    return std::tie(v.train, v.k, v.station, v.waypoint, v.x, v.y);
}
auto wire_fields(RecordOf<bcmd::DeleteStop> auto& v) {
    return std::tie(v.train, v.k);
}
auto wire_fields(RecordOf<bcmd::DeleteTrain> auto& v) {
    return std::tie(v.train);
}
auto wire_fields(RecordOf<bcmd::ReplaceEngine> auto& v) {
    return std::tie(v.train, v.engine);
}
auto wire_fields(RecordOf<bcmd::TrainGotoStop> auto& v) {
    return std::tie(v.train, v.stop);
}
auto wire_fields(RecordOf<bcmd::StopWait> auto& v) {
    return std::tie(v.train, v.stop, v.mode);
}
auto wire_fields(RecordOf<bcmd::StopCargo> auto& v) {
    return std::tie(v.train, v.stop, v.cargo);
}
auto wire_fields(RecordOf<bcmd::ConsistCars> auto& v) {
    return std::tie(v.train, v.stop, v.cars);
}
auto wire_fields(RecordOf<bcmd::TrainClass> auto& v) {
    return std::tie(v.train, v.class_);
}
auto wire_fields(RecordOf<bcmd::TrainMark> auto& v) {
    return std::tie(v.train);
}
auto wire_fields(RecordOf<bcmd::StopSell> auto& v) {
    return std::tie(v.train, v.stop, v.mode);
}
auto wire_fields(RecordOf<bcmd::TerritoryRights> auto& v) {
    return std::tie(v.company, v.territory, v.mask, v.price);
}
auto wire_fields(RecordOf<bcmd::TradeIndustry> auto& v) {
    return std::tie(v.company, v.building, v.buy);
}
auto wire_fields(RecordOf<bcmd::SetCompanyInfo> auto& v) {
    return std::tie(v.company, v.name, v.logo);
}
auto wire_fields(RecordOf<bcmd::TrainThrottle> auto& v) {
    return std::tie(v.train, v.value);
}
auto wire_fields(RecordOf<bcmd::TrainName> auto& v) {
    return std::tie(v.train, v.name);
}

auto wire_fields(RecordOf<fcmd::StockTrade> auto& v) {
    return std::tie(v.person, v.company, v.buy, v.flag);
}
auto wire_fields(RecordOf<fcmd::ResignChairman> auto& v) {
    return std::tie(v.person, v.company);
}
auto wire_fields(RecordOf<fcmd::SetManager> auto& v) {
    return std::tie(v.company, v.manager);
}
auto wire_fields(RecordOf<fcmd::StockIssue> auto& v) {
    return std::tie(v.company, v.n);
}
auto wire_fields(RecordOf<fcmd::SetDividend> auto& v) {
    return std::tie(v.company, v.dividend_bits);
}
auto wire_fields(RecordOf<fcmd::Bankruptcy> auto& v) {
    return std::tie(v.company);
}
auto wire_fields(RecordOf<fcmd::BondIssue> auto& v) {
    return std::tie(v.company, v.principal, v.term);
}
auto wire_fields(RecordOf<fcmd::BondRepay> auto& v) {
    return std::tie(v.company, v.bond);
}
auto wire_fields(RecordOf<fcmd::MergerPropose> auto& v) {
    return std::tie(v.buyer, v.target, v.offer);
}
auto wire_fields(RecordOf<fcmd::MergerVote> auto& v) {
    return std::tie(v.proposal, v.person, v.yes);
}
auto wire_fields(RecordOf<fcmd::ElectionStart> auto& v) {
    return std::tie(v.company, v.challenger);
}
auto wire_fields(RecordOf<fcmd::ElectionVote> auto& v) {
    return std::tie(v.election, v.person, v.yes);
}
auto wire_fields(RecordOf<fcmd::ChairmanTakeover> auto& v) {
    return std::tie(v.person, v.company);
}

auto wire_fields(RecordOf<wcmd::TogglePause> auto&) {
    // No fields: the tag byte alone is the whole command.
    return std::tie();
}
auto wire_fields(RecordOf<wcmd::SeedRng> auto& v) {
    return std::tie(v.value);
}
auto wire_fields(RecordOf<wcmd::SeedCrtRng> auto& v) {
    return std::tie(v.value);
}
auto wire_fields(RecordOf<wcmd::StartCompany> auto& v) {
    // The members of the nested company record are listed one by one, so they travel flat, just
    // like a command's own fields.
    auto& fc = v.company;
    return std::tie(fc.person, fc.name, fc.color, fc.capital, fc.player_investment);
}
auto wire_fields(RecordOf<wcmd::AnswerChoice> auto& v) {
    return std::tie(v.message_id, v.button);
}
auto wire_fields(RecordOf<wcmd::NetPlayerLeft> auto& v) {
    return std::tie(v.net_id);
}
auto wire_fields(RecordOf<wcmd::NetPlayerJoined> auto& v) {
    return std::tie(v.net_id, v.identity, v.person, v.name);
}
auto wire_fields(RecordOf<wcmd::SetCompanyInfo> auto& v) {
    return std::tie(v.company, v.name, v.logo);
}
auto wire_fields(RecordOf<wcmd::SetThrottle> auto& v) {
    return std::tie(v.train, v.throttle);
}

template <typename T>
concept TableFields = requires(T& v) {
    // Satisfied by a command that has a wire_fields overload. The others, such as SetSpeed and
    // Build, fail it and are served by the plain put_fields overloads below.
    wire_fields(v);
};

// Writing a command's fields.
template <TableFields T>
void put_fields(NetWriter& out, const T& v) {
    // Unpacks the tuple into a single put_all call, with the fields in the order wire_fields lists
    // them.
    std::apply([&](const auto&... field) { out.put_all(field...); }, wire_fields(v));
}

void put_fields(NetWriter& out, const wcmd::SetSpeed& v) {
    // Only the number is written. Whether it is absolute or relative is already told by the tag
    // that encode_command chose.
    std::visit([&](const auto& change) { out.put(change.value); }, v.value);
}
void put_fields(NetWriter& out, const wcmd::SetRuleset& v) {
    // Written without a check, whereas decode_command refuses bits outside KNOWN_FIX_MASK. A
    // ruleset with such bits would encode here and be turned away by the reader.
    out.put(v.ruleset.bits);
}
void put_fields(NetWriter& out, const wcmd::Build& v) {
    // The code is found by position: an alternative at position 1 is written as 22. The
    // static_assert on the sizes keeps the index inside the array.
    out.put(CONSTRUCTION_CODES[v.command.value.index()]);
    std::visit([&](const auto& command) { put_fields(out, command); }, v.command.value);
}
void put_fields(NetWriter& out, const wcmd::Finance& v) {
    out.put(FINANCE_CODES[v.command.value.index()]);
    std::visit([&](const auto& command) { put_fields(out, command); }, v.command.value);
}

// Reading one command's fields, stopping at the first that is missing.
template <TableFields T>
std::expected<T, NetError> get_table_fields(NetCursor& in) {
    // The tuple refers into v, so get_all fills the command in place. After a failure v may be
    // half filled, but only the error leaves this function.
    T v{};
    auto status = std::apply([&](auto&... field) { return in.get_all(field...); }, wire_fields(v));
    if (!status) return std::unexpected(std::move(status.error()));
    return v;
}

// One alternative of a variant, chosen by its position at run time.
template <typename V, std::size_t I>
std::expected<V, NetError> get_alternative(NetCursor& in) {
    auto v = get_table_fields<std::variant_alternative_t<I, V>>(in);
    if (!v) return std::unexpected(std::move(v.error()));
    // Built by index rather than by type, so the result has the very position that was asked for.
    return V{std::in_place_index<I>, std::move(*v)};
}

template <typename V, std::size_t... I>
std::expected<V, NetError> get_by_position(NetCursor& in, std::size_t position,
                                           std::index_sequence<I...>) {
    using Reader = std::expected<V, NetError> (*)(NetCursor&);
    // A table with one reader per alternative turns a run-time position into a compile-time index.
    // There is no range check here: the position must be below the number of alternatives, which
    // get_coded ensures by searching an array of exactly that size.
    static constexpr std::array<Reader, sizeof...(I)> readers = {&get_alternative<V, I>...};
    return readers[position](in);
}

// The nested command after its code byte; `unknown` when the code names
// none of `codes`.
template <typename V, std::size_t N>
std::expected<V, NetError> get_coded(NetCursor& in, const std::array<std::uint8_t, N>& codes,
                                     std::string_view unknown) {
    auto code = in.u8();
    if (!code) return std::unexpected(std::move(code.error()));
    // The reverse of the lookup in put_fields: construction code 24 sits at index 3, so the
    // alternative at position 3 is read. Code 14 is in the financial array only, so after the
    // construction tag it is unknown.
    for (std::size_t i = 0; i < N; ++i) {
        if (codes[i] == *code) return get_by_position<V>(in, i, std::make_index_sequence<N>{});
    }
    return std::unexpected(NetError::malformed(unknown));
}

template <typename T>
std::expected<sim::WorldCommand, NetError> world_command(std::expected<T, NetError> v) {
    // Wraps a command that was read, or passes its error through unchanged.
    if (!v) return std::unexpected(std::move(v.error()));
    return sim::WorldCommand{std::move(*v)};
}

template <typename T>
std::expected<sim::WorldCommand, NetError> get_world_table(NetCursor& in) {
    return world_command(get_table_fields<T>(in));
}

}  // namespace

void encode_command(const sim::WorldCommand& command, NetWriter& out) {
    // Position 1 gives tag 3, position 2 gives tag 4, and so on. SetSpeed is the exception,
    // corrected just below, because its two forms have a tag each.
    std::uint8_t tag = static_cast<std::uint8_t>(command.value.index() + 2);
    if (const auto* speed = std::get_if<wcmd::SetSpeed>(&command.value)) {
        tag = std::holds_alternative<wcmd::Absolute>(speed->value) ? TAG_SPEED_ABSOLUTE
                                                                   : TAG_SPEED_DELTA;
    }
    out.put(tag);
    std::visit([&](const auto& v) { put_fields(out, v); }, command.value);
}

std::expected<sim::WorldCommand, NetError> decode_command(NetCursor& in) {
    auto tag = in.u8();
    if (!tag) return std::unexpected(std::move(tag.error()));
    switch (*tag) {
        case TAG_SPEED_ABSOLUTE: {
            auto v = in.u8();
            if (!v) return std::unexpected(std::move(v.error()));
            return sim::WorldCommand{wcmd::SetSpeed{wcmd::Absolute{*v}}};
        }
        case TAG_SPEED_DELTA: {
            // The byte is read unsigned and then taken as two's complement: 255 becomes -1 and 5
            // stays 5.
            auto v = in.u8();
            if (!v) return std::unexpected(std::move(v.error()));
            return sim::WorldCommand{wcmd::SetSpeed{wcmd::Delta{static_cast<std::int8_t>(*v)}}};
        }
        case 3:
            return get_world_table<wcmd::TogglePause>(in);
        case 4:
            return get_world_table<wcmd::SeedRng>(in);
        case 5:
            return get_world_table<wcmd::SeedCrtRng>(in);
        case 6: {
            // The tag says only that this is a construction command; the next byte picks which
            // one, and its fields follow directly.
            auto v = get_coded<BuildVariant>(in, CONSTRUCTION_CODES, UNKNOWN_CONSTRUCTION_COMMAND);
            if (!v) return std::unexpected(std::move(v.error()));
            return sim::WorldCommand{wcmd::Build{sim::BuildCommand{std::move(*v)}}};
        }
        case 7:
            return get_world_table<wcmd::StartCompany>(in);
        case 8: {
            auto v = get_coded<FinanceVariant>(in, FINANCE_CODES, UNKNOWN_FINANCIAL_COMMAND);
            if (!v) return std::unexpected(std::move(v.error()));
            return sim::WorldCommand{wcmd::Finance{sim::FinanceCommand{std::move(*v)}}};
        }
        case 9:
            return get_world_table<wcmd::AnswerChoice>(in);
        case 10: {
            // A bit outside the mask makes the whole command malformed instead of being dropped.
            // Were the mask 7, a value of 5 would pass and 8 would be refused.
            auto bits = in.u64();
            if (!bits) return std::unexpected(std::move(bits.error()));
            // Only the fixes this version knows may travel.
            if ((*bits & ~sim::KNOWN_FIX_MASK) != 0)
                return std::unexpected(NetError::malformed(UNKNOWN_RULESET_BITS));
            return sim::WorldCommand{wcmd::SetRuleset{sim::Ruleset{*bits}}};
        }
        case 11:
            return get_world_table<wcmd::NetPlayerLeft>(in);
        case 12:
            return get_world_table<wcmd::NetPlayerJoined>(in);
        case 13:
            return get_world_table<wcmd::SetCompanyInfo>(in);
        // This label follows the constant. If a new alternative is appended and TAG_LAST rises to
        // 15, SetThrottle needs the plain number 14 here and the new command takes this case.
        case TAG_LAST:
            return get_world_table<wcmd::SetThrottle>(in);
        // Tag 0 and those from 15 up end here, with nothing read beyond the tag itself.
        default:
            break;
    }
    return std::unexpected(NetError::malformed(UNKNOWN_COMMAND_TAG));
}

}  // namespace kelbo::net
