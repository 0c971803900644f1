/*
 * Turns a notice into one line of text by visiting the variant that holds its fields. A kind with
 * a branch of its own mostly picks a classic text by number, with an English default beside it,
 * and fills the numbered placeholders with names and figures. The names come from one set of
 * lookups built per call around an optional info context, and without that context they are empty.
 * Kinds without a branch are handed on whole to the finance news.
 */
#include "game/state/dialogs/notices/notice_text.hpp"

#include "formats/exe/exe_tables.hpp"
#include "game/app/app.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {
namespace {

// Every "%s" of a classic text made the placeholder %1.
std::string text_percent_s_as_first(std::string text) {
    // The replacement is as long as what it replaces, so stepping on by 2 lands just behind it and
    // nothing is scanned twice. Several "%s" in one text would all become the same first
    // placeholder.
    for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2))
        text.replace(at, 2, "%1");
    return text;
}

// The record's text is also the pop-up's, which goes on to ask for a name
// after the figure: the one-line message keeps it up to the paragraph with
// the figure, its paragraphs joined by spaces.
std::string speed_record_line(std::string pattern) {
    // The cut falls on the first blank line behind the figure. "...speed record:\n\n%1 mph\n\nWhat
    // should we..." ends after "mph", while the blank line before the figure stays. A pattern
    // without a figure, or without a paragraph after it, is kept whole.
    if (const std::size_t figure = pattern.find("%1"); figure != std::string::npos)
        if (const std::size_t end = pattern.find("\n\n", figure); end != std::string::npos)
            pattern.resize(end);
    // A line feed becomes a space only when the line has text that does not already end in one, so
    // "record:\n\n%1 mph" gives "record: %1 mph" and leading feeds vanish. Spaces of the pattern
    // itself are copied unchanged.
    std::string line;
    for (const char c : pattern)
        if (c != '\n')
            line.push_back(c);
        else if (!line.empty() && line.back() != ' ')
            line.push_back(' ');
    return line;
}

// Holds the app by reference, so it must not outlive the call it was built for. The context is
// taken once and shared by all the name lookups of that notice.
struct NoticeTextLookups {
    const App& app;
    std::optional<InfoCtx> ctx;

    std::string lng(std::uint32_t id, std::string_view english) const {
        return lng_text(app.lang, id, english);
    }
    // A negative number is raised to 0 before the lookup, here and in the three lookups below.
    // Number 0 is therefore looked up like any other, and a caller for whom it means "none" has to
    // test for that first.
    std::string city(std::int32_t place) const {
        return ctx ? city_name(ctx->sim, std::max(place, 0)) : std::string();
    }
    std::string company(std::int32_t id) const {
        return ctx ? company_name(ctx->sim, std::max(id, 0)) : std::string();
    }
    std::string chairman(std::int32_t id) const {
        return ctx ? company_chairman_name(*ctx, std::max(id, 0)) : std::string();
    }
    std::string station(std::int32_t id) const {
        return ctx ? station_name(*ctx, std::max(id, 0)) : std::string();
    }
};

}  // namespace

std::string notice_text(const App& app, const Notice& n) {
    const NoticeTextLookups t{app, info_ctx(app)};
    // The lambda is compiled once for each kind of notice, and "if constexpr" drops the branches
    // of the other kinds, so a branch may use fields that only its own type has. The spelled-out
    // return type makes all of them agree on a string.
    return std::visit(
        [&](const auto& f) -> std::string {
            using T = std::decay_t<decltype(f)>;
            namespace k = notice;
            if constexpr (std::is_same_v<T, k::RuleMessage>) {
                return f.text;
            } else if constexpr (std::is_same_v<T, k::ClassicText>) {
                // The number comes from the notice itself, so there is no English wording to offer
                // as the default here.
                return t.lng(f.lng_id, "");
            } else if constexpr (std::is_same_v<T, k::EconomyChange>) {
                // Capped at 4 so that the text number stays within 1215 to 1219: a state of 2
                // reads text 1217, and a state of 9 reads 1219 like a state of 4.
                const std::uint32_t state = std::min<std::uint32_t>(f.state, 4);
                return tr_fmt(app.lang, "The economy is now: %1.", {t.lng(1215 + state, "")});
            } else if constexpr (std::is_same_v<T, k::NewBuildingType>) {
                // A place below 1 means that no town is named. It must be caught here, because the
                // city lookup would turn a negative place into record 0 and give a name for it.
                if (f.place < 1)
                    return t.lng(95, "A new type of building was built for the first time");
                return fill_placeholders(
                    t.lng(94, "A new type of building was built for the first time near %1:"),
                    {t.city(f.place)});
            } else if constexpr (std::is_same_v<T, k::BonusOffer>) {
                return fill_placeholders(t.lng(226,
                                               "%1 has offered a bonus of %2 to the first "
                                               "railroad that connects it to another town!"),
                                         {t.city(f.place), format_money(f.amount)});
            } else if constexpr (std::is_same_v<T, k::CompanyStarted>) {
                // The one company number feeds both placeholders: the chairman's name goes first,
                // the company's second.
                return fill_placeholders(t.lng(166, "%1 has just started the %2."),
                                         {t.chairman(f.company), t.company(f.company)});
            } else if constexpr (std::is_same_v<T, k::Connection>) {
                return fill_placeholders(
                    t.lng(240, "%1 has connected %2 to %3."),
                    {t.company(f.company), t.city(f.place), t.city(f.second_place)});
            } else if constexpr (std::is_same_v<T, k::Bankruptcy>) {
                return fill_placeholders(t.lng(182, "%1 has declared bankruptcy!"),
                                         {t.company(f.company)});
            } else if constexpr (std::is_same_v<T, k::StockSplit>) {
                return fill_placeholders(t.lng(169, "The stock of %1 has split %2 for 1!"),
                                         {t.company(f.company), std::to_string(f.factor)});
            } else if constexpr (std::is_same_v<T, k::TrainArrival>) {
                // A record replaces the arrival text altogether, so the train number, station and
                // revenue do not appear in it. The pattern is shortened before it is filled, since
                // the shortening looks for "%1".
                if (f.speed_record)
                    return fill_placeholders(
                        speed_record_line(t.lng(68, "New speed record: %1 mph")),
                        {std::to_string(f.speed)});
                const std::string title = fill_placeholders(t.lng(130, "Train #%1 Arrival"),
                                                            {std::to_string(f.train_number)});
                // Tested before the lookup, which would otherwise clamp a missing station to
                // record 0 and name it.
                const std::string name = f.station >= 1 ? t.station(f.station) : std::string();
                const std::string money = format_money(f.revenue);
                // The name is empty for a missing station and also without an info context. Train
                // 7 then reads "Train #7 Arrival: " and the money; with a station the name follows
                // the colon and the money goes in brackets.
                if (name.empty()) return title + ": " + money;
                return title + ": " + name + " (" + money + ")";
            } else if constexpr (std::is_same_v<T, k::TrainBreakdown>) {
                return fill_placeholders(t.lng(2222, "Train #%1 has suffered a breakdown!"),
                                         {std::to_string(f.train_number)});
            } else if constexpr (std::is_same_v<T, k::TrainCrash>) {
                return fill_placeholders(t.lng(2223, "Train #%1 has crashed!"),
                                         {std::to_string(f.train_number)});
            } else if constexpr (std::is_same_v<T, k::TrainRobbery>) {
                // The robber is optional, and the texts with and without a name are separate
                // entries, so a missing name leaves no gap in the sentence.
                if (f.robber)
                    return fill_placeholders(t.lng(2224, "Train #%1 has been robbed by %2!"),
                                             {std::to_string(f.train_number), *f.robber});
                return fill_placeholders(t.lng(2225, "Train #%1 has been robbed!"),
                                         {std::to_string(f.train_number)});
            } else if constexpr (std::is_same_v<T, k::RobbersCaptured>) {
                // This text marks the name with "%s" while the filler works on numbered
                // placeholders, so it is converted first: "%s Captured!" becomes "%1 Captured!".
                if (f.robber)
                    return fill_placeholders(text_percent_s_as_first(t.lng(2226, "%s Captured!")),
                                             {*f.robber});
                return t.lng(2227, "Train Robbers Captured!");
            } else {
                // Gets the whole notice, not just its fields. A kind added to the variant without
                // a branch above still compiles and ends up here.
                return finance_news_text(app, n);
            }
        },
        n.fields);
}

}  // namespace kelbo::game
