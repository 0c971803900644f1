/*
 * Holds the texts of the known gameplay fixes and moves a game's fix word into and out of the
 * footer at the end of a saved file. The writer lays the fields down front to back and the reader
 * finds them by their distance from the end, so a change of layout must be made on both sides. A
 * file without the closing magic passes through whole with word 0, while a footer with a wrong
 * length word or an unknown bit is refused with an error.
 */
#include "sim/saves/ruleset.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace kelbo::sim {

using formats::ByteView;

// Reference texts are not kept by this version; the rows carry an empty one.
// The descriptions are shown as they stand, untranslated, on the Fixes tab.
const std::array<GameplayFix, FIX_COUNT> GAMEPLAY_FIXES = {{
    {"ai_dividend_policy_once", "AI dividend cut once a year",
     "Under the 'reduced' dividend policy the AI cuts its dividend by a third once, when it sets "
     "the December dividend, instead of every month.",
     "", 0, true},
    {"merger_permission", "Merger permission",
     "The merger button follows the scenario's 'Merging companies' permission instead of 'Retiring "
     "a train'.",
     "", 1, true},
    {"station_fee_own_station", "No station fee from yourself",
     "A train delivering at its own company's station no longer credits that company with a "
     "station fee nobody paid.",
     "", 2, true},
    {"station_fee_unowned", "No fee at unowned stations",
     "Stations without an owner no longer take a station fee from the train.", "", 3, true},
    {"station_revenue_effect", "Station revenue effect",
     "The station revenue multiplier of managers and events multiplies the passenger service bonus "
     "instead of adding to it.",
     "", 4, true},
    {"scenario_div_by_zero", "Scenario division by zero",
     "In scenario conditions a division by zero gives 1, as the editor documentation says, instead "
     "of the dividend.",
     "", 5, true},
    {"scenario_player_id", "Scenario PlayerId",
     "The scenario function PlayerId returns the player's id instead of the company's.", "", 6,
     true},
    {"scenario_industry_profits_this_year", "Scenario industry profits this year",
     "The scenario function CompanyIndustryProfitsThisYear returns this year's industry profits "
     "instead of last year's.",
     "", 7, true},
    {"scenario_company_debt", "Scenario company debt sign",
     "The scenario function CompanyDebt returns the debt as a positive amount.", "", 8, true},
    {"goodwill_age", "Goodwill company age",
     "Company goodwill divides lifetime loads by the company's age instead of by 1.", "", 9, true},
    {"territory_rights_per_kind", "Separate territory rights",
     "Placing a station needs the station right and buying an industry the building right of the "
     "territory, instead of the track right for both.",
     "", 10, true},
    {"trains_midnight_minute", "Trains move at midnight",
     "Trains also move during the minute from 23:59 to midnight, which the original skips every "
     "day.",
     "", 11, true},
    {"broken_train_deceleration", "Broken train braking",
     "A broken-down train brakes with a defined rule instead of a value left on the stack by "
     "another function.",
     "", 12, true},
    {"route_step_flags", "Clean route flags",
     "The train pathfinder no longer stores uninitialized memory in the route flags (no visible "
     "effect).",
     "", 13, false},
    {"overhead_average", "Overhead average",
     "Yearly overhead averages the revenue of the last three completed years instead of counting "
     "the new, empty year.",
     "", 14, true},
}};

// Reads just the field that belongs to the kind. Malformed has no data of its own and breaks out
// to the shared text at the end.
std::string RulesetError::message() const {
    switch (kind) {
        case Kind::UnknownFixes:
            return fmt::format("ruleset uses fixes unknown to this version (bits {:#x})",
                               unknown_bits);
        case Kind::UnknownId:
            return fmt::format("unknown fix id {}", id);
        case Kind::Malformed:
            break;
    }
    return "malformed ruleset record";
}

std::expected<SplitSave, RulesetError> split_ruleset_footer(ByteView file) {
    const std::size_t n = file.size();
    // Keeps the unsigned offsets n - 8, n - 12 and n - 20 below from wrapping round. With at least
    // 24 bytes present both loads lie inside the file, which is why their results are dereferenced
    // without a test.
    if (n < RULESET_FOOTER_LEN) return SplitSave{file, 0};
    ByteView magic = file.subspan(n - 8);
    if (!std::equal(magic.begin(), magic.end(), RULESET_FOOTER_MAGIC.begin(),
                    RULESET_FOOTER_MAGIC.end(),
                    [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); }))
        return SplitSave{file, 0};
    // The footer's version and zero words are written but not checked, so a
    // later footer version with the same shape still reads.
    if (*formats::load_u32(file, n - 12) != 12) return std::unexpected(RulesetError::malformed());
    // Counted back from the end, the magic starts at 8, the length word at 12, the fix word at 20,
    // the zero word at 22 and the version at 24.
    std::uint64_t bits = *formats::load_u64(file, n - 20);
    // Bits 0x8003 against the mask 0x7fff leave 0x8000, so the file is refused and the error
    // carries 0x8000 alone; bits 0x0003 pass.
    if (bits & ~KNOWN_FIX_MASK)
        return std::unexpected(RulesetError::unknown_fixes(bits & ~KNOWN_FIX_MASK));
    // A file of 1024 bytes gives a body of its first 1000.
    return SplitSave{file.first(n - RULESET_FOOTER_LEN), bits};
}

void append_ruleset_footer(formats::Bytes& image, std::uint64_t bits) {
    // Reading such an image back still gives 0, as a missing magic counts as word 0.
    if (bits == 0) return;
    formats::ByteWriter w(RULESET_FOOTER_LEN);
    w.u16(1);
    w.u16(0);
    w.put<std::uint64_t>(bits);
    // Equals the 2 + 2 + 8 bytes written before it; the reader refuses any other value.
    w.u32(12);
    for (char c : RULESET_FOOTER_MAGIC)
        w.u8(static_cast<std::uint8_t>(c));
    // Append once, after the image is complete: the reader takes off a single footer, so an
    // earlier one would stay in the body.
    image.insert(image.end(), w.buffer().begin(), w.buffer().end());
}

}  // namespace kelbo::sim
