/*
 * Collects Latin-1 lines without their endings and joins them into a file on request. The adding
 * methods return the writer for chaining, and output follows call order. Line endings are chosen
 * only in `bytes`, so one writer can produce several variants of the same text.
 */
#include "support/lng_writer.hpp"

#include <string>

#include "support/latin1.hpp"

namespace kelbo::support {

// The name is wrapped as "t" + name + "_0": `section("menu")` stores the line `;tmenu_0`.
LngWriter& LngWriter::section(std::string_view name) {
    std::string word = "t";
    word.append(name).append("_0");
    return comment(word);
}

LngWriter& LngWriter::comment(std::string_view text) {
    formats::Bytes l = to_latin1(text);
    l.insert(l.begin(), ';');
    lines_.push_back(std::move(l));
    return *this;
}

// Number 7 with text `a"b` becomes `7 "a\"b"`. A carriage return in the text is not escaped.
LngWriter& LngWriter::entry(std::uint32_t number, std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '"':
                escaped += "\\\"";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            default:
                escaped.push_back(c);
        }
    }
    return line(std::to_string(number) + " \"" + escaped + "\"");
}

LngWriter& LngWriter::line(std::string_view raw) {
    lines_.push_back(to_latin1(raw));
    return *this;
}

formats::Bytes LngWriter::bytes(LineEnding ending, bool final_newline) const {
    formats::Bytes out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out.insert(out.end(), lines_[i].begin(), lines_[i].end());
        // Leaves before the ending of the last line only; with no lines the result is empty either
        // way.
        if (i + 1 == lines_.size() && !final_newline) break;
        if (ending == LineEnding::CrLf) out.push_back('\r');
        out.push_back('\n');
    }
    return out;
}

}  // namespace kelbo::support
