#pragma once
// The error of the application shell: a message with the chain of causes
// beneath it, outermost first.

#include <string>
#include <vector>

namespace kelbo::game {

struct ReadFileError;

struct AppError {
    std::string message;
    std::vector<std::string> causes;  // the message's cause first, the root cause last

    static AppError of(std::string message, std::vector<std::string> causes = {}) {
        return {std::move(message), std::move(causes)};
    }
    // A file not read: its path with the cause beneath it.
    static AppError of(const ReadFileError& error);
    // The same error under a new outermost message.
    AppError context(std::string outer) const;
    // The message and each cause joined by ": ", as the interface shows it.
    std::string joined() const;
    // The report on standard error at the end of the program: "Error: ", the
    // message and, with causes, a blank line, "Caused by:" and each cause
    // indented by four spaces (numbered from 0 when there are several).
    std::string report() const;

    friend bool operator==(const AppError&, const AppError&) = default;
};

}  // namespace kelbo::game
