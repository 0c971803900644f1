/*
 * Builds the page of one person and picks portraits for people and chairmen. Both start from the
 * person's record and use its personality byte to find a row in the data image, which supplies the
 * ratings, a description text number and a default portrait. Fields near the end of the record are
 * read only after a size check, because records can be shorter. On the page, the holdings loop
 * adds up the stock figures that the money box needs, so the box is built after the loop although
 * it is shown above the table.
 */
#include "game/info/company/info_player.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "game/info/company/finance_view.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::game {
namespace {

using PgPerson = sim::PersonRecord;

// Records this short end before the human flag, the portrait override and
// the personality byte.
constexpr std::size_t PLAYER_SHORT_HUMAN = 290;
constexpr std::size_t PLAYER_SHORT_PORTRAIT = 306;
constexpr std::size_t PLAYER_SHORT_PERSONALITY = 1327;
// Upper bound for both the person's own portrait and the one from the data image.
constexpr std::uint8_t PORTRAIT_LAST = 40;

// The offset counts bytes from the start of a personality entry, where each rating is a 32-bit
// value; the last one fills bytes 26 to 29 of the 35.
struct Rating {
    std::uint32_t at;
    std::string_view label;
};
constexpr std::array<Rating, 7> RATINGS = {{{2, "Aggressiveness"},
                                            {6, "Margin trading"},
                                            {10, "Short selling"},
                                            {14, "External investments"},
                                            {18, "Bond issuance"},
                                            {22, "Rail expansion"},
                                            {26, "Industry investment"}}};

// Clamps the index so that no byte value leads past the table: 3 gives the table start plus 3 * 35
// = 105 bytes, and 200 gives the last entry.
std::uint32_t personality_entry(std::uint8_t p) {
    return PERSONALITY_TABLE + PERSONALITY_ENTRY * std::min(p, PERSONALITY_LAST);
}

// A record too short to hold the byte counts as personality 0, and larger values are cut to the
// last one.
std::uint8_t personality_of(const sim::RecordView<PgPerson>& r) {
    if (r.size() <= PLAYER_SHORT_PERSONALITY) return 0;
    return std::min(r.get_or_zero(PgPerson::persona), PERSONALITY_LAST);
}

// A record that ends before the flag counts as a computer player.
bool player_is_human(const sim::RecordView<PgPerson>& r) {
    return r.size() > PLAYER_SHORT_HUMAN && r.get_or_zero(PgPerson::human) != 0;
}

// 60 and up is high, 21 to 59 moderate, and 20 or less, negative values included, low.
std::string rating_word(const Lang& lang, std::int32_t v) {
    return tr(lang, v >= 60 ? "High" : v >= 21 ? "Moderate" : "Low");
}

// Tries three sources in turn: the person's own biography, the text whose number the personality
// entry holds, then a numbered classic text. The result can be empty, and the caller then adds no
// paragraph.
std::string player_description(const InfoCtx& ctx, const sim::RecordView<PgPerson>& r,
                               std::uint8_t p) {
    std::string own =
        latin1_cstr(field_bytes(r.bytes(), PgPerson::biography.at, PgPerson::biography.len));
    // Without merged texts the search ends here, even when the biography is empty.
    if (!own.empty() || !ctx.lang.merged) return own;
    const formats::DataImage& image = ctx.data.data_image;
    // An unreadable number becomes 0, which skips the lookup below.
    const std::uint16_t number =
        image.u16_at(personality_entry(p) + formats::PERSONA_DESCRIPTION_TEXT).value_or(0);
    if (number != 0)
        if (const auto text = ctx.lang.merged->get(number); text && !text->empty())
            return std::string(*text);
    // Each personality is two text numbers apart: personality 3 asks for 1546.
    return lng_text(ctx.lang, 1540 + 2u * p, "");
}

}  // namespace

InfoPage info_player(const InfoCtx& ctx, std::uint32_t person) {
    const Lang& lang = ctx.lang;
    const formats::Map& map = ctx.sim.map;
    const bool full = map.version >= formats::MAP_VERSION_2348;
    InfoPage page;
    const auto r = sim::find_record<PgPerson>(map, person);
    if (!r) {
        page.title = lng_text(lang, 1726, "Players");
        page.left.push_back(InfoText{tr(lang, "No such player.")});
        return page;
    }
    const bool human = player_is_human(*r);
    page.title = player_name(ctx.sim, person) + (human && full ? " *" : "");
    const std::int32_t chaired = r->get_or_zero(PgPerson::chaired_company);
    const std::string chairman = lng_text(lang, 112, "Chairman");
    // Used in the pairs below as well as the subtitle, so "-" stands there for a person who chairs
    // nothing.
    const std::string company =
        chaired > 0 ? company_name(ctx.sim, static_cast<std::uint32_t>(chaired)) : "-";
    page.subtitle = chaired > 0 ? chairman + ": " + company : tr(lang, "Independent Magnor");

    const std::uint8_t p = personality_of(*r);
    if (std::string text = player_description(ctx, *r, p); !text.empty())
        page.left.push_back(InfoText{std::move(text)});
    page.left.push_back(InfoPairs{{
        {tr(lang, "Type"), tr(lang, human ? "Human Player" : "Computer Magnor")},
        {chairman, company},
        {tr(lang, "Reputation"), std::to_string(r->get_or_zero(PgPerson::standing))},
    }});
    InfoPairs ratings;
    for (const Rating& rating : RATINGS) {
        // The raw 32 bits are read as signed, so 0xFFFFFFFF is -1 and rates low; an unreadable
        // value becomes 0 and rates low too.
        const auto v = static_cast<std::int32_t>(
            ctx.data.data_image.u32_at(personality_entry(p) + rating.at).value_or(0));
        ratings.pairs.emplace_back(tr(lang, rating.label), rating_word(lang, v));
    }
    page.left.push_back(std::move(ratings));

    const std::string shares = tr(lang, "Shares");
    const std::string value = tr(lang, "Value");
    const std::string company_title = lng_text(lang, 178, "Company");
    const std::string price_title = lng_text(lang, 1005, "Price");
    const InfoColumnSpec specs[] = {{company_title, 3.0f, false},
                                    {shares, 1.8f, true},
                                    {price_title, 1.6f, true},
                                    {value, 2.0f, true}};
    InfoTable holdings{lng_text(lang, 40, "Stock Holdings"), info_columns(specs), {}, {}};
    double stock = 0;
    double leverage = 0;
    // Never past the roster the block holds, nor past the person's slots.
    const std::int64_t slots = sim::state_company_count(map.state);
    for (std::int64_t s = 0; s < slots; ++s) {
        // Holding slot s belongs to the company at roster position s, not to company id s; the id
        // is looked up from the roster below.
        const std::int32_t h = r->get_or_zero(PgPerson::holdings[static_cast<std::size_t>(s)]);
        if (h == 0) continue;
        const auto id = static_cast<std::uint32_t>(sim::state_roster_company(map.state, s));
        // Stays 0 when the company has no record or no price. The holding is still listed, but
        // adds nothing to the sums.
        double price = 0;
        if (const auto c = sim::find_record<sim::CompanyRecord>(map, id)) {
            const CompanyFinanceView view = company_finance_view(ctx, c->bytes());
            if (view.priced != 0) price = view.share_price;
        }
        const double worth = price * h;
        stock += worth;
        // Long holdings count half their worth, short ones one and a half times theirs. At a price
        // of 20, 100 shares are worth 2000 and add 1000, while -100 shares are worth -2000 and add
        // -3000.
        leverage += worth * (h > 0 ? 0.5 : 1.5);
        holdings.rows.push_back(
            {company_name(ctx.sim, id), format_count(h), format_money(price), format_money(worth)});
        holdings.row_ids.push_back(id);
    }
    // Stock may be negative through short holdings, and then lowers both net worth and purchasing
    // power below the cash.
    const double cash = r->get_or_zero(PgPerson::cash);
    page.right.push_back(InfoPairs{{
        {lng_text(lang, 31, "Cash"), format_money(cash)},
        {lng_text(lang, 41, "Stock"), format_money(stock)},
        {lng_text(lang, 181, "Net Worth"), format_money(stock + cash)},
        {lng_text(lang, 2261, "Purchasing Power"), format_money(leverage + cash)},
    }});
    if (holdings.rows.empty())
        page.right.push_back(InfoText{tr(lang, "No stock holdings.")});
    else
        page.right.push_back(std::move(holdings));
    return page;
}

std::optional<std::uint8_t> person_portrait(const InfoCtx& ctx, std::uint32_t person) {
    const auto r = sim::find_record<PgPerson>(ctx.sim.map, person);
    if (!r) return std::nullopt;
    if (r->size() > PLAYER_SHORT_PORTRAIT) {
        const std::uint8_t own = r->get_or_zero(PgPerson::persona_copy);
        // Only 1 to 40 overrides the personality's portrait; 0 or a larger value falls through to
        // the data image.
        if (own >= 1 && own <= PORTRAIT_LAST) return own;
    }
    const std::uint8_t portrait =
        ctx.data.data_image.u8_at(personality_entry(personality_of(*r))).value_or(0);
    return std::min(portrait, PORTRAIT_LAST);
}

// Follows the company's chairman id to the person, so a chairman id without a person record also
// gives none.
std::optional<std::uint8_t> company_chairman_portrait(const InfoCtx& ctx, std::uint32_t company) {
    const auto c = sim::find_record<sim::CompanyRecord>(ctx.sim.map, company);
    if (!c) return std::nullopt;
    const std::int32_t chairman = c->get_or_zero(sim::CompanyRecord::chairman);
    if (chairman <= 0) return std::nullopt;
    return person_portrait(ctx, static_cast<std::uint32_t>(chairman));
}

}  // namespace kelbo::game
