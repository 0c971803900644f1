/*
 * Changes who chairs a company and keeps both ends of that link in step, the company's chairman
 * and the person's chaired company. One routine does the swap: it settles the outgoing person,
 * then the incoming one, then the company's terms of office, with person 0 leaving the seat empty.
 * A takeover builds on it by posting the notice, vacating the seat the person already holds and
 * only then filling the new one.
 */
#include "sim/tick/chairman.hpp"

#include <algorithm>

#include "sim/finance/company_record.hpp"
#include "sim/finance/message_serial.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/notice.hpp"
#include "sim/records.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;
using formats::HeaderBlock;

// A chairman's standing: what he gains a year in office, what leaving
// costs, and its floor.
constexpr std::int32_t STANDING_PER_YEAR = 7;
constexpr std::int32_t STANDING_LEAVING = 70;
constexpr std::int32_t STANDING_FLOOR = -99;
constexpr std::int32_t STANDING_YEARS_MAX = 10;
constexpr std::int32_t CHAIRMAN_SALARY = 10000;

void post_new_chairman(Sim& sim, std::int32_t company, std::int32_t person) {
    Notice n;
    n.bytes[0] = NOTICE_NEW_CHAIRMAN;
    formats::store_le<std::int32_t>(n.bytes, 4, company);
    formats::store_le<std::int32_t>(n.bytes, 8, person);
    const std::string who = person_name_string(sim.map.pool(P::pool), person);
    const std::string what = company_name_string(sim.map.pool(C::pool), company);
    // Both names cut to 31 bytes with their NUL kept by the zeroed record.
    std::copy_n(who.begin(), std::min<std::size_t>(who.size(), 31), n.bytes.begin() + 12);
    // The first name starts at 12 and takes 32 bytes with its NUL, so it ends just where this one
    // begins.
    std::copy_n(what.begin(), std::min<std::size_t>(what.size(), 31), n.bytes.begin() + 44);
    sim.notices.push_back(n);
}

}  // namespace

void company_replace_chairman(Sim& sim, std::int32_t minute, std::int32_t company,
                              std::int32_t person) {
    auto co = find_record_mut<C>(sim.map, company);
    // If the same person is already seated nothing changes, so the term and salary are not
    // restarted and no standing is lost.
    if (!co || co->get(C::chairman) == person) return;
    const std::int32_t year = static_cast<std::uint16_t>(minute / MINUTES_PER_YEAR);
    const std::int32_t old = co->get(C::chairman);
    const std::int32_t first_human = first_human_person(sim).person;
    auto header = header_block(sim.map);
    if (old != 0) {
        // The difference of year numbers, not full years served: from year 3 to year 8 is 5, so
        // leaving costs 70 - 35 = 35. Ten years cancel the cost, and the cap keeps a longer term
        // from turning it into a gain.
        const std::int32_t years =
            std::clamp(year - co->get(C::chairman_since), 0, STANDING_YEARS_MAX);
        if (auto p = find_record_mut<P>(sim.map, old)) {
            p->set(P::standing,
                   std::max(p->get(P::standing) + STANDING_PER_YEAR * years - STANDING_LEAVING,
                            STANDING_FLOOR));
            p->set(P::chaired_company, 0);
        }
        // The header's local company follows the first human person: cleared here when he loses a
        // seat, set below when he gains one.
        if (old == first_human && header.get(HeaderBlock::local_company) != 0) {
            header.set(HeaderBlock::local_company, 0);
            // Only the low byte of the local seat word goes with the company.
            header.set(HeaderBlock::local_word, header.get(HeaderBlock::local_word) & ~0xFFu);
        }
    }
    bool human = false;
    std::int32_t standing = 0;
    if (person != 0) {
        if (auto p = find_record_mut<P>(sim.map, person)) {
            human = p->get(P::human) != 0;
            standing = p->get(P::standing);
            p->set(P::chaired_company, company);
        }
        const auto local = static_cast<std::uint32_t>(company);
        if (person == first_human && header.get(HeaderBlock::local_company) != local)
            header.set(HeaderBlock::local_company, local);
    }
    co->set(C::chairman, person);
    // A human chairman zeroes the factor. Otherwise, an empty seat included, it moves a fifth of
    // the way to 1: 0.5 becomes 0.6, and a 0 left by a human becomes 0.2.
    co->set(
        C::ai_factor,
        human ? 0.0f : static_cast<float>(static_cast<double>(co->get(C::ai_factor)) * 0.8 + 0.2));
    co->set(C::chairman_standing, standing);
    co->set(C::chairman_salary, CHAIRMAN_SALARY);
    co->set(C::chairman_since, static_cast<std::int16_t>(year));
}

void chairman_takeover(Sim& sim, World& world, std::int32_t company, std::int32_t person) {
    message_serial_next(sim.map, world);
    post_new_chairman(sim, company, person);
    if (const auto p = find_record<P>(sim.map, person)) {
        const std::int32_t chaired = p->get(P::chaired_company);
        // The old seat must go first: vacating it afterwards would set the person's chaired
        // company back to 0 and lose the new one. It also means the new company copies the
        // standing as it is after this departure.
        if (chaired != 0) company_replace_chairman(sim, world.clock, chaired, 0);
    }
    company_replace_chairman(sim, world.clock, company, person);
}

}  // namespace kelbo::sim
