// Reads command lines: the input's NUL-separated words are the arguments
// after the program's path (as the system hands them over, no word holds a
// NUL byte); a word starting with byte 1 is instead an environment entry
// NAME=VALUE. Whatever the words, the line is accepted with every value in
// its range, the same way twice, or ends the run with status 0 (text on
// standard output) or 2 (a reason on standard error). Each word also goes
// through the value readers on its own.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/text/utf8.hpp"
#include "game/startup/cli.hpp"
#include "game/startup/cli_values.hpp"

namespace {

using namespace kelbo::game;

bool point_in_range(const Point& p) {
    return std::abs(p.x) <= POINT_LIMIT && std::abs(p.y) <= POINT_LIMIT;
}

// The digits without sign and leading zeros, as a number prints.
std::string plain_digits(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    while (text.size() > 1 && text.front() == '0')
        text.remove_prefix(1);
    return std::string(text);
}

void check_values(std::string_view word) {
    constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();
    for (const std::uint64_t max : {std::uint64_t{255}, u64_max}) {
        if (auto v = parse_unsigned(word, max))
            if (*v > max || std::to_string(*v) != plain_digits(word)) std::abort();
        if (auto v = parse_ranged(word, max))
            if (*v > max || (*v != 0 && std::to_string(*v) != plain_digits(word))) std::abort();
    }
    if (auto f = parse_float(word); f && std::isfinite(*f)) {
        // A finite reading is what the C library reads from the same text.
        const std::string text(word);
        char* end = nullptr;
        const float c = std::strtof(text.c_str(), &end);
        if (end != text.c_str() + text.size() || c != *f) std::abort();
    }
    if (auto z = parse_zoom(word); z && !(*z >= ZOOM_MIN && *z <= ZOOM_MAX)) std::abort();
    if (auto p = parse_point(word); p && !point_in_range(*p)) std::abort();
    if (auto s = parse_size(word); s && (s->width == 0 || s->height == 0)) std::abort();
}

void check_args(const Args& a) {
    if (!(a.zoom >= ZOOM_MIN && a.zoom <= ZOOM_MAX)) std::abort();
    for (const auto* p : {&a.click, &a.right_click, &a.focus, &a.hover, &a.drag_from})
        if (*p && !point_in_range(**p)) std::abort();
    for (const Point& p : a.edit_at)
        if (!point_in_range(p)) std::abort();
    if (a.size.width == 0 || a.size.height == 0) std::abort();
    for (const auto* t : {&a.language, &a.page, &a.overview, &a.tool, &a.found, &a.save_as})
        if (*t && !kelbo::formats::is_valid_utf8(**t)) std::abort();
    if (!kelbo::formats::is_valid_utf8(a.info)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> argv = {"kelbo"};
    std::map<std::string, std::string> env;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;
        check_values(word);
        if (word.starts_with('\x01')) {
            const std::size_t eq = word.find('=');
            if (eq != std::string_view::npos)
                env.emplace(std::string(word.substr(1, eq - 1)), std::string(word.substr(eq + 1)));
        } else {
            argv.emplace_back(word);
        }
    }
    const EnvLookup lookup = [&env](std::string_view name) -> std::optional<std::string> {
        auto it = env.find(std::string(name));
        if (it == env.end()) return std::nullopt;
        return it->second;
    };

    const auto parsed = parse_args(argv, lookup);
    if (const auto* exit = std::get_if<CliExit>(&parsed)) {
        if (exit->status == 0 && (exit->out.empty() || !exit->err.empty())) std::abort();
        if (exit->status == 2 && (exit->err.empty() || !exit->out.empty())) std::abort();
        if (exit->status != 0 && exit->status != 2) std::abort();
        return 0;
    }
    const Args& a = std::get<Args>(parsed);
    check_args(a);
    const auto again = parse_args(argv, lookup);
    if (!std::holds_alternative<Args>(again) || !(std::get<Args>(again) == a)) std::abort();
    return 0;
}
