/*
 * Fills or empties a company's chair and keeps the company's record, the persons' chaired company
 * and the local company in the header in step. A takeover posts the news, vacates the chair the
 * person already holds and then seats him, all through the one replacement routine. Vacating must
 * come first: it sets the person's chaired company to 0 and would wipe the new entry if it ran
 * last.
 */
#include "sim/fincmd/chairman.hpp"

#include <algorithm>

#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/chairman_office.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/message_serial.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/notice.hpp"
#include "sim/world/notice_layout.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;
using formats::HeaderBlock;

// The notice carries the ids as well as the names as they are now. An absent person or company
// gives an empty name.
void post_new_chairman(Sim& sim, std::int32_t company, std::int32_t person) {
    Notice n = notice_of_kind(NOTICE_NEW_CHAIRMAN);
    notice_set(n, NewChairmanNotice::company, company);
    notice_set(n, NewChairmanNotice::person, person);
    const std::string who = person_name_string(sim.map.pool(P::pool), person);
    const std::string what = company_name_string(sim.map.pool(C::pool), company);
    notice_put_text(n, NewChairmanNotice::first_name, who);
    notice_put_text(n, NewChairmanNotice::second_name, what);
    raise_notice(sim, n);
}

}  // namespace

void local_company_clear(Sim& sim) {
    auto header = header_block(sim.map);
    header.set(HeaderBlock::local_company, 0);
    // Only the low byte of the local seat word goes with the company.
    header.set(HeaderBlock::local_word, header.get(HeaderBlock::local_word) & ~0xFFu);
}

// The old chairman leaves before the new one is entered. Another company that the new person still
// chairs is not looked at, so the caller has to vacate that chair first, as chairman_takeover
// does.
void company_replace_chairman(Sim& sim, std::int32_t minute, std::int32_t company,
                              std::int32_t person) {
    auto co = find_record_mut<C>(sim.map, company);
    if (!co || co->get(C::chairman) == person) return;
    const std::int32_t year = static_cast<std::uint16_t>(minute / MINUTES_PER_YEAR);
    const std::int32_t old = co->get(C::chairman);
    // The local player is the first human still taking part: a removed
    // player keeps his human flag but is no longer the local player.
    const auto ids = pool_ids(sim.map.pool(P::pool));
    const auto first_at = next_human_person(sim, ids.begin(), ids.end());
    const std::int32_t first_human =
        first_at != ids.end() ? static_cast<std::int32_t>(*first_at) : 0;
    auto header = header_block(sim.map);
    if (old != 0) {
        // An old chairman without a record is passed over; the chair still changes hands.
        if (auto p = find_record_mut<P>(sim.map, old)) {
            chairman_grade_leaving(*p, *co, year);
            p->set(P::chaired_company, 0);
        }
        if (old == first_human && header.get(HeaderBlock::local_company) != 0)
            local_company_clear(sim);
    }
    // These values stand when the chair is emptied or the new person has no record.
    bool human = false;
    std::int32_t standing = 0;
    if (person != 0) {
        if (auto p = find_record_mut<P>(sim.map, person)) {
            human = p->get(P::human) != 0;
            standing = p->get(P::standing);
            p->set(P::chaired_company, company);
        }
        const auto local = static_cast<std::uint32_t>(company);
        // Becoming chairman gives the local player this company as his own; for other persons the
        // header stays as it is.
        if (person == first_human && header.get(HeaderBlock::local_company) != local)
            header.set(HeaderBlock::local_company, local);
    }
    // Runs for person 0 too, since no step above sets the company's own chairman field.
    chairman_seat(*co, person, human, standing, year);
}

void chairman_takeover(Sim& sim, World& world, std::int32_t company, std::int32_t person) {
    message_serial_next(sim.map, world);
    post_new_chairman(sim, company, person);
    if (const auto p = find_record<P>(sim.map, person)) {
        const std::int32_t chaired = p->get(P::chaired_company);
        // Person 0 empties the old chair, which also grades the leaving chairman and, for the
        // local player, clears the local company until the next call sets it.
        if (chaired != 0) company_replace_chairman(sim, world.clock, chaired, 0);
    }
    company_replace_chairman(sim, world.clock, company, person);
}

}  // namespace kelbo::sim
