#pragma once
// Writes a minimal 32-bit PE file whose sections hold the classic data area
// 0x535000..0x565000, with setters by classic address. The area can be split
// into several sections or cut short to build the error cases of readers
// that look tables up by address.

#include <cstdint>
#include <ostream>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/exe/exe.hpp"
#include "support/data_image_builder.hpp"

namespace kelbo::test {

class ExeImageBuilder : public ClassicDataWriter {
  public:
    static constexpr std::uint32_t IMAGE_BASE = 0x400000;
    static constexpr std::size_t PE_OFFSET = 0x40;  // the PE signature
    static constexpr std::size_t OPTIONAL_HEADER_LEN = 0xE0;
    static constexpr std::size_t SECTION_TABLE_OFFSET = PE_OFFSET + 24 + OPTIONAL_HEADER_LEN;
    static constexpr std::size_t SECTION_ENTRY_LEN = 40;

    // A classic address range [start, end) backed by one section.
    struct Range {
        std::uint32_t start;
        std::uint32_t end;
    };

    // Splits the section holding `va` into two sections meeting at `va`. In
    // the file the second one follows a gap, so only the section table joins
    // them.
    ExeImageBuilder& split_at(std::uint32_t va);
    // Drops every byte of the data area from `va` on from the sections.
    ExeImageBuilder& cut_at(std::uint32_t va);
    // No sections at all.
    ExeImageBuilder& no_sections();
    // Puts a section over [start, end) before the others in the table whose
    // raw data lies past the end of the file: a read that falls wholly inside
    // it is found there and refused, any other read goes on to the next ones.
    ExeImageBuilder& shadow_unbacked(std::uint32_t start, std::uint32_t end);

    const std::vector<Range>& ranges() const { return ranges_; }

    // The whole file.
    formats::Bytes file() const;
    // The file parsed; a file the parser refuses is a fault of the test and
    // aborts it.
    formats::ExeImage exe() const;

  private:
    std::vector<Range> ranges_{{formats::DATA_IMAGE_BASE, formats::DATA_IMAGE_END}};
    std::vector<Range> unbacked_;
};

}  // namespace kelbo::test

namespace kelbo::formats {
// Shows an `ExeError` in test failure messages.
inline void PrintTo(const ExeError& e, std::ostream* os) {
    *os << e.debug();
}
}  // namespace kelbo::formats
