// Once per frame the simulation's notices reach the player: each becomes an
// event-history entry, a sound cue with its caption and, as the Notices
// options allow, a pop-up; at a scenario's end come the medal, the high
// score, the outcome video and the game-over page; a pending choice shows
// as a message box on top of all.
#include "game/state/dialogs/notices/notice_drain.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "formats/text/latin1.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/options/options_actions.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/saves/hiscore.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/lang.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "game/state/dialogs/notices/notice_text.hpp"
#include "game/state/dialogs/notices/record_setter.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {
namespace {

// Stands for no outcome to show. It lies above the levels 0 to 3 that drain_notices acts on, and
// also replaces the real level once the game is over.
constexpr std::uint8_t DRAIN_OUTCOME_NONE = 255;
// A rule message with this trigger makes drain_notices return true.
constexpr std::uint8_t DRAIN_TRIGGER_BRIEFING = 6;
constexpr float DRAIN_CAPTION_SECONDS = 3.5f;

// The caption is a view that owns nothing, so it must point at text that lives as long as the
// program, as the literals in the table below do.
struct DrainNoticeCue {
    std::uint8_t kind;
    std::uint8_t cue;
    std::string_view caption;
};
// Looked up by notice kind, not by position. A kind without a row here plays no sound and shows no
// caption.
constexpr DrainNoticeCue DRAIN_NOTICE_CUES[] = {
    {2, 8, "♪ Newspaper Published"}, {8, 27, "♪ Stock Bought"},  {17, 30, "♪ Station Bell"},
    {18, 32, "♪ Train Breakdown"},   {19, 33, "♪ Train Crash!"}, {20, 34, "♪ Train Robbed!"},
    {21, 31, "♪ Station Bell"},
};

std::string drain_ok_label(const Lang& lang) {
    return lng_text(lang, 451, "OK");
}

// The one button just closes the box and sends no answer to the simulation, so this is for news
// and not for choices.
Dialog drain_plain_box(const Lang& lang, std::string text) {
    return message_box_dialog("", std::move(text),
                              {message_button(drain_ok_label(lang), ButtonAction::Close)});
}

// The answer buttons of a choice: the first label (OK when empty) and,
// only when it is not empty, the second.
std::vector<MessageButton> drain_answer_buttons(const Lang& lang, const std::string& first,
                                                const std::string& second,
                                                std::uint32_t message_id) {
    // The numbers 0 and 1 tell which answer was pressed, and the message id ties the button to its
    // choice. Labels "Yes" and "No" give two buttons; two empty labels give a single OK that
    // answers 0.
    std::vector<MessageButton> buttons = {message_button(
        first.empty() ? drain_ok_label(lang) : first, ButtonAction::AnswerChoice, 0, message_id)};
    if (!second.empty())
        buttons.push_back(message_button(second, ButtonAction::AnswerChoice, 1, message_id));
    return buttons;
}

// A box is recognised by its buttons, not by its text: one answer button with this id is enough.
// The id that drain_answer_buttons puts in must therefore stay the button's value.
bool drain_answers_message(const Dialog& d, std::uint32_t message_id) {
    const MessageBoxDialog* box = d.as<MessageBoxDialog>();
    if (!box) return false;
    return std::ranges::any_of(box->buttons, [&](const MessageButton& b) {
        return b.action == action_code(ButtonAction::AnswerChoice) && b.value == message_id;
    });
}

// Leaves the choice pending in the world and just builds a box for it, so the same choice is met
// again on later frames until it is cleared elsewhere.
std::optional<Dialog> drain_choice_dialog(const App& app, const GameSession& g) {
    const sim::World& world = g.world;
    if (!world.pending_choice) return std::nullopt;
    const std::uint32_t id = world.pending_id;
    // Without this test a new box for the same choice would be stacked up on each frame.
    if (std::ranges::any_of(g.dialogs,
                            [&](const Dialog& d) { return drain_answers_message(d, id); }))
        return std::nullopt;
    const sim::ScenarioMessage& m = *world.pending_choice;
    return message_box_dialog("", m.text, drain_answer_buttons(app.lang, m.text2, m.text3, id));
}

// The text ends at the first NUL or, if there is none, at the end of the buffer. The bytes are
// Latin-1 and have to be converted before they are shown.
std::string drain_bytes_text(const formats::Bytes& bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return formats::latin1_to_string(formats::ByteView(bytes.data(), end - bytes.begin()));
}

// Casting a double that does not fit into a 64-bit integer is undefined in C++, so the cases out
// of range are settled before the cast. What fits is cut toward zero: 1999.9 becomes 1999.
std::int64_t drain_saturated_score(double cash) {
    // Infinity is caught here along with NaN and scores 0, not the largest value.
    if (!std::isfinite(cash)) return 0;
    constexpr double top = 9223372036854775807.0;  // rounds to 2^63
    // The comparison includes equality because top is 2^63 itself, one more than the largest
    // 64-bit integer.
    if (cash >= top) return std::numeric_limits<std::int64_t>::max();
    if (cash <= -top) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(cash);
}

// Returning nullopt means no pop-up; the history entry and the cue do not depend on it. The text
// passed in is the one made for the history, which some kinds show as it is and others replace
// with wording of their own.
std::optional<Dialog> drain_pop_up(App& app, const Notice& n, const std::string& text) {
    const Lang& lang = app.lang;
    return std::visit(
        [&](const auto& f) -> std::optional<Dialog> {
            using T = std::decay_t<decltype(f)>;
            namespace k = notice;
            if constexpr (std::is_same_v<T, k::RuleMessage>) {
                // Display 0 is a plain box and 1 a newspaper with the second text under the first.
                // Any other value is a choice, where the second and third texts are the button
                // labels.
                if (f.display == 0) return drain_plain_box(lang, f.text);
                if (f.display == 1) return newspaper_dialog(f.text, f.text2, "");
                // The world raises an interactive choice itself; the drain
                // shows it as the pending choice.
                if (app.await_choices) return std::nullopt;
                // Here the buttons carry the rule's trigger in the place where a pending choice
                // has its message id.
                return message_box_dialog("", f.text,
                                          drain_answer_buttons(lang, f.text2, f.text3, f.trigger));
            } else if constexpr (std::is_same_v<T, k::ClassicText>) {
                return drain_plain_box(lang, lng_text(lang, f.lng_id, ""));
            } else if constexpr (std::is_same_v<T, k::EconomyChange>) {
                // The headlines for the states are the five texts 1215 to 1219. The minimum keeps
                // a larger state on the last of them: state 2 takes 1217, state 9 takes 1219.
                return newspaper_dialog(
                    lng_text(lang, 1215 + std::min<std::uint32_t>(f.state, 4), ""), "", text);
            } else if constexpr (std::is_same_v<T, k::NewBuildingType>) {
                return newspaper_dialog(lng_text(lang, 920 + f.type, ""), "", text);
            } else if constexpr (std::is_same_v<T, k::BonusOffer>) {
                // The city name needs the info context; without one the newspaper appears with an
                // empty headline but keeps its text.
                const std::optional<InfoCtx> ctx = info_ctx(app);
                return newspaper_dialog(ctx ? city_name(ctx->sim, std::max(f.place, 0)) : "", "",
                                        text);
            } else if constexpr (std::is_same_v<T, k::Bankruptcy>) {
                return drain_plain_box(lang, text);
            } else if constexpr (std::is_same_v<T, k::MergerVote> ||
                                 std::is_same_v<T, k::ChairmanshipVote>) {
                std::string title;
                if constexpr (std::is_same_v<T, k::MergerVote>)
                    title = f.succeeded ? lng_text(lang, 24, "Merger Succeeds!!!")
                                        : lng_text(lang, 25, "Merger Fails!!!");
                else
                    title = f.succeeded ? lng_text(lang, 26, "New Chairman Takes Over!!!")
                                        : lng_text(lang, 28, "Chairmanship Takeover Fails!!!");
                // Just the title goes through lng_unescape. The tally rows are added afterwards,
                // so names in them are shown as they are.
                std::string body = lng_unescape(title);
                for (const std::string& row : vote_tally(app, f.in_favour, f.against))
                    body += "\n" + row;
                return drain_plain_box(lang, std::move(body));
            } else if constexpr (std::is_same_v<T, k::MarginCallWarning> ||
                                 std::is_same_v<T, k::MarginCallAction>) {
                const GameSession* g = app.game();
                const std::optional<LocalPlayerInfo> me =
                    g ? local_player_info(g->world) : std::nullopt;
                // A margin notice pops up just for the human player it concerns. The test for a
                // person below 1 has to come before the cast, which would turn a negative id into
                // a large positive one.
                if (!me || !me->human || f.person < 1 ||
                    me->person != static_cast<std::uint32_t>(f.person))
                    return std::nullopt;
                return drain_plain_box(lang, finance_news_text(app, n));
            } else if constexpr (std::is_same_v<T, k::DividendSuspended> ||
                                 std::is_same_v<T, k::DividendCut>) {
                return drain_plain_box(lang, finance_news_text(app, n));
            } else if constexpr (std::is_same_v<T, k::TrainArrival>) {
                // An ordinary arrival still has its history entry and its bell; a speed record
                // alone earns a dialog.
                if (!f.speed_record) return std::nullopt;
                return record_setter_dialog(lang, f.speed, static_cast<std::uint32_t>(f.train));
            } else if constexpr (std::is_same_v<T, k::TrainBreakdown>) {
                return drain_plain_box(
                    lang,
                    fill_placeholders(lng_text(lang, 2222, "Train #%1 has suffered a breakdown!"),
                                      {std::to_string(f.train_number)}));
            } else if constexpr (std::is_same_v<T, k::TrainCrash>) {
                return drain_plain_box(
                    lang, fill_placeholders(lng_text(lang, 2223, "Train #%1 has crashed!"),
                                            {std::to_string(f.train_number)}));
            } else if constexpr (std::is_same_v<T, k::TrainRobbery>) {
                if (f.robber)
                    return drain_plain_box(
                        lang,
                        fill_placeholders(lng_text(lang, 2224, "Train #%1 has been robbed by %2!"),
                                          {std::to_string(f.train_number), *f.robber}));
                return drain_plain_box(
                    lang, fill_placeholders(lng_text(lang, 2225, "Train #%1 has been robbed!"),
                                            {std::to_string(f.train_number)}));
            } else if constexpr (std::is_same_v<T, k::RobbersCaptured>) {
                std::string headline = lng_text(lang, 2227, "Train Robbers Captured!");
                if (f.robber) {
                    // This text marks the name with %s, while fill_placeholders is given numbered
                    // marks, so "%s Captured!" is first turned into "%1 Captured!". Both marks are
                    // two characters long, so the search can go on right behind the one just
                    // replaced.
                    std::string pattern = lng_text(lang, 2226, "%s Captured!");
                    for (std::size_t at = pattern.find("%s"); at != std::string::npos;
                         at = pattern.find("%s", at + 2))
                        pattern.replace(at, 2, "%1");
                    headline = fill_placeholders(pattern, {*f.robber});
                }
                return newspaper_dialog(
                    std::move(headline),
                    lng_text(lang, 2228, "Decrease in train robberies expected."), "");
            } else {
                return std::nullopt;
            }
        },
        n.fields);
}

// The sound is queued as a request and not played here. There is one caption slot: when several
// notices with cues arrive in one frame, each sound is queued but the last caption replaces those
// before it.
void drain_play_cue(App& app, GameSession& g, std::uint8_t kind) {
    for (const DrainNoticeCue& c : DRAIN_NOTICE_CUES) {
        if (c.kind != kind) continue;
        app.audio_requests.push_back(AudioRequest::play_cue(c.cue));
        if (app.config.accessibility.sound_subtitles) {
            g.caption_text = tr(app.lang, c.caption);
            g.caption_timer = DRAIN_CAPTION_SECONDS;
        }
        return;
    }
}

// Does nothing without a simulation, a high score file or a company of the player's own, so a seat
// that merely watches leaves no entry.
void drain_write_high_score(App& app, GameSession& g, std::uint8_t level) {
    if (!g.world.sim || !app.hiscores.file) return;
    const std::optional<std::int32_t> company = player_company_id(app);
    if (!company) return;
    const sim::Sim& sim = *g.world.sim;
    HiscoreEntry entry;
    entry.company = app.data_tables ? company_name(sim, *company) : std::string();
    entry.scenario = g.scenario_name;
    // The score is the company's cash at this moment, cut to a whole number within the 64-bit
    // range.
    entry.score = drain_saturated_score(sim_company_cash(sim, *company));
    const std::int32_t clock = g.world.clock;
    // A year is 483840 clock units and a month 40320, which makes 12 months. A clock of 524160
    // gives year 1 with 40320 left over, and so month 2; the added 1 makes months run from 1 to
    // 12.
    entry.year = static_cast<std::uint16_t>(clock / 483840);
    entry.month = static_cast<std::uint8_t>((clock % 483840) / 40320 + 1);
    // Levels count from 0 and medals from 1, the same shift that drain_run_outcome uses for the
    // campaign medal.
    entry.medal = static_cast<std::uint8_t>(level + 1);
    // Read afresh from the file just before the insert, so the new entry joins what is stored
    // there and not an older table in memory.
    HiscoreTable table = load_hiscores(*app.hiscores.file);
    app.hiscores.placed = insert_hiscore(table, std::move(entry));
    // The write goes through a temporary file: a failure keeps the old table.
    if (auto saved = save_hiscores(*app.hiscores.file, table); !saved)
        g.set_status("Cannot save the high score: " + saved.error().message());
    // The table in memory takes the new entry even when the write failed, so it can still be
    // shown; the status line tells the player that it was not saved.
    app.hiscores.table = std::move(table);
}

// The medal, the high score and the video of the outcome, and its page.
Dialog drain_run_outcome(App& app, GameSession& g, std::uint8_t level, const std::string& seat_text,
                         bool another_won) {
    // Levels 0 to 2 are wins and earn medals 1 to 3; level 3 is the loss and earns none.
    if (level <= 2) app.record_campaign_medal(static_cast<std::uint8_t>(level + 1));
    std::string text = seat_text;
    // A text meant for this seat goes first. The general line about another winner is used just
    // when that text is empty.
    if (seat_text.empty() && another_won)
        text = lng_text(app.lang, 2691, "Another player has won the game.");
    // Makes the outcome run once: drain_notices reads this flag and from then on takes the level
    // as none.
    g.game_over = true;
    g.autosave_blocked = true;
    if (level == 3) {
        if (app.videos_allowed) app.video_start("scenlose");
    } else {
        // The score is written whether or not videos are allowed; that setting affects the video
        // alone.
        drain_write_high_score(app, g, level);
        if (app.videos_allowed) app.video_start("scenwin");
    }
    return game_over_dialog(level, std::move(text));
}

// A network game shows a notice for a company, its trains or a person only
// on the computer whose seat plays them: every computer raises the notices
// of every human company alike. A seat without a company sees the world's
// news only.
bool drain_for_this_seat(const sim::World& world, const Notice& n) {
    // Outside a network session nothing is filtered, so notices about other companies are shown as
    // well.
    if (!world.session || !world.sim) return true;
    const std::optional<NoticeAddressee> to = notice_addressee(*world.sim, n);
    if (!to) return true;
    const std::optional<LocalPlayerInfo> me = local_player_info(world);
    // A notice with an addressee stays hidden while the local player is not known.
    if (!me) return false;
    const auto id = static_cast<std::uint32_t>(to->id);
    // The test for 0 matters because an arrival whose train is gone has company 0, and so has a
    // seat without a company. Compared alone, the two would match.
    return to->person ? me->person == id : me->company != 0 && me->company == id;
}

}  // namespace

// Works in a fixed order: take the lists, decode, open votes, read the outcome and the choice,
// gather the dialogs, and push them at the end. The result tells whether a briefing message was
// among the notices, not whether anything was shown.
bool drain_notices(App& app) {
    GameSession* g = app.game();
    if (!g) return false;
    std::vector<sim::Notice> records;
    std::vector<sim::ScenarioMessage> messages;
    std::vector<sim::VoteNotice> votes;
    if (g->world.sim) {
        // Taking the lists out leaves empty ones behind, so no notice is handled twice. The side
        // lists are taken even when there are no records, which drops entries that nothing refers
        // to.
        records = std::exchange(g->world.sim->notices, {});
        messages = std::exchange(g->world.sim->scenario_messages, {});
        votes = std::exchange(g->world.sim->vote_notices, {});
    }
    // The records read their side entries from a Sim that holds them; each
    // keeps the minute it was raised at, for its date.
    std::vector<std::pair<Notice, std::int32_t>> taken;
    if (!records.empty()) {
        sim::Sim& sim = *g->world.sim;
        // The records hold indices into these two lists, so the lists go back into the Sim while
        // decoding runs and are cleared after it. Clearing them earlier would leave rule messages
        // without text and votes without their rows.
        std::swap(sim.scenario_messages, messages);
        std::swap(sim.vote_notices, votes);
        // A notice that is unknown or meant for another seat is dropped here, before it can leave
        // a history entry, a cue or a pop-up.
        for (const sim::Notice& r : records)
            if (auto n = decode_notice(sim, r); n && drain_for_this_seat(g->world, *n))
                taken.emplace_back(std::move(*n), r.minute);
        sim.scenario_messages.clear();
        sim.vote_notices.clear();
    }
    open_pending_votes(app);
    // The call above works on the whole app, so the session pointer is fetched again and not
    // trusted to be the same.
    g = app.game();
    if (!g) return false;

    const std::uint8_t level = g->game_over ? DRAIN_OUTCOME_NONE : g->world.local_outcome_level();
    const std::string seat_text = drain_bytes_text(g->world.local_outcome_text());
    const bool another_won = g->world.local_outcome_flag() != 0;

    std::optional<Dialog> choice = drain_choice_dialog(app, *g);
    // On most frames there is nothing to do, and this return spares the rebuild of the interface.
    // The test looks at the raw records, so a frame whose notices were all filtered out still goes
    // on.
    if (!choice && records.empty() && level == DRAIN_OUTCOME_NONE) return false;

    // Judged from the notices themselves, so a briefing counts even when the player's options
    // suppress its pop-up.
    const bool briefing = std::ranges::any_of(taken, [](const auto& t) {
        const auto* m = std::get_if<notice::RuleMessage>(&t.first.fields);
        return m && m->trigger == DRAIN_TRIGGER_BRIEFING;
    });

    // Dialogs are gathered here first and reach the session together, after the outcome page has
    // been put in front of them.
    std::vector<Dialog> pending;
    for (const auto& [n, minute] : taken) {
        const NoticeCategory category = *notice_category(n.kind());
        const std::string text = notice_text(app, n);
        std::string summary = message_summary_line(text);
        // A notice without a summary line gets no history entry, but its cue and pop-up still
        // follow.
        if (!summary.empty() && app.game()) {
            // Places are named and found with the classic data record.
            const bool place_kind = n.kind() == 3 || n.kind() == 4 || n.kind() == 6;
            std::optional<std::pair<std::int32_t, std::int32_t>> location;
            if (g->world.sim && (!place_kind || app.data_tables))
                location = notice_location(*g->world.sim, n);
            add_event_history_at(app, minute, category, location, std::move(summary),
                                 trim_white_space(text));
        }
        // Comes before the options test, so a category whose pop-ups are switched off is still
        // heard.
        drain_play_cue(app, *g, n.kind());
        if (!notices_option(app.config.notices, category)) continue;
        if (auto d = drain_pop_up(app, n, text)) pending.push_back(std::move(*d));
    }

    // The value for no outcome is 255 and fails this test. The page goes to the front of the list,
    // so the notices of the same frame lie above it and are seen first.
    if (level <= 3)
        pending.insert(pending.begin(), drain_run_outcome(app, *g, level, seat_text, another_won));

    // Fetched again because the outcome and the pop-ups were run with the whole app. If the
    // session is gone, the gathered dialogs have no owner and are dropped.
    g = app.game();
    if (!g) {
        app.rebuild_ui();
        return false;
    }
    for (Dialog& d : pending) {
        // Serials are handed out in the order of pushing, so each dialog has a higher one than
        // those below it.
        d.serial = g->next_dialog_serial++;
        g->dialogs.push_back(std::move(d));
    }
    // Pushed last, so the choice lies above the outcome page and the pop-ups of this frame.
    if (choice) {
        choice->serial = g->next_dialog_serial++;
        g->dialogs.push_back(std::move(*choice));
    }
    app.rebuild_ui();
    return briefing;
}

}  // namespace kelbo::game
