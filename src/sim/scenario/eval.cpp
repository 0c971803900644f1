/*
 * Reduces a condition's tokens in place until one constant is left, which is the result. The two
 * input lists are joined into one vector, and the list reducer sweeps it once per precedence
 * class, handing each matching token to a reduction that writes a constant, erases the tokens used
 * up and says where to go on. A parenthesis runs the same sweeps on its inner part. Values are
 * read in a pass before AND and OR, so nothing is short-circuited and random draws happen whatever
 * the other side gives.
 */
#include "sim/scenario/eval.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "sim/scenario/tokens.hpp"

namespace kelbo::sim {

namespace {

constexpr std::int32_t TOKEN_RANDOM = 0;
// Ids 74 to 89 are operators and parentheses without a gap; reduce_class relies on this range to
// refuse them as the ranked function.
constexpr std::int32_t TOKEN_HIGHEST = 74;
constexpr std::int32_t TOKEN_LOWEST = 75;
constexpr std::int32_t TOKEN_GE = 76;
constexpr std::int32_t TOKEN_LE = 77;
constexpr std::int32_t TOKEN_GT = 78;
constexpr std::int32_t TOKEN_LT = 79;
constexpr std::int32_t TOKEN_EQ = 80;
constexpr std::int32_t TOKEN_NE = 81;
constexpr std::int32_t TOKEN_OPEN = 82;
constexpr std::int32_t TOKEN_CLOSE = 83;
constexpr std::int32_t TOKEN_AND = 84;
constexpr std::int32_t TOKEN_OR = 85;
constexpr std::int32_t TOKEN_PLUS = 86;
constexpr std::int32_t TOKEN_MINUS = 87;
constexpr std::int32_t TOKEN_TIMES = 88;
constexpr std::int32_t TOKEN_DIVIDE = 89;
// A class operator's own subject missing from the subject list.
constexpr std::int32_t OWN_VALUE_ABSENT = 999123999;

// One token with its entry from each input list. For a constant, value is the number itself.
struct Tok {
    std::int32_t id = 0;
    std::int32_t value = 0;
};
using Toks = std::vector<Tok>;
using Result = std::expected<std::int32_t, EvalCode>;

std::unexpected<EvalCode> fail(std::int32_t code) {
    return std::unexpected(EvalCode{code});
}

bool is_loads_token(std::int32_t id) {
    return id == 91 || id == 92 || (id >= 105 && id <= 109);
}

// A list being reduced: the tokens [begin, end) of the one vector every
// level shares. A parenthesised list is reduced where it stands, so no
// level copies its tokens.
struct Span {
    Toks& t;
    std::size_t begin = 0;
    std::size_t end = 0;

    std::size_t size() const { return end - begin; }
    // Checks the upper end only; a caller looking to the left must compare with begin itself, as
    // reduce_operator does.
    bool is_constant(std::size_t k) const { return k < end && t[k].id == TOKEN_CONSTANT; }
    // Shortens this span only: an enclosing span keeps its old end until reduce_open corrects it.
    void erase(std::size_t from, std::size_t to) {
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(from),
                t.begin() + static_cast<std::ptrdiff_t>(to));
        end -= to - from;
    }
};

// Wrapping 32-bit arithmetic.
std::int32_t wrap(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

// The value a function token reads for the given subjects.
std::int32_t read_value(EvalContext& c, std::int32_t id, std::int32_t parameter,
                        std::uint32_t company, std::int32_t player, std::int32_t territory) {
    if (id == TOKEN_CONSTANT) return parameter;
    if (id == TOKEN_RANDOM) return c.host.random_1_to_10000(c.rng_state, c.use_crt);
    const std::int32_t v =
        saturate_host_value(c.host.value(id, parameter, company, player, territory));
    if (is_loads_token(id)) c.last_loads = v;
    return v;
}

// Sums and products go through unsigned numbers because signed overflow is undefined: 2147483647 +
// 1 gives -2147483648.
std::int32_t apply_operator(const EvalContext& c, std::int32_t op, std::int32_t l, std::int32_t r) {
    const auto ul = static_cast<std::uint32_t>(l);
    const auto ur = static_cast<std::uint32_t>(r);
    switch (op) {
        case TOKEN_GE:
            return l >= r;
        case TOKEN_LE:
            return l <= r;
        case TOKEN_GT:
            return l > r;
        case TOKEN_LT:
            return l < r;
        case TOKEN_EQ:
            return l == r;
        case TOKEN_NE:
            return l != r;
        case TOKEN_AND:
            return l != 0 && r != 0;
        case TOKEN_OR:
            return l != 0 || r != 0;
        case TOKEN_PLUS:
            return wrap(ul + ur);
        case TOKEN_MINUS:
            return wrap(ul - ur);
        case TOKEN_TIMES:
            return wrap(ul * ur);
        case TOKEN_DIVIDE:
            // Without the fix bit a zero divisor leaves the left side as it is, so 7 / 0 gives 7;
            // with it the result is 1.
            if (r == 0) return (c.host.fix_bits() & FIX_SCENARIO_DIV_BY_ZERO) != 0 ? 1 : l;
            // The quotient 2147483648 does not fit 32 bits, and dividing would be undefined.
            if (l == std::numeric_limits<std::int32_t>::min() && r == -1) return l;
            return l / r;
        default:
            return 0;
    }
}

Result eval_list(EvalContext& c, Span& s, int depth);

// The reductions; each returns the position the scan continues at.
std::expected<std::size_t, EvalCode> reduce_value(EvalContext& c, Span& s, std::size_t k,
                                                  const ScenarioToken& row) {
    Toks& t = s.t;
    std::int32_t parameter = t[k].value;
    // The number must be exactly one constant, because values are read before sums are reduced:
    // Name(5) passes, Name(2 + 3) is refused.
    if (row.takes_number) {
        if (k + 3 >= s.end || t[k + 1].id != TOKEN_OPEN || t[k + 2].id != TOKEN_CONSTANT ||
            t[k + 3].id != TOKEN_CLOSE)
            return fail(EVAL_NEEDS_NUMBER);
        parameter = t[k + 2].value;
        s.erase(k + 1, k + 4);
    }
    t[k] = {TOKEN_CONSTANT, read_value(c, t[k].id, parameter, c.company, c.player, c.territory)};
    return k + 1;
}

std::expected<std::size_t, EvalCode> reduce_open(EvalContext& c, Span& s, std::size_t k,
                                                 int depth) {
    Toks& t = s.t;
    std::size_t open = 1;
    std::size_t j = k + 1;
    for (; j < s.end; ++j) {
        if (t[j].id == TOKEN_OPEN) ++open;
        if (t[j].id == TOKEN_CLOSE && --open == 0) break;
    }
    if (j >= s.end) return fail(EVAL_UNMATCHED_OPEN);
    if (j == k + 1) return fail(EVAL_EMPTY_PARENS);
    // For ( 1 + 2 ) at position 0, j is 4 and the inner span is [1, 4). It shrinks to [1, 2), so
    // the outer end drops from 5 to 3 to match the shared vector; the erase then takes the inner
    // value and the closing parenthesis, leaving the constant 3 at position 0.
    Span inner{t, k + 1, j};
    const Result v = eval_list(c, inner, depth + 1);
    if (!v) return std::unexpected(v.error());
    // The inner list is down to its one value, its closing parenthesis
    // right after it.
    s.end -= j - inner.end;
    t[k] = {TOKEN_CONSTANT, *v};
    s.erase(k + 1, inner.end + 1);
    return k + 1;
}

std::expected<std::size_t, EvalCode> reduce_class(EvalContext& c, Span& s, std::size_t k) {
    Toks& t = s.t;
    // Expects Function ( operator ) with the operator at k. This has to run before the value pass,
    // which would turn the function token into a plain constant that cannot be ranked.
    if (k < s.begin + 2 || k + 1 >= s.end || t[k - 1].id != TOKEN_OPEN ||
        t[k + 1].id != TOKEN_CLOSE || (t[k - 2].id >= TOKEN_HIGHEST && t[k - 2].id <= TOKEN_DIVIDE))
        return fail(EVAL_CLASS_FORM);
    const Result v = eval_class_operator(c, t[k - 2].id, t[k - 2].value, t[k].id);
    if (!v) return std::unexpected(v.error());
    t[k - 2] = {TOKEN_CONSTANT, *v};
    s.erase(k - 1, k + 2);
    // With the function at 4 and the operator at 6, the result lands at 4, tokens 5 to 7 go, and
    // the scan continues at 5.
    return k - 1;
}

std::expected<std::size_t, EvalCode> reduce_operator(EvalContext& c, Span& s, std::size_t k) {
    Toks& t = s.t;
    const std::int32_t op = t[k].id;
    if (!s.is_constant(k + 1)) return fail(EVAL_MISSING_OPERAND);
    const std::int32_t r = t[k + 1].value;
    // Operators fold to the left, and the scan stays at k because the next token moves up to it:
    // 10 - 3 - 2 becomes 7 - 2, then 5.
    if (k > s.begin && s.is_constant(k - 1)) {
        t[k - 1].value = apply_operator(c, op, t[k - 1].value, r);
        s.erase(k, k + 2);
        return k;
    }
    // With no constant on the left, plus and minus act as signs. A sign straight after * is still
    // refused, because * is reduced in an earlier pass and finds no constant to its right.
    if (op != TOKEN_PLUS && op != TOKEN_MINUS) return fail(EVAL_MISSING_OPERAND);
    t[k] = {TOKEN_CONSTANT, op == TOKEN_MINUS ? wrap(0u - static_cast<std::uint32_t>(r)) : r};
    s.erase(k + 1, k + 2);
    return k;
}

Result eval_list(EvalContext& c, Span& s, int depth) {
    // The top list has depth 0 and each parenthesis adds one, which bounds the recursion.
    if (depth > EVAL_MAX_NESTING) return fail(EVAL_TOO_DEEP);
    for (std::uint8_t cls = 0; cls <= 7; ++cls) {
        std::size_t k = s.begin;
        while (k < s.end) {
            const ScenarioToken* row = scenario_token(s.t[k].id);
            if (!row) return fail(EVAL_BAD_TOKENS);
            if (row->precedence != cls) {
                ++k;
                continue;
            }
            std::expected<std::size_t, EvalCode> next = k + 1;
            switch (row->kind) {
                case TokenKind::Value:
                    next = reduce_value(c, s, k, *row);
                    break;
                case TokenKind::Open:
                    next = reduce_open(c, s, k, depth);
                    break;
                case TokenKind::Close:
                    return fail(EVAL_UNMATCHED_CLOSE);
                case TokenKind::ClassOperator:
                    next = reduce_class(c, s, k);
                    break;
                case TokenKind::Comparison:
                case TokenKind::Binary:
                    next = reduce_operator(c, s, k);
                    break;
            }
            if (!next) return std::unexpected(next.error());
            if (s.size() == 1) return s.t[s.begin].value;
            k = *next;
        }
    }
    if (s.size() == 1) return s.t[s.begin].value;
    // Values with no operator between them, such as 1 2, end here, and so does an empty list.
    return fail(EVAL_LEFTOVER);
}

}  // namespace

std::int32_t saturate_host_value(std::int64_t value) {
    // Cutting 3000000000 to 32 bits would make it negative and turn comparisons around; clamping
    // gives 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::expected<std::int32_t, EvalCode> scenario_eval(EvalContext& context,
                                                    std::span<const std::int32_t> tokens_a,
                                                    std::span<const std::int32_t> tokens_b) {
    if (tokens_a.size() != tokens_b.size()) return fail(EVAL_BAD_TOKENS);
    Toks t;
    t.reserve(tokens_a.size());
    for (std::size_t i = 0; i < tokens_a.size(); ++i) {
        if (!scenario_token(tokens_a[i])) return fail(EVAL_BAD_TOKENS);
        t.push_back({tokens_a[i], tokens_b[i]});
    }
    Span all{t, 0, t.size()};
    return eval_list(context, all, 0);
}

std::expected<std::int32_t, EvalCode> eval_class_operator(EvalContext& c, std::int32_t function,
                                                          std::int32_t parameter, std::int32_t op) {
    const ScenarioToken* row = scenario_token(function);
    if (!row) return fail(EVAL_BAD_TOKENS);
    enum class Scope { Company, Player, Territory };
    Scope scope;
    std::int32_t own;
    // The first scope wins that the function uses and the context has a nonzero subject for. A
    // function using both company and player is ranked among players when the company is 0.
    if (row->needs_company && c.company != 0) {
        scope = Scope::Company;
        own = static_cast<std::int32_t>(c.company);
    } else if (c.player != 0 && row->needs_player) {
        scope = Scope::Player;
        own = c.player;
    } else if (c.territory != 0 && row->needs_territory) {
        scope = Scope::Territory;
        own = c.territory;
    } else if (!row->needs_company && !row->needs_player && !row->needs_territory) {
        return fail(EVAL_CLASS_NO_SCOPE);
    } else {
        return fail(EVAL_NOTHING_TO_RANK);
    }
    const std::vector<std::int32_t> ids = scope == Scope::Company  ? c.host.pool_ids_a()
                                          : scope == Scope::Player ? c.host.pool_ids_b()
                                                                   : c.host.pool_ids_c();
    if (ids.empty()) return 1;
    const bool highest = op == TOKEN_HIGHEST;
    std::int32_t own_value = OWN_VALUE_ABSENT;
    bool own_seen = false;
    bool others = false;
    std::int32_t best = 0;
    for (std::int32_t id : ids) {
        std::uint32_t company = c.company;
        std::int32_t player = c.player;
        std::int32_t territory = c.territory;
        if (scope == Scope::Company) company = static_cast<std::uint32_t>(id);
        if (scope == Scope::Player) player = id;
        if (scope == Scope::Territory) territory = id;
        // Each read of a loads token overwrites last_loads, so after a ranking it holds the value
        // of the last listed subject, not necessarily the context's own.
        const std::int32_t v = read_value(c, function, parameter, company, player, territory);
        if (id == own && !own_seen) {
            own_seen = true;
            own_value = v;
        } else if (!others) {
            // The first rival seeds best, since starting from 0 would be wrong for negative
            // values: with rivals -5 and -3 the highest is -3.
            others = true;
            best = v;
        } else {
            best = highest ? std::max(best, v) : std::min(best, v);
        }
    }
    // A subject without rivals ranks as both highest and lowest.
    if (!others) return 1;
    // A tie fails: 8 against 8 gives 0 for both operators. A subject missing from the list
    // compares as 999123999.
    return highest ? own_value > best : own_value < best;
}

}  // namespace kelbo::sim
