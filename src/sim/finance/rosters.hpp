#pragma once
// Look-ups over the company and person rosters and records that the finance
// and stock-market code share. Absent ids never fail: they give the neutral
// value (false, 0, empty text).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/map/map.hpp"

namespace kelbo::sim {

struct Sim;

std::vector<std::uint64_t> company_roster(const Sim& sim);
std::vector<std::uint64_t> person_roster(const Sim& sim);

struct RosterSlot {
    bool found = false;
    std::size_t slot = 0;  // the roster length when not found
};
RosterSlot company_roster_slot(const Sim& sim, std::int32_t company);
// The company at a roster slot; none beyond the roster.
std::optional<std::int32_t> company_at_slot(const Sim& sim, std::size_t slot);

bool person_is_human(const Sim& sim, std::int32_t person);

struct HumanPerson {
    std::int32_t person = 0;
    std::int32_t company = 0;
};
HumanPerson first_human_person(const Sim& sim);

// The first of the person ids from `from` on whose record takes part
// (`exists`) and is human; `to` when there is none. Over the person pool's
// ids its first answer is the local player: unlike first_human_person it
// passes over a removed player, who keeps his human flag. Walking on from one
// past an answer gives the next such human.
using PersonIdIter = std::vector<std::uint64_t>::const_iterator;
PersonIdIter next_human_person(const Sim& sim, PersonIdIter from, PersonIdIter to);

// A slot past the 36 holdings of a person adds nothing (reads 0 shares).
std::int32_t human_held_shares(const std::vector<std::uint64_t>& ids, std::int32_t start,
                               const formats::SlotPool& persons, std::size_t slot);

struct Shareholder {
    std::uint64_t person = 0;
    bool active = false;
    bool human = false;
    std::int32_t shares = 0;
    friend bool operator==(const Shareholder&, const Shareholder&) = default;
};
std::vector<Shareholder> company_shareholders(const std::vector<std::uint64_t>& ids,
                                              const formats::SlotPool& persons,
                                              std::optional<std::size_t> slot);

bool company_is_active(const formats::SlotPool& companies, std::int32_t company);
std::string company_name_string(const formats::SlotPool& companies, std::int32_t company);
std::string person_name_string(const formats::SlotPool& persons, std::int32_t person);
double person_cash(const formats::SlotPool& persons, std::int32_t person);

// Name bytes up to the first NUL as UTF-8, invalid sequences replaced.
std::string name_text(formats::ByteView bytes);

}  // namespace kelbo::sim
