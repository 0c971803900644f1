#pragma once
// Writes LNG text files for tests: Latin-1, with LF or CR LF line endings.

#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::support {

enum class LineEnding : std::uint8_t { Lf, CrLf };

class LngWriter {
  public:
    // A comment that opens the section `name` at the next entry.
    LngWriter& section(std::string_view name);
    LngWriter& comment(std::string_view text);
    // An entry; the UTF-8 text is escaped (backslash, quote, LF, TAB) and
    // stored as Latin-1.
    LngWriter& entry(std::uint32_t number, std::string_view text);
    // A line written as it is (UTF-8 given, Latin-1 stored).
    LngWriter& line(std::string_view raw);

    // The file; `final_newline` false leaves the last line without its ending.
    formats::Bytes bytes(LineEnding ending = LineEnding::CrLf, bool final_newline = true) const;

  private:
    std::vector<formats::Bytes> lines_;
};

}  // namespace kelbo::support
