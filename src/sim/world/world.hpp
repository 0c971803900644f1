#pragma once
// The world folder: the World and its Sim (this header, with their
// operations in world_*.cpp), the command vocabulary and its text form
// (command.hpp, command_text.hpp) and the notice record (notice.hpp).
//
// The World, the one object through which the program touches the
// simulation, and the Sim, the running simulation state it owns.
//
// Every operation that runs simulation code takes the Sim out of the World,
// runs the code with the Sim and the World as two arguments, and puts the Sim
// back; code that looks for the Sim through the World meanwhile finds none.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "sim/core/box.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/pow.hpp"
#include "sim/fincmd/fincmd.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/network/net.hpp"
#include "sim/scenario/rules/message.hpp"
#include "sim/tick/trigger.hpp"
#include "sim/towns/growth.hpp"
#include "sim/trainstep/scratch.hpp"
#include "sim/world/command.hpp"
#include "sim/world/notice.hpp"

namespace kelbo::formats {
struct PcxImage;
}

namespace kelbo::sim {

struct NewGameSetup;
struct BondRow;
struct BondOffer;
struct StockQuote;
struct TradeQuote;
struct ManagerOffer;
struct DividendInfo;
struct PendingVote;
struct ChallengeOptions;
struct PassSteps;
struct PlaceForm;
struct TerritoryForm;
enum class EditorRefusal : std::uint8_t;

// The static tables of the classic executable. They never change once
// loaded, so every Sim (and every copy of one) shares one instance.
using SharedTables = std::shared_ptr<const formats::ExeTables>;

struct RosterEntry {
    std::uint32_t person = 0;
    std::uint8_t level = 0;  // 1..4
    std::uint8_t flag = 2;   // 0 or 1; 2 = no outcome
    friend bool operator==(const RosterEntry&, const RosterEntry&) = default;
};

// The whole of a resolved vote that its notice's 128 bytes cannot hold:
// both names uncut and each side's holders.
struct VoteNotice {
    std::string first_name;
    std::string second_name;
    BallotResult tally;
    friend bool operator==(const VoteNotice&, const VoteNotice&) = default;
};

struct Sim {
    // Defined in the source: a file that copies, moves or drops one calls
    // them instead of compiling them again.
    Sim();
    Sim(const Sim&);
    Sim(Sim&&);
    Sim& operator=(const Sim&);
    Sim& operator=(Sim&&) noexcept;
    ~Sim();

    formats::Map map;
    std::vector<formats::IndustryTypeRow> industry_inputs;  // rows of the current year
    std::vector<Notice> notices;
    TrainStepScratch scratch;
    std::vector<RosterEntry> roster;
    std::optional<ScenarioState> scenario_state;
    std::optional<formats::Bytes> ground_flags;  // whole-map cache
    // When set, ground_flags holds only the blocks marked nonzero here (see
    // sim/map/ground_blocks.hpp); the others are built on first need.
    std::optional<formats::Bytes> ground_blocks;
    std::optional<JunctionGrid> junction_window;  // around a building being placed
    SharedTables tables;
    StepCounters step_counters;
    StepTimes step_times;
    DeviationNotes deviation_notes;
    std::uint64_t industry_slots = 0;
    std::uint64_t fix_bits = 0;
    std::optional<TileRect> shade_dirty;
    // Set when construction left the station networks to be renumbered.
    bool sim_networks_changed = false;
    // Powers already computed, kept for the share prices that readers of a
    // const Sim quote; a pure function's memory, so it may change under const.
    mutable PowMemo pow_memo;

    // Scenario rule messages. The message log is open (an empty text) only
    // while the year end fires the status-line trigger: fired status-line
    // rules append their text to it instead of posting a notice, and it goes
    // into the year's history record. A notice whose texts do not fit its
    // 128 bytes names its entry in `scenario_messages`, which keeps the
    // whole message.
    std::optional<formats::Bytes> message_log;
    std::vector<ScenarioMessage> scenario_messages;
    // The vote notices' entries, named by index from the notice; emptied
    // with the notice list.
    std::vector<VoteNotice> vote_notices;

    // Runs the cost and permission check of a construction command and, when
    // it passes, applies it; bit 0 of the result = refused, bits 8..15 the
    // refusal code.
    std::uint64_t run_build_command(World& world, const BuildCommand& command);
};

// Queues a notice raised now: at the minute of the Sim's own date copy,
// which every peer of a network game steps alike.
void raise_notice(Sim& sim, Notice notice);

// The code of a call made while no simulation is loaded (refused, no such
// object).
inline constexpr std::uint64_t NO_SIM = 2817;

inline constexpr std::uint8_t SCENARIO_NO_MEDAL = 255;

// A construction command that `World::apply` ran in a network session, with
// its result word.
struct AppliedBuild {
    BuildCommand command;
    std::uint64_t result = 0;
};
// The most applied commands a World keeps for a game that does not take them.
inline constexpr std::size_t APPLIED_BUILDS_KEPT = 256;

// The ConsistCars command that gives the train (at the stop, 255 for all of
// them) the first up to 8 car bytes, the rest 0xFF.
BuildCommand consist_cars_command(std::int32_t train, std::uint8_t stop,
                                  std::span<const std::uint8_t> cars);

struct World {
    // Defined in the source: a file that copies, moves or drops one calls
    // them instead of compiling them again.
    World() noexcept;
    World(const World&);
    World(World&&) noexcept;
    World& operator=(const World&);
    World& operator=(World&&) noexcept;
    ~World();

    std::vector<MergerProposal> merger_proposals;
    std::vector<Election> elections;
    std::vector<std::uint8_t> answers;
    std::optional<ScenarioMessage> raised_choice;
    std::optional<ScenarioMessage> pending_choice;
    std::uint32_t pending_id = 0;
    std::uint64_t answer_cursor = 0;
    std::uint32_t next_choice_id = 0;
    bool choice_rules = false;
    bool probe = false;
    std::optional<WorldSession> session;
    Box<Sim> sim;
    Box<Sim> undo_sim;  // the copy taken before the last undoable build command
    std::array<std::uint32_t, 2> undo_rng{};
    std::int32_t clock = 0;
    std::uint32_t seed_word = 0;
    std::uint32_t crt_rng = 0;
    std::uint32_t game_seed = 0;
    std::uint8_t speed = 0;
    std::uint8_t saved_speed = 0;
    // What the last financial command applied through `apply` did, for the
    // dialog that sent it; a network game applies it later or never here.
    std::optional<FinanceOutcome> last_finance;
    // The construction commands applied through `apply` in a network
    // session, oldest first: a network game applies a player's command later,
    // in the host's order, and the screen that sent it learns here what it
    // did. The game takes them every frame; past APPLIED_BUILDS_KEPT the
    // oldest go.
    std::vector<AppliedBuild> applied_builds;

    // Builders.
    static World build(const formats::Map& map, SharedTables tables, std::uint32_t seed_word,
                       std::uint32_t crt_rng);
    static World from_loaded(const formats::Map& map, SharedTables tables, std::uint32_t seed);
    static World new_game(const formats::Map& map, const NewGameSetup& setup, SharedTables tables,
                          std::uint32_t seed);

    // The Map to write; needs a Sim.
    formats::Map to_save() const;
    // Writes the roster flags and layout copies of a Map about to be saved.
    static void to_save_roster(formats::Map& map);
    std::uint64_t fix_bits() const { return sim ? sim->fix_bits : 0; }

    // A network session of two or more peers runs.
    bool multi_peer() const { return session && session->peers.size() >= 2; }

    // Commands.
    void apply(const WorldCommand& command);
    std::uint64_t apply_build(const BuildCommand& command);
    // The same through another command runner than the construction
    // dispatcher (Sim::run_build_command).
    using BuildRunner = std::function<std::uint64_t(Sim&, World&, const BuildCommand&)>;
    std::uint64_t apply_build(const BuildCommand& command, const BuildRunner& runner);
    bool undo();
    FinanceOutcome finance_apply(const FinanceCommand& command);
    // The finance dialogs' entry (world_finance.cpp): the check alone (none
    // when allowed), and the check followed, when allowed, by the command.
    // Without a Sim both refuse with code 0.
    std::optional<FinanceReject> check_finance(const FinanceCommand& command) const;
    FinanceOutcome validate_finance(const FinanceCommand& command);
    // The dialogs' read-only figures at the World's clock; none or empty
    // without a Sim.
    std::vector<BondRow> bond_list(std::int32_t company) const;
    std::optional<BondOffer> bond_offer_quote(std::int32_t company) const;
    std::optional<StockQuote> stock_issue_quote(std::int32_t company) const;
    std::optional<StockQuote> stock_buyback_quote(std::int32_t company) const;
    std::optional<TradeQuote> stock_trade_quote(std::int32_t person, std::int32_t company) const;
    std::optional<ManagerOffer> manager_offer(std::uint32_t index, std::int32_t company) const;
    std::optional<DividendInfo> dividend_info(std::int32_t company) const;
    std::vector<PendingVote> pending_votes() const;
    ChallengeOptions chairman_challenge_options(std::int32_t person, std::int32_t company) const;

    // The interface's queries and edits (world.cpp). Each returns its none
    // value without a Sim: NO_SIM, 0, 5 (territory_remove), none or empty.
    // Founds a company through the founding rules; 0 when founded, else
    // (refusal code << 8) | 1.
    std::uint64_t found_company(const FoundCompany& request);
    std::uint64_t set_company_info(std::uint8_t company, const Name31& name, std::uint8_t logo);
    // The first up to 8 car bytes, the rest 0xFF.
    std::uint64_t apply_consist(std::uint16_t train, std::uint8_t stop,
                                std::span<const std::uint8_t> cars);
    // Replaces the engine of the company's trains (only those with the
    // from-engine when `only_from` is set) while the cash lasts: the number
    // replaced << 32, the low bits 0.
    std::uint64_t replace_engines(std::uint8_t company, std::uint8_t only_from,
                                  std::uint8_t from_engine, std::uint8_t to_engine);
    // The same replacement, answering the trains whose engine it replaced in
    // the order it replaced them (none without the company).
    std::vector<std::int32_t> replace_engine_trains(std::uint8_t company, std::uint8_t only_from,
                                                    std::uint8_t from_engine,
                                                    std::uint8_t to_engine);
    // The company's cash; 0.0 for id 0 or an unknown company.
    double company_cash(std::uint8_t company) const;
    // The map editor's places and territories.
    std::uint8_t territory_remove(std::uint8_t territory);
    std::optional<PlaceForm> place_edit_form(std::uint16_t place) const;
    std::vector<PlaceForm> places() const;
    std::vector<TerritoryForm> territories() const;
    // The tile counts and boxes of the places and the territories' land.
    void reset_places();
    // The local player's game outcome: its text, flag and level (0..3, 255
    // for none).
    formats::Bytes local_outcome_text() const;
    std::uint8_t local_outcome_flag() const;
    std::uint8_t local_outcome_level() const;

    // Time.
    // `steps` replaces the per-object steps of the passes (none: the train
    // and animation steps).
    void tick(std::uint32_t minutes, const PassSteps* steps = nullptr);
    void advance(std::int32_t minutes, const PassSteps* steps = nullptr);

    // The answer to a choice message met while a step runs.
    bool ask_choice(const ScenarioMessage& message);

    // The scenario's outcome as the interface shows it (scenario/outcome.cpp):
    // the medal 0 Bronze, 1 Silver, 2 Gold, 3 Defeat, or SCENARIO_NO_MEDAL
    // while it runs, and whether a rival won. In a session of two or more
    // peers, the outcome entry of `local_person` (the person the local seat
    // plays).
    std::uint8_t scenario_medal(std::uint32_t local_person) const;
    bool scenario_rival_won(std::uint32_t local_person) const;

    // Whether a building of the type may stand at the tile, as the build
    // tools ask (false without a Sim).
    bool check_building_placement(std::int32_t type, std::int32_t x, std::int32_t y);

    // Network seats.
    void net_player_left(std::uint32_t net_id);
    void net_player_joined(const SessionPeer& peer, std::int32_t person);

    // Runs `f(sim, world)` with the Sim taken out and puts it back; whatever
    // the code stored in `sim` meanwhile is dropped. No call without a Sim.
    template <typename F>
    bool with_sim(F&& f) {
        if (!sim) return false;
        std::unique_ptr<Sim> taken = sim.take();
        f(*taken, *this);
        sim = Box<Sim>(std::move(taken));
        return true;
    }

    // Scenario options of the map being edited, drawing from the game
    // generator (world_scenario_options.cpp); status 4 without a map or
    // without the static tables the personas come from.
    std::expected<std::uint32_t, std::uint8_t> editor_add_player(const formats::LngTable& texts);
    std::uint8_t editor_step_persona(const formats::LngTable& texts, std::uint32_t person,
                                     std::int32_t direction);

    // Map editing (sim/editor/): each call changes the loaded map at once,
    // outside the command path (no hash, no undo copy, no cost), draws from
    // `seed_word`, and refreshes the marks, shading and farm fields it
    // touched. Without a Sim nothing changes and the call gives its neutral
    // result. The editor undoes by putting back its own snapshot.
    void editor_height(std::uint8_t mode, std::int32_t x, std::int32_t y, std::int32_t radius,
                       std::int32_t strength);
    void editor_paint_solid(std::int32_t x, std::int32_t y, std::int32_t radius,
                            std::uint8_t terrain);
    void editor_paint_mixed(std::int32_t x, std::int32_t y, std::int32_t radius,
                            std::uint8_t mix_row);
    // True when the fill was applied (the tile lies on the map).
    bool editor_fill(std::int32_t x, std::int32_t y, std::uint8_t terrain, std::uint8_t mode,
                     bool adjacent);
    void editor_trees(std::int32_t x, std::int32_t y, std::int32_t radius, std::int32_t direction,
                      std::uint8_t kind);
    void editor_lay_river(std::int32_t x, std::int32_t y, bool set);
    void editor_lay_road(std::int32_t x, std::int32_t y, bool set);
    void editor_toggle_reserved(std::int32_t x, std::int32_t y, std::int32_t radius);
    void editor_paint_territory(std::int32_t x, std::int32_t y, std::int32_t radius,
                                std::uint8_t territory);
    // Packed results (sim/editor/refusal.hpp): the new place id << 16.
    std::int64_t editor_add_place(std::int32_t x, std::int32_t y, std::uint8_t type,
                                  std::string_view name);
    // The new building id << 32; 5121 without a map.
    std::int64_t editor_place_building(std::int32_t x, std::int32_t y, std::int32_t type,
                                       std::int32_t rotation);
    std::int64_t editor_bulldoze(std::int32_t x, std::int32_t y, std::int32_t radius);
    // The image becomes the relief; the whole map turns to lush grass.
    void editor_import_image(const formats::PcxImage& image, std::int32_t height_scale);
    // Puts back an editor snapshot and drops both cached junction grids.
    void editor_restore_map(formats::Map snapshot);
    // Recomputes the header's preview picture (before an editor save).
    void store_map_preview();
    // Places and territories: 255 done, else the refusal code.
    std::uint8_t place_edit_apply(const PlaceForm& form);
    std::uint8_t place_remove(std::uint16_t id);
    std::expected<std::uint8_t, EditorRefusal> territory_new(std::string_view name);
    std::uint8_t territory_edit_apply(const TerritoryForm& form);
};

}  // namespace kelbo::sim
