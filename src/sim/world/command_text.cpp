/*
 * Turns commands into text by appending to one string, from the outside in. A visit on the variant
 * picks the write overload of the concrete command, which lays out its parts with Fields (named
 * fields) or wrap (a single payload), and both end in put for the plain values. Nested commands
 * recurse, giving for example "Build(DeleteTrain { train: 7 })". command_hash_continue feeds this
 * text into the running hash, so a change to a label, a field's place or a space alters the hash.
 */
#include "sim/world/command_text.hpp"

#include <fmt/format.h>

#include <array>
#include <concepts>
#include <string_view>
#include <type_traits>

#include "sim/core/fnv.hpp"

namespace kelbo::sim {
namespace {

// Writes one value: integers in decimal, bools as true/false, byte arrays as
// a bracketed list of every element.
void put(std::string& out, bool v) {
    // Bools need this overload because the integral template below excludes them.
    out += v ? "true" : "false";
}

// Widened by signedness, so that a u64 beyond the i64 range (ruleset bits)
// still prints as its unsigned value.
template <std::integral I>
requires(!std::same_as<I, bool>) void put(std::string& out, I v) {
    // The sign of the type decides the output: an int8 of -1 prints "-1", a uint8 of 255 prints
    // "255".
    if constexpr (std::is_signed_v<I>)
        fmt::format_to(std::back_inserter(out), "{}", static_cast<std::int64_t>(v));
    else
        fmt::format_to(std::back_inserter(out), "{}", static_cast<std::uint64_t>(v));
}

template <std::size_t N>
void put(std::string& out, const std::array<std::uint8_t, N>& bytes) {
    out += '[';
    // Zero bytes are printed too, so a name field yields 31 numbers however short the name is:
    // "Ab" starts "[65, 98, 0, 0".
    for (std::size_t i = 0; i < N; ++i) {
        if (i) out += ", ";
        put(out, bytes[i]);
    }
    out += ']';
}

// "Name { a: 1, b: 2 }", built field by field.
class Fields {
  public:
    // Holds a reference to the caller's string, so nothing else may append to it until the
    // destructor has closed the brace.
    Fields(std::string& out, std::string_view name) : out_(out) {
        out_ += name;
        out_ += " { ";
    }
    // The closing brace is written on destruction. The write functions use an unnamed temporary,
    // which ends at the semicolon after the last field; a named local would close only at the end
    // of its scope.
    ~Fields() { out_ += " }"; }
    // A copy would write a second closing brace.
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;

    template <typename T>
    Fields& f(std::string_view name, const T& value) {
        // The separator goes before each field except the first, so none trails at the end.
        if (!first_) out_ += ", ";
        first_ = false;
        out_ += name;
        out_ += ": ";
        // The put overloads must be declared above this class: the values are built-in types or
        // std arrays, so argument-dependent lookup would not find later ones.
        put(out_, value);
        return *this;
    }

  private:
    std::string& out_;
    bool first_ = true;
};

// "Name(payload)".
template <typename F>
void wrap(std::string& out, std::string_view name, F&& payload) {
    out += name;
    out += '(';
    // Runs between the parentheses and must append to the same string, which is how the nesting
    // comes out right.
    payload();
    out += ')';
}

void write(std::string& o, const FoundCompany& c) {
    Fields(o, "FoundCompany")
        .f("person", c.person)
        .f("name", c.name)
        .f("color", c.color)
        .f("capital", c.capital)
        .f("player_investment", c.player_investment);
}

void write(std::string& o, const Ruleset& r) {
    // Only the bits enter the text, and with it the hash.
    Fields(o, "Ruleset").f("bits", r.bits);
}

namespace b = build_cmd;
void write(std::string& o, const b::Bulldoze& c) {
    // Labels are literals, independent of the member names, so renaming a member leaves the text
    // alone while reordering the calls does not. {1, 5, 6, 2} gives "Bulldoze { company: 1, x: 5,
    // y: 6, radius: 2 }".
    Fields(o, "Bulldoze").f("company", c.company).f("x", c.x).f("y", c.y).f("radius", c.radius);
}
void write(std::string& o, const b::LayTrack& c) {
    Fields(o, "LayTrack")
        .f("company", c.company)
        .f("x1", c.x1)
        .f("y1", c.y1)
        .f("x2", c.x2)
        .f("y2", c.y2)
        .f("d1", c.d1)
        .f("d2", c.d2)
        .f("single", c.single)
        .f("electric", c.electric)
        .f("bridge", c.bridge);
}
void write(std::string& o, const b::Build& c) {
    // Braces mark the construction command; the world command of the same name uses parentheses,
    // giving "Build(Build { company: ...".
    Fields(o, "Build")
        .f("company", c.company)
        .f("x", c.x)
        .f("y", c.y)
        .f("shape", c.shape)
        .f("hint", c.hint);
}
void write(std::string& o, const b::Improve& c) {
    Fields(o, "Improve").f("station", c.station).f("mask", c.mask);
}
void write(std::string& o, const b::BuyTrain& c) {
    Fields(o, "BuyTrain")
        .f("company", c.company)
        .f("station", c.station)
        .f("engine", c.engine)
        .f("copy_from", c.copy_from);
}
void write(std::string& o, const b::InsertStop& c) {
    // x and y are written for station stops as well, so the sender's values there affect the hash.
    Fields(o, "InsertStop")
        .f("train", c.train)
        .f("k", c.k)
        .f("station", c.station)
        .f("waypoint", c.waypoint)
        .f("x", c.x)
        .f("y", c.y);
}
void write(std::string& o, const b::DeleteStop& c) {
    Fields(o, "DeleteStop").f("train", c.train).f("k", c.k);
}
void write(std::string& o, const b::DeleteTrain& c) {
    Fields(o, "DeleteTrain").f("train", c.train);
}
void write(std::string& o, const b::ReplaceEngine& c) {
    Fields(o, "ReplaceEngine").f("train", c.train).f("engine", c.engine);
}
void write(std::string& o, const b::TrainGotoStop& c) {
    Fields(o, "TrainGotoStop").f("train", c.train).f("stop", c.stop);
}
void write(std::string& o, const b::StopWait& c) {
    Fields(o, "StopWait").f("train", c.train).f("stop", c.stop).f("mode", c.mode);
}
void write(std::string& o, const b::StopCargo& c) {
    Fields(o, "StopCargo").f("train", c.train).f("stop", c.stop).f("cargo", c.cargo);
}
void write(std::string& o, const b::ConsistCars& c) {
    Fields(o, "ConsistCars").f("train", c.train).f("stop", c.stop).f("cars", c.cars);
}
void write(std::string& o, const b::TrainClass& c) {
    // The label is "class", without the underscore that the C++ keyword forces on the member.
    Fields(o, "TrainClass").f("train", c.train).f("class", c.class_);
}
void write(std::string& o, const b::TrainMark& c) {
    Fields(o, "TrainMark").f("train", c.train);
}
void write(std::string& o, const b::StopSell& c) {
    Fields(o, "StopSell").f("train", c.train).f("stop", c.stop).f("mode", c.mode);
}
void write(std::string& o, const b::TerritoryRights& c) {
    Fields(o, "TerritoryRights")
        .f("company", c.company)
        .f("territory", c.territory)
        .f("mask", c.mask)
        .f("price", c.price);
}
void write(std::string& o, const b::TradeIndustry& c) {
    Fields(o, "TradeIndustry").f("company", c.company).f("building", c.building).f("buy", c.buy);
}
void write(std::string& o, const b::SetCompanyInfo& c) {
    // Reads the same as the text of cmd::SetCompanyInfo for equal values; only the surrounding
    // "Build(...)" tells them apart in the hash.
    Fields(o, "SetCompanyInfo").f("company", c.company).f("name", c.name).f("logo", c.logo);
}
void write(std::string& o, const b::TrainThrottle& c) {
    Fields(o, "TrainThrottle").f("train", c.train).f("value", c.value);
}
void write(std::string& o, const b::TrainName& c) {
    // Writes the whole field, including bytes past the terminator and past what the train record
    // keeps.
    Fields(o, "TrainName").f("train", c.train).f("name", c.name);
}

namespace fc = finance_cmd;
void write(std::string& o, const fc::StockTrade& c) {
    Fields(o, "StockTrade")
        .f("person", c.person)
        .f("company", c.company)
        .f("buy", c.buy)
        .f("flag", c.flag);
}
void write(std::string& o, const fc::ResignChairman& c) {
    Fields(o, "ResignChairman").f("person", c.person).f("company", c.company);
}
void write(std::string& o, const fc::SetManager& c) {
    Fields(o, "SetManager").f("company", c.company).f("manager", c.manager);
}
void write(std::string& o, const fc::StockIssue& c) {
    Fields(o, "StockIssue").f("company", c.company).f("n", c.n);
}
void write(std::string& o, const fc::SetDividend& c) {
    // Printed as the integer bit pattern, 1069547520 for 1.5, which avoids the rounding choices of
    // printing a float.
    Fields(o, "SetDividend").f("company", c.company).f("dividend_bits", c.dividend_bits);
}
void write(std::string& o, const fc::Bankruptcy& c) {
    Fields(o, "Bankruptcy").f("company", c.company);
}
void write(std::string& o, const fc::BondIssue& c) {
    Fields(o, "BondIssue").f("company", c.company).f("principal", c.principal).f("term", c.term);
}
void write(std::string& o, const fc::BondRepay& c) {
    Fields(o, "BondRepay").f("company", c.company).f("bond", c.bond);
}
void write(std::string& o, const fc::MergerPropose& c) {
    Fields(o, "MergerPropose").f("buyer", c.buyer).f("target", c.target).f("offer", c.offer);
}
void write(std::string& o, const fc::MergerVote& c) {
    Fields(o, "MergerVote").f("proposal", c.proposal).f("person", c.person).f("yes", c.yes);
}
void write(std::string& o, const fc::ElectionStart& c) {
    Fields(o, "ElectionStart").f("company", c.company).f("challenger", c.challenger);
}
void write(std::string& o, const fc::ElectionVote& c) {
    Fields(o, "ElectionVote").f("election", c.election).f("person", c.person).f("yes", c.yes);
}
void write(std::string& o, const fc::ChairmanTakeover& c) {
    Fields(o, "ChairmanTakeover").f("person", c.person).f("company", c.company);
}

void write(std::string& o, const BuildCommand& c) {
    // Adds no text of its own. The overloads for the alternatives have to stand above this line,
    // since lookup does not reach ones declared later, and an alternative without an overload
    // fails to compile.
    std::visit([&](const auto& v) { write(o, v); }, c.value);
}
void write(std::string& o, const FinanceCommand& c) {
    std::visit([&](const auto& v) { write(o, v); }, c.value);
}

void write(std::string& o, const cmd::SetSpeed& c) {
    wrap(o, "SetSpeed", [&] {
        // With just two alternatives, whatever is not Absolute must be Delta, so the std::get
        // below cannot throw. Results look like "SetSpeed(Absolute(3))" and "SetSpeed(Delta(-1))".
        if (auto* a = std::get_if<cmd::Absolute>(&c.value))
            wrap(o, "Absolute", [&] { put(o, a->value); });
        else
            wrap(o, "Delta", [&] { put(o, std::get<cmd::Delta>(c.value).value); });
    });
}
void write(std::string& o, const cmd::TogglePause&) {
    // A bare name; going through Fields would add an empty pair of braces.
    o += "TogglePause";
}
void write(std::string& o, const cmd::SeedRng& c) {
    // The value stands alone in parentheses without a label, as in "SeedRng(5)".
    wrap(o, "SeedRng", [&] { put(o, c.value); });
}
void write(std::string& o, const cmd::SeedCrtRng& c) {
    wrap(o, "SeedCrtRng", [&] { put(o, c.value); });
}
void write(std::string& o, const cmd::Build& c) {
    wrap(o, "Build", [&] { write(o, c.command); });
}
void write(std::string& o, const cmd::StartCompany& c) {
    wrap(o, "StartCompany", [&] { write(o, c.company); });
}
void write(std::string& o, const cmd::Finance& c) {
    wrap(o, "Finance", [&] { write(o, c.command); });
}
void write(std::string& o, const cmd::AnswerChoice& c) {
    Fields(o, "AnswerChoice").f("message_id", c.message_id).f("button", c.button);
}
void write(std::string& o, const cmd::SetRuleset& c) {
    wrap(o, "SetRuleset", [&] { write(o, c.ruleset); });
}
void write(std::string& o, const cmd::NetPlayerLeft& c) {
    Fields(o, "NetPlayerLeft").f("net_id", c.net_id);
}
void write(std::string& o, const cmd::NetPlayerJoined& c) {
    Fields(o, "NetPlayerJoined")
        .f("net_id", c.net_id)
        .f("identity", c.identity)
        .f("person", c.person)
        .f("name", c.name);
}
void write(std::string& o, const cmd::SetCompanyInfo& c) {
    Fields(o, "SetCompanyInfo").f("company", c.company).f("name", c.name).f("logo", c.logo);
}
void write(std::string& o, const cmd::SetThrottle& c) {
    Fields(o, "SetThrottle").f("train", c.train).f("throttle", c.throttle);
}

// Stands after the write overloads so that it can see them.
template <typename T>
std::string text_of(const T& value) {
    std::string out;
    write(out, value);
    return out;
}

}  // namespace

std::string command_text(const WorldCommand& command) {
    std::string out;
    // Visits directly, so no "WorldCommand" appears around the text.
    std::visit([&](const auto& v) { write(out, v); }, command.value);
    return out;
}
std::string command_text(const BuildCommand& command) {
    // The same text that stands between the parentheses of "Build(...)" in a world command.
    return text_of(command);
}
std::string command_text(const FinanceCommand& command) {
    return text_of(command);
}
std::string ruleset_text(const Ruleset& ruleset) {
    return text_of(ruleset);
}

std::string map_error_text(const formats::MapError& error) {
    using Kind = formats::MapError::Kind;
    switch (error.kind) {
        case Kind::Truncated:
            // Doubled braces are fmt's escape for a single one. The what text goes between the
            // quotes unchanged, with no escaping.
            return fmt::format("Truncated {{ len: {}, what: \"{}\" }}", error.len, error.what);
        case Kind::BadMagic:
            return fmt::format("BadMagic({})", error.version);
        case Kind::BadSize:
            return fmt::format("BadSize {{ width: {}, height: {} }}", error.width, error.height);
        case Kind::Trailing:
            return fmt::format("Trailing {{ len: {}, extra: {} }}", error.len, error.extra);
        case Kind::BadPool:
            return fmt::format("BadPool {{ index: {}, what: \"{}\" }}", error.index, error.what);
    }
    // Reached only by a kind outside the cases above, and gives an empty string.
    return {};
}

std::uint64_t command_hash_continue(std::uint64_t hash, std::int32_t clock,
                                    const WorldCommand& command) {
    // The clock goes first, and a negative one is hashed by its two's complement bits, -1 as
    // 0xFFFFFFFF. Feeding each result into the next call makes the hash depend on the order of the
    // commands as well as their content.
    hash = fnv1a64_u32(hash, static_cast<std::uint32_t>(clock));
    // The view points into a temporary string that lives until the end of this statement; storing
    // the view in a variable first would leave it dangling.
    return fnv1a64(hash, std::string_view(command_text(command)));
}

}  // namespace kelbo::sim
