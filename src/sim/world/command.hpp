/*
 * Defines each player or session action as a small value struct and gathers the structs into three
 * variants. A WorldCommand may hold a BuildCommand or a FinanceCommand, which in turn holds the
 * concrete action, so one value carries the whole request. The tag of each variant is the position
 * of its alternative, which makes the order of the lists part of their meaning. Construction
 * commands offer precheck before apply, and financial ones validate before apply; the checks leave
 * the state as it was.
 */
#pragma once
// The command vocabulary of the World: the 13 world commands with the
// construction and financial commands they carry. Commands are plain
// values; their text form (command_text.hpp) is what peers hash.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "sim/saves/ruleset.hpp"

namespace kelbo::sim {

// Forward declarations are enough here, because these types appear only as references or as a
// declared return type. Code that calls FinanceCommand::apply needs the full FinanceOutcome.
struct Sim;
struct World;
struct FinanceOutcome;
struct OpContext;

using Name31 = std::array<std::uint8_t, 31>;

// A company founding request (StartCompany).
struct FoundCompany {
    std::int32_t person = 0;
    // Starts as 31 zero bytes, an empty name. With at most 30 bytes of text from create, the last
    // byte stays 0.
    Name31 name{};
    std::int32_t color = 0;
    std::int32_t capital = 0;
    std::int32_t player_investment = 0;
    // The request of the founding dialog: the typed name as Latin-1 (a
    // replacement character for what Latin-1 cannot hold), at most 30 bytes,
    // the rest of the field 0.
    static FoundCompany create(std::int32_t person, std::string_view name, std::int32_t color,
                               std::int32_t capital, std::int32_t player_investment);
    // Compares all 31 name bytes, including those after the terminator. Two requests with the same
    // visible name are equal only if their tails match too, which the zero fill in create ensures.
    friend bool operator==(const FoundCompany&, const FoundCompany&) = default;
};

// The construction commands, applied by the construction dispatcher.
namespace build_cmd {
struct Bulldoze {
    // The fields of this struct and its siblings have no default values, so a plain local
    // declaration leaves them indeterminate; use braces. Positional braces follow the declaration
    // order: {1, 5, 6, 2} is company 1 at 5, 6 with radius 2.
    std::int32_t company, x, y, radius;
    friend bool operator==(const Bulldoze&, const Bulldoze&) = default;
};
struct LayTrack {
    std::int32_t company, x1, y1, x2, y2, d1, d2;
    // The two flags sit between the integers, so a positional initializer must give them before
    // bridge.
    bool single, electric;
    std::int32_t bridge;
    friend bool operator==(const LayTrack&, const LayTrack&) = default;
};
struct Build {
    std::int32_t company, x, y, shape, hint;
    friend bool operator==(const Build&, const Build&) = default;
};
struct Improve {
    std::int32_t station;
    std::uint32_t mask;
    friend bool operator==(const Improve&, const Improve&) = default;
};
struct BuyTrain {
    std::int32_t company, station, engine, copy_from;
    friend bool operator==(const BuyTrain&, const BuyTrain&) = default;
};
struct InsertStop {
    std::int32_t train, k, station;
    // x and y take part in equality and in the text even when this is false, so two otherwise
    // equal station stops with different coordinates are different commands.
    bool waypoint;
    std::int32_t x, y;
    friend bool operator==(const InsertStop&, const InsertStop&) = default;
};
struct DeleteStop {
    std::int32_t train, k;
    friend bool operator==(const DeleteStop&, const DeleteStop&) = default;
};
struct DeleteTrain {
    std::int32_t train;
    friend bool operator==(const DeleteTrain&, const DeleteTrain&) = default;
};
struct ReplaceEngine {
    std::int32_t train, engine;
    friend bool operator==(const ReplaceEngine&, const ReplaceEngine&) = default;
};
struct TrainGotoStop {
    std::int32_t train, stop;
    friend bool operator==(const TrainGotoStop&, const TrainGotoStop&) = default;
};
struct StopWait {
    std::int32_t train, stop;
    // Signed, unlike the mode of StopSell: the byte 0xFF is -1 here and 255 there, and the text
    // form shows the difference.
    std::int8_t mode;
    friend bool operator==(const StopWait&, const StopWait&) = default;
};
struct StopCargo {
    std::int32_t train, stop;
    // The length is visible in the text form, which lists all six bytes, so resizing the array
    // changes the hash of every such command.
    std::array<std::uint8_t, 6> cargo;
    friend bool operator==(const StopCargo&, const StopCargo&) = default;
};
struct ConsistCars {
    std::int32_t train, stop;
    std::array<std::uint8_t, 8> cars;
    friend bool operator==(const ConsistCars&, const ConsistCars&) = default;
};
struct TrainClass {
    std::int32_t train;
    std::int8_t class_;  // `class`
    friend bool operator==(const TrainClass&, const TrainClass&) = default;
};
struct TrainMark {
    // Only the train is named; the command carries no value to say whether a mark is to be set or
    // cleared.
    std::int32_t train;
    friend bool operator==(const TrainMark&, const TrainMark&) = default;
};
struct StopSell {
    std::int32_t train, stop;
    std::uint8_t mode;
    friend bool operator==(const StopSell&, const StopSell&) = default;
};
struct TerritoryRights {
    std::int32_t company, territory;
    std::uint8_t mask;
    std::int32_t price;
    friend bool operator==(const TerritoryRights&, const TerritoryRights&) = default;
};
struct TradeIndustry {
    std::int32_t company, building;
    // One struct serves both directions of the trade, told apart by this flag alone.
    bool buy;
    friend bool operator==(const TradeIndustry&, const TradeIndustry&) = default;
};
struct SetCompanyInfo {
    // A full 32-bit company number, where cmd::SetCompanyInfo has 8 bits. The two are separate
    // types, and this one travels inside cmd::Build.
    std::int32_t company;
    Name31 name;
    std::uint8_t logo;
    friend bool operator==(const SetCompanyInfo&, const SetCompanyInfo&) = default;
};
struct TrainThrottle {
    std::int32_t train;
    std::uint8_t value;
    friend bool operator==(const TrainThrottle&, const TrainThrottle&) = default;
};
// The player's name for a train, Latin-1 ended by a 0 byte; the train record
// keeps at most TRAIN_NAME_MAX_BYTES of it.
struct TrainName {
    std::int32_t train;
    // May carry up to 30 bytes before its terminator, two more than the record keeps. Equality
    // still looks at all of them, so names differing only in byte 29 make different commands.
    Name31 name;
    friend bool operator==(const TrainName&, const TrainName&) = default;
};
}  // namespace build_cmd

// The longest train name the record holds before its speed-record flag.
inline constexpr std::size_t TRAIN_NAME_MAX_BYTES = 28;

// Alternatives in tag order 0..20.
struct BuildCommand {
    // A kind inserted in the middle shifts the tags after it and would also upset undoable, which
    // relies on Bulldoze, LayTrack, Build and Improve being 0 to 3. New kinds belong at the end. A
    // default-constructed command is a Bulldoze with all fields zero.
    std::variant<build_cmd::Bulldoze, build_cmd::LayTrack, build_cmd::Build, build_cmd::Improve,
                 build_cmd::BuyTrain, build_cmd::InsertStop, build_cmd::DeleteStop,
                 build_cmd::DeleteTrain, build_cmd::ReplaceEngine, build_cmd::TrainGotoStop,
                 build_cmd::StopWait, build_cmd::StopCargo, build_cmd::ConsistCars,
                 build_cmd::TrainClass, build_cmd::TrainMark, build_cmd::StopSell,
                 build_cmd::TerritoryRights, build_cmd::TradeIndustry, build_cmd::SetCompanyInfo,
                 build_cmd::TrainThrottle, build_cmd::TrainName>
        value;
    // With 21 alternatives the index fits the byte easily.
    std::uint8_t tag() const { return static_cast<std::uint8_t>(value.index()); }
    // The kinds whose acceptance keeps an undo copy.
    bool undoable() const { return tag() <= 3; }
    // Whether the acting company may afford and do it: 0xFF goes on, else
    // the refusal code. Reads only.
    std::uint8_t precheck(OpContext& ctx) const;
    // Runs the kind's operation; the result word (failed bit 0, code bits
    // 8..15, value bits 32..63).
    std::uint64_t apply(OpContext& ctx) const;
    friend bool operator==(const BuildCommand&, const BuildCommand&) = default;
};

// The financial commands, validated and applied by the finance code.
namespace finance_cmd {
struct StockTrade {
    std::int32_t person, company;
    bool buy, flag;
    friend bool operator==(const StockTrade&, const StockTrade&) = default;
};
struct ResignChairman {
    std::int32_t person, company;
    friend bool operator==(const ResignChairman&, const ResignChairman&) = default;
};
struct SetManager {
    std::int32_t company, manager;
    friend bool operator==(const SetManager&, const SetManager&) = default;
};
struct StockIssue {
    std::int32_t company, n;
    friend bool operator==(const StockIssue&, const StockIssue&) = default;
};
struct SetDividend {
    std::int32_t company;
    // Kept as an integer so that equality and the text are exact: 1.5 is 1069547520, and 0.0 and
    // -0.0 count as different.
    std::uint32_t dividend_bits;  // the bit pattern of the f32 dividend
    friend bool operator==(const SetDividend&, const SetDividend&) = default;
};
struct Bankruptcy {
    std::int32_t company;
    friend bool operator==(const Bankruptcy&, const Bankruptcy&) = default;
};
struct BondIssue {
    std::int32_t company, principal, term;
    friend bool operator==(const BondIssue&, const BondIssue&) = default;
};
struct BondRepay {
    std::int32_t company, bond;
    friend bool operator==(const BondRepay&, const BondRepay&) = default;
};
struct MergerPropose {
    std::int32_t buyer, target, offer;
    friend bool operator==(const MergerPropose&, const MergerPropose&) = default;
};
struct MergerVote {
    // Names the proposal itself, not the companies in it, so a vote cannot be read without looking
    // the proposal up.
    std::uint32_t proposal;
    std::int32_t person;
    bool yes;
    friend bool operator==(const MergerVote&, const MergerVote&) = default;
};
struct ElectionStart {
    std::int32_t company, challenger;
    friend bool operator==(const ElectionStart&, const ElectionStart&) = default;
};
struct ElectionVote {
    std::uint32_t election;
    std::int32_t person;
    bool yes;
    friend bool operator==(const ElectionVote&, const ElectionVote&) = default;
};
struct ChairmanTakeover {
    std::int32_t person, company;
    friend bool operator==(const ChairmanTakeover&, const ChairmanTakeover&) = default;
};
}  // namespace finance_cmd

// Alternatives in tag order 0..12.
struct FinanceCommand {
    // Position decides the tag here as well, so StockTrade must stay 0 and ChairmanTakeover 12.
    // The default value is an all-zero StockTrade.
    std::variant<finance_cmd::StockTrade, finance_cmd::ResignChairman, finance_cmd::SetManager,
                 finance_cmd::StockIssue, finance_cmd::SetDividend, finance_cmd::Bankruptcy,
                 finance_cmd::BondIssue, finance_cmd::BondRepay, finance_cmd::MergerPropose,
                 finance_cmd::MergerVote, finance_cmd::ElectionStart, finance_cmd::ElectionVote,
                 finance_cmd::ChairmanTakeover>
        value;
    // Tags are only meaningful within their own variant: 4 is SetDividend here, BuyTrain in
    // BuildCommand and Build in WorldCommand.
    std::uint8_t tag() const { return static_cast<std::uint8_t>(value.index()); }

    // The refusal code (0..20), or -1 when the command is allowed; changes
    // nothing.
    std::int32_t validate(const Sim& sim, std::int32_t clock) const;
    // Carries out a validated command.
    FinanceOutcome apply(Sim& sim, World& world) const;
    friend bool operator==(const FinanceCommand&, const FinanceCommand&) = default;
};

// The world commands.
namespace cmd {
struct Absolute {
    // Covers 0 to 255, while Delta covers -128 to 127. Separate types keep "speed 1" and "one
    // faster" apart although both hold a 1.
    std::uint8_t value;
    friend bool operator==(const Absolute&, const Absolute&) = default;
};
struct Delta {
    std::int8_t value;
    friend bool operator==(const Delta&, const Delta&) = default;
};
struct SetSpeed {
    std::variant<Absolute, Delta> value;
    friend bool operator==(const SetSpeed&, const SetSpeed&) = default;
};
// Has no fields, so two of them always compare equal, and the command does not say which state it
// leads to.
struct TogglePause {
    friend bool operator==(const TogglePause&, const TogglePause&) = default;
};
struct SeedRng {
    std::uint32_t value;
    friend bool operator==(const SeedRng&, const SeedRng&) = default;
};
struct SeedCrtRng {
    std::uint32_t value;
    friend bool operator==(const SeedCrtRng&, const SeedCrtRng&) = default;
};
struct Build {
    // Wraps a whole construction command; the inner variant may itself hold build_cmd::Build, a
    // different type with the same short name.
    BuildCommand command;
    friend bool operator==(const Build&, const Build&) = default;
};
struct StartCompany {
    FoundCompany company;
    friend bool operator==(const StartCompany&, const StartCompany&) = default;
};
struct Finance {
    FinanceCommand command;
    friend bool operator==(const Finance&, const Finance&) = default;
};
struct AnswerChoice {
    // Ties the answer to one message, so the button number has meaning only together with it.
    std::uint32_t message_id;
    std::uint8_t button;
    friend bool operator==(const AnswerChoice&, const AnswerChoice&) = default;
};
struct SetRuleset {
    Ruleset ruleset;
    friend bool operator==(const SetRuleset&, const SetRuleset&) = default;
};
struct NetPlayerLeft {
    std::uint32_t net_id;
    friend bool operator==(const NetPlayerLeft&, const NetPlayerLeft&) = default;
};
struct NetPlayerJoined {
    // The same key that NetPlayerLeft carries alone; the identity, person and name are given only
    // on joining.
    std::uint32_t net_id;
    std::uint32_t identity;
    std::int32_t person;
    Name31 name;
    friend bool operator==(const NetPlayerJoined&, const NetPlayerJoined&) = default;
};
struct SetCompanyInfo {
    std::uint8_t company;
    Name31 name;
    std::uint8_t logo;
    friend bool operator==(const SetCompanyInfo&, const SetCompanyInfo&) = default;
};
struct SetThrottle {
    // Narrower than the 32-bit train of build_cmd::TrainThrottle, so a larger number would be cut
    // to its low 16 bits if cast.
    std::uint16_t train;
    std::uint8_t throttle;
    friend bool operator==(const SetThrottle&, const SetThrottle&) = default;
};
}  // namespace cmd

// Alternatives in tag order 0..12.
struct WorldCommand {
    // The outermost list. Adding a kind here also needs a write overload in command_text.cpp, or
    // the visit there does not compile.
    std::variant<cmd::SetSpeed, cmd::TogglePause, cmd::SeedRng, cmd::SeedCrtRng, cmd::Build,
                 cmd::StartCompany, cmd::Finance, cmd::AnswerChoice, cmd::SetRuleset,
                 cmd::NetPlayerLeft, cmd::NetPlayerJoined, cmd::SetCompanyInfo, cmd::SetThrottle>
        value;
    std::uint8_t tag() const { return static_cast<std::uint8_t>(value.index()); }
    friend bool operator==(const WorldCommand&, const WorldCommand&) = default;
};

}  // namespace kelbo::sim
