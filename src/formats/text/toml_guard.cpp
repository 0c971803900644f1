/*
 * Walks a TOML text once, without recursion, and stops at the first key or nesting that exceeds
 * the limits. toml_check_bounds tests the size first and then runs a Scanner, which switches
 * between key context, where dots are counted, and value context, where brackets are tracked. The
 * position, line number, context flag and stack of open brackets are shared by its methods, and
 * each method leaves the position at the first character it has not consumed.
 */
#include "formats/text/toml_guard.hpp"

#include <fmt/format.h>

#include <vector>

namespace kelbo::formats {

std::string TomlBoundsError::message() const {
    switch (kind) {
        case Kind::TooLarge:
            return fmt::format(
                "the file has {} bytes, more than the {} a settings or text file may have", found,
                limit);
        case Kind::KeyTooDeep:
            return fmt::format("line {}: a key of {} dotted parts, more than the {} allowed", line,
                               found, limit);
        case Kind::NestedTooDeep:
            return fmt::format(
                "line {}: arrays and inline tables nested {} deep, more than the {} allowed", line,
                found, limit);
    }
    return "the file exceeds the limits of a settings or text file";
}

namespace {

// Holds the state of a single pass: run() starts from the initial field values and does not reset
// them, so each text needs a new Scanner. The text is only viewed and must outlive the scan.
class Scanner {
  public:
    Scanner(std::string_view text, const TomlLimits& limits) : text_(text), limits_(limits) {}

    // Newlines, blanks and comments are handled here for both contexts; other characters go to
    // key() or value_char(). Both consume at least one character or fail, so the loop ends.
    std::expected<void, TomlBoundsError> run() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
                // A newline ends a key/value pair only outside arrays and
                // inline tables; inside an array values continue.
                if (stack_.empty()) expect_key_ = true;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
                continue;
            }
            if (c == '#') {
                skip_comment();
                continue;
            }
            if (expect_key_) {
                if (auto r = key(); !r) return r;
                continue;
            }
            if (auto r = value_char(); !r) return r;
        }
        return {};
    }

  private:
    enum class Frame : std::uint8_t { Array, InlineTable };

    std::expected<void, TomlBoundsError> fail(TomlBoundsError::Kind kind, std::uint64_t found,
                                              std::uint64_t limit) const {
        return std::unexpected(TomlBoundsError{kind, line_, found, limit});
    }

    // Stops on the newline itself, so that run() counts it and returns to key context where that
    // applies.
    void skip_comment() {
        while (pos_ < text_.size() && text_[pos_] != '\n')
            ++pos_;
    }

    // Skips a string starting at pos_ (a quote), counting its newlines.
    void skip_string() {
        const char q = text_[pos_];
        // substr shortens its result near the end of the text, so this comparison needs no length
        // check.
        const bool multi = text_.substr(pos_, 3) == std::string_view(q == '"' ? "\"\"\"" : "'''");
        pos_ += multi ? 3 : 1;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                if (!multi) return;  // an unterminated one-line string: the reader refuses it
            }
            // Only double-quoted strings have escapes. Skipping the escaped character keeps \"
            // from ending the string, while in a single-quoted one a backslash is plain content
            // and the next quote closes it.
            if (c == '\\' && q == '"') {
                pos_ += 2;
                continue;
            }
            if (c == q) {
                if (!multi) {
                    ++pos_;
                    return;
                }
                if (text_.substr(pos_, 3) == std::string_view(q == '"' ? "\"\"\"" : "'''")) {
                    pos_ += 3;
                    // Up to two further quotes belong to the string's content.
                    while (pos_ < text_.size() && text_[pos_] == q)
                        ++pos_;
                    return;
                }
            }
            ++pos_;
        }
    }

    // A key, a table header or the closing brace of an empty inline table.
    std::expected<void, TomlBoundsError> key() {
        // An opening bracket starts a table header only outside all values; with something open on
        // the stack it cannot be one.
        const bool header = stack_.empty() && text_[pos_] == '[';
        if (!stack_.empty() && stack_.back() == Frame::InlineTable && text_[pos_] == '}') {
            stack_.pop_back();  // `{}` or a trailing comma: back in the enclosing value
            expect_key_ = false;
            ++pos_;
            return {};
        }
        if (header) {
            ++pos_;
            // A second bracket is consumed as part of the header, so array-of-tables headers do
            // not count as nesting.
            if (pos_ < text_.size() && text_[pos_] == '[') ++pos_;
        }
        // Parts are dots plus one: a.b.c has two dots and gives 3. With a limit of 32, the 32nd
        // dot makes 33 parts and fails. Dots inside quoted parts are skipped with their string.
        std::uint64_t parts = 1;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '"' || c == '\'') {
                skip_string();
                continue;
            }
            // The break comes before the newline is consumed, leaving it for run() to count.
            if (c == '\n') break;  // a malformed line: the reader refuses it
            if (c == '.') {
                if (++parts > limits_.max_key_parts)
                    return fail(TomlBoundsError::Kind::KeyTooDeep, parts, limits_.max_key_parts);
            }
            if (header && c == ']') {
                while (pos_ < text_.size() && text_[pos_] == ']')
                    ++pos_;
                return {};  // stays in key context: the next line holds a key
            }
            // From here on dots belong to the value, so the 1.5 in a = 1.5 is not taken for two
            // key parts.
            if (!header && c == '=') {
                ++pos_;
                expect_key_ = false;
                return {};
            }
            // The hash sign stays unconsumed, and run() then skips the comment.
            if (c == '#') break;
            ++pos_;
        }
        return {};
    }

    // Handles one token of a value. Only strings, brackets and commas matter; numbers, dates and
    // words pass one character at a time.
    std::expected<void, TomlBoundsError> value_char() {
        const char c = text_[pos_];
        if (c == '"' || c == '\'') {
            skip_string();
            return {};
        }
        if (c == '[' || c == '{') {
            stack_.push_back(c == '[' ? Frame::Array : Frame::InlineTable);
            // The check follows the push, so the reported depth includes the bracket that broke
            // the limit: 33 for a limit of 32.
            if (stack_.size() > limits_.max_nesting)
                return fail(TomlBoundsError::Kind::NestedTooDeep, stack_.size(),
                            limits_.max_nesting);
            // An inline table begins with a key, an array with a value.
            expect_key_ = c == '{';
            ++pos_;
            return {};
        }
        // A closer pops the innermost frame whichever kind it is, as matching the pairs is left to
        // the reader. The context stays on values until a comma or a newline changes it.
        if ((c == ']' || c == '}') && !stack_.empty()) {
            stack_.pop_back();
            ++pos_;
            return {};
        }
        if (c == ',' && !stack_.empty()) {
            // The comma is followed by another key in an inline table but by another value in an
            // array, so the innermost frame decides.
            expect_key_ = stack_.back() == Frame::InlineTable;
            ++pos_;
            return {};
        }
        ++pos_;
        return {};
    }

    std::string_view text_;
    TomlLimits limits_;
    std::size_t pos_ = 0;
    std::uint64_t line_ = 1;
    // True where the next token starts a key, as at the beginning of the text.
    bool expect_key_ = true;
    // The open arrays and inline tables, innermost last; empty at the top level. Its size is the
    // nesting depth, and it stands in for the call stack a recursive scan would use.
    std::vector<Frame> stack_;
};

}  // namespace

TomlBoundsError toml_too_large(std::uint64_t size, std::size_t limit) {
    // The line is 0 because the size concerns the whole text.
    return TomlBoundsError{TomlBoundsError::Kind::TooLarge, 0, size, limit};
}

std::expected<void, TomlBoundsError> toml_check_bounds(std::string_view text,
                                                       const TomlLimits& limits) {
    // Testing the size first means an oversized text is refused without being scanned.
    if (text.size() > limits.max_bytes)
        return std::unexpected(toml_too_large(text.size(), limits.max_bytes));
    return Scanner(text, limits).run();
}

}  // namespace kelbo::formats
