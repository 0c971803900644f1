/*
 * Wrapping an error moves the old message to the front of the causes, ahead of the older ones, so
 * the list stays outermost first; both printers walk it in that order.
 */
#include "game/app/app_error.hpp"

#include <fmt/format.h>

#include "game/saves/read_file.hpp"

namespace kelbo::game {

AppError AppError::of(const ReadFileError& error) {
    return of(error.path, {error.cause});
}

AppError AppError::context(std::string outer) const {
    // Message "b" with cause "c" under the outer message "a" becomes "a" with causes "b", "c".
    AppError e{std::move(outer), {message}};
    e.causes.insert(e.causes.end(), causes.begin(), causes.end());
    return e;
}

std::string AppError::joined() const {
    std::string out = message;
    for (const auto& c : causes)
        out += ": " + c;
    return out;
}

std::string AppError::report() const {
    std::string out = "Error: " + message + "\n";
    if (causes.empty()) return out;
    out += "\nCaused by:\n";
    for (std::size_t i = 0; i < causes.size(); ++i)
        out += causes.size() == 1 ? fmt::format("    {}\n", causes[i])
                                  : fmt::format("    {}: {}\n", i, causes[i]);
    return out;
}

}  // namespace kelbo::game
