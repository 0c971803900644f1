#pragma once
// The named fields of a Map's header and state blocks and of its tiles, the
// one place their offsets are spelled. They are read and written through the
// views of formats/record.hpp (`header_block`, `state_block`, `tile_fields`
// below): past a block's end a read gives 0 and a write changes nothing, and
// both are counted in the Map's `record_faults`.
//
// Adding a field: one `static constexpr Field<Block, T> name{offset};` line
// in the block it lies in, with the width and sign its owner gives it.

#include <cstddef>
#include <cstdint>

#include "formats/record.hpp"

namespace kelbo::formats {

// The game clock the state block keeps, in game minutes: 28-day months of
// 24 hours, 12 months a year.
inline constexpr std::int32_t MINUTES_PER_DAY = 1440;
inline constexpr std::int32_t MINUTES_PER_MONTH = 40320;
inline constexpr std::int32_t MINUTES_PER_YEAR = 483840;

// The header block, the first bytes of the image.
struct HeaderBlock {
    static constexpr std::size_t size = 35412;  // layout 0x2348
    // Fields the map reader decodes.
    static constexpr Field<HeaderBlock, std::uint32_t> version{0};
    static constexpr ByteRun<HeaderBlock> name{4, 301};
    static constexpr ByteRun<HeaderBlock> title{305, 31};
    static constexpr Field<HeaderBlock, std::uint16_t> width{561};
    static constexpr Field<HeaderBlock, std::uint16_t> height{563};
    // The scenario briefing and the 170 x 170 preview picture (row-major,
    // 0 background, 1 outline, 2 water, 3 land).
    static constexpr ByteRun<HeaderBlock> briefing{602, 301};
    static constexpr ByteRun<HeaderBlock> preview{903, 170 * 170};
    // The file checksum (layout 0x2348 rewrites it on writing).
    static constexpr Field<HeaderBlock, std::uint32_t> checksum{34551};
    // The roster words of a saved game: count, count, 1, humans, computers,
    // count - 1.
    static constexpr FieldRow<HeaderBlock, std::int32_t> roster_words{336};
    // The year range of the scenario: start and the two bounds checked against it.
    static constexpr Field<HeaderBlock, std::int32_t> year_a{34185};
    static constexpr Field<HeaderBlock, std::int32_t> year_b{34189};
    static constexpr Field<HeaderBlock, std::int32_t> year_c{34193};
    // The 53 building-type weight rows, 9 bytes each: flag, weight and a
    // second word (the older layout keeps 38 rows at 34197).
    static constexpr FieldRow<HeaderBlock, std::uint8_t> weight_row_flag{34707, 9};
    static constexpr FieldRow<HeaderBlock, std::int32_t> weight_row_weight{34708, 9};
    static constexpr FieldRow<HeaderBlock, std::int32_t> weight_row_second{34712, 9};
    static constexpr std::size_t weight_rows = 53;
    // Inputs of the yearly town growth scale.
    static constexpr Field<HeaderBlock, std::int32_t> growth_base{34539};
    static constexpr Field<HeaderBlock, float> growth_rate{34547};
    // The cargo-lot expiry switch, the byte after it and the computer
    // players' switch.
    static constexpr Field<HeaderBlock, std::uint8_t> no_lot_expiry{34543};
    static constexpr Field<HeaderBlock, std::uint8_t> byte_34544{34544};
    static constexpr Field<HeaderBlock, std::uint8_t> option_34545{34545};
    static constexpr Field<HeaderBlock, std::uint8_t> session_flag{34555};
    // Non-zero in a campaign scenario.
    static constexpr Field<HeaderBlock, std::uint8_t> session_source{34556};
    // The campaign's difficulty and choice, 0..2, at the end of the header
    // base (`MapLayout::header_base`).
    static constexpr Field<HeaderBlock, std::uint32_t> campaign_difficulty(std::size_t base) {
        return {base};
    }
    static constexpr Field<HeaderBlock, std::uint32_t> campaign_choice(std::size_t base) {
        return {base + 42};
    }
    static constexpr Field<HeaderBlock, std::uint8_t> byte_34557{34557};
    static constexpr Field<HeaderBlock, std::uint8_t> option_34558{34558};
    static constexpr Field<HeaderBlock, std::uint8_t> no_town_growth{34559};
    // Non-zero: lots crossing a territory border make their train wait no
    // longer.
    static constexpr Field<HeaderBlock, std::uint8_t> no_border_wait{34561};
    // Companies may lay only their allowance of new track cells.
    static constexpr Field<HeaderBlock, std::uint8_t> limited_track{34546};
    // Four 32-byte option entries; bytes 17..27 of each are cached values.
    static constexpr FieldRow<HeaderBlock, std::uint8_t> option_entry{34567, 32};
    static constexpr std::size_t option_entry_cached_first = 17;
    static constexpr std::size_t option_entry_cached_last = 27;
    // Allowed personas 1..40 (non-zero), at 520 + n.
    static constexpr FieldRow<HeaderBlock, std::uint8_t> persona_allowed{520};
    // The scenario's roster as the header summarises it: per roster
    // position i, persona, optional, computer allowed, human allowed and
    // override (k = 0..4).
    static constexpr Field<HeaderBlock, std::uint8_t> roster_slot(std::size_t i, std::size_t k) {
        return {360 + 5 * i + k};
    }
    static constexpr Field<HeaderBlock, std::uint8_t> economy_b(std::size_t i) { return {565 + i}; }
    static constexpr Field<HeaderBlock, std::uint8_t> economy_a{568};
    // The map's own industry type 28, a whole industry-type row in the
    // classic table's format (its input lists are the last 16 bytes).
    static constexpr ByteRun<HeaderBlock> own_industry_row{34563, 144};
    // Port entry fields, at the entry's start + the named offset.
    static constexpr std::size_t option_entry_mode = 1;
    static constexpr std::size_t option_entry_level = 2;  // f32
    static constexpr std::size_t option_entry_kind = 6;
    static constexpr std::size_t option_entry_inactive = 7;
    static constexpr std::size_t option_entry_word = 26;  // i16, cached
    static constexpr Field<HeaderBlock, std::uint32_t> start_offset_days{35184};
    static constexpr Field<HeaderBlock, std::uint8_t> track_expansion{35189};
    static constexpr Field<HeaderBlock, std::uint8_t> dividend_policy{35190};
    // The industry set: 1 when non-zero.
    static constexpr Field<HeaderBlock, std::uint8_t> industry_set{35188};
    // The local seat of a saved network game.
    static constexpr Field<HeaderBlock, std::uint32_t> local_word{35290};
    static constexpr Field<HeaderBlock, std::uint32_t> local_company{35388};
    // Non-zero: a message does not advance the message serial (a stock
    // split's reads the first switch; an economy change's either).
    static constexpr Field<HeaderBlock, std::uint8_t> quiet_messages{34560};
    static constexpr Field<HeaderBlock, std::uint8_t> quiet_messages_b{34562};

    // The new game: its name (at most 32 bytes and a NUL) is written from
    // byte 35 on, inside the map name's field, as the classic game does.
    static constexpr ByteRun<HeaderBlock> game_name{35, 33};
    static constexpr std::size_t game_name_max = 32;
};

// The state block, the live state of a game.
struct StateBlock {
    static constexpr std::size_t size = 14964;  // layout 0x2348
    // The clock fields the map reader decodes.
    static constexpr Field<StateBlock, std::int32_t> game_minutes{12};
    static constexpr Field<StateBlock, std::uint16_t> year{16};
    static constexpr Field<StateBlock, std::uint8_t> month{18};
    static constexpr Field<StateBlock, std::uint8_t> day{19};
    static constexpr Field<StateBlock, std::uint8_t> hour{20};
    static constexpr Field<StateBlock, std::uint8_t> minute{21};
    // The start date of the game.
    static constexpr Field<StateBlock, std::uint16_t> start_year{32};
    static constexpr Field<StateBlock, std::uint8_t> game_speed{38};
    // Town growth: the yearly scale, a byte per industry type set once its
    // first building is made, the minute of the last yearly step and the
    // lots delivered on the map.
    // Stations built with no place near enough to name them after.
    static constexpr Field<StateBlock, std::int32_t> unnamed_station_count{226};
    static constexpr Field<StateBlock, float> town_growth_scale{233};
    static constexpr FieldRow<StateBlock, std::uint8_t> first_of_type{283};
    static constexpr std::size_t first_of_type_count = 53;
    static constexpr Field<StateBlock, std::int32_t> town_step_minute{501};
    static constexpr Field<StateBlock, std::int32_t> lot_deliveries{551};
    // Buildings of the map counted by town growth (not station buildings).
    static constexpr Field<StateBlock, std::int32_t> building_count{555};
    // The company and person rosters: a count and up to 36 u16 ids.
    // Allowed managers (40 bytes) and engines (66 bytes), non-zero allowed.
    static constexpr FieldRow<StateBlock, std::uint8_t> manager_allowed{336};
    static constexpr FieldRow<StateBlock, std::uint8_t> engine_allowed{383};
    static constexpr Field<StateBlock, std::int32_t> company_count{577};
    static constexpr FieldRow<StateBlock, std::uint16_t> company_ids{581};
    static constexpr Field<StateBlock, std::int32_t> person_count{653};
    static constexpr FieldRow<StateBlock, std::uint16_t> person_ids{657};
    // The cost-modifier percents, 320 i16 values.
    static constexpr FieldRow<StateBlock, std::int16_t> modifiers{734};
    static constexpr std::size_t modifier_count = 320;
    // Bytes the state digest leaves out (a cache of the interface).
    static constexpr ByteRun<StateBlock> uncompared{1434, 14365 - 1434};
    // Loads hauled of the whole game, this year and lifetime.
    static constexpr Field<StateBlock, std::uint32_t> loads_this_year{14365};
    static constexpr Field<StateBlock, std::uint32_t> loads_lifetime{14377};
    // Of the same loads: tiles run times loads, and that times the leg speed.
    static constexpr Field<StateBlock, std::uint32_t> load_distance_this_year{14369};
    static constexpr Field<StateBlock, std::uint32_t> load_distance_speed_this_year{14373};
    static constexpr Field<StateBlock, std::uint32_t> load_distance_lifetime{14381};
    static constexpr Field<StateBlock, std::uint32_t> load_distance_speed_lifetime{14385};
    static constexpr Field<StateBlock, std::uint8_t> outcome_level{14472};
    // The scenario's four game variables.
    static constexpr FieldRow<StateBlock, std::int32_t> variables{14502};
    // Construction: industry purchase switches, the track network rules,
    // the economy state and the track piece totals of all companies.
    static constexpr Field<StateBlock, std::uint8_t> industry_trade{465};
    static constexpr Field<StateBlock, std::uint8_t> track_rule_a{473};
    static constexpr Field<StateBlock, std::uint8_t> track_rule_any{474};
    static constexpr Field<StateBlock, std::int32_t> economy_state{559};
    static constexpr Field<StateBlock, std::uint8_t> industry_trade_mode{14480};
    static constexpr Field<StateBlock, std::uint32_t> track_laid_total{14389};
    static constexpr Field<StateBlock, std::uint32_t> track_single_total{14393};
    static constexpr Field<StateBlock, std::uint32_t> track_double_total{14397};
    static constexpr Field<StateBlock, std::uint32_t> track_electric_total{14401};
    // Option bytes copied from the trailer of an older map.
    static constexpr FieldRow<StateBlock, std::uint8_t> option_bytes{14474};
    // 1 when the scenario's option level is 0: converting industries then
    // also make their base amount.
    static constexpr Field<StateBlock, std::uint8_t> level_zero{14479};
    // The robber names: 24-byte entries, a name of at most 21 bytes.
    static constexpr ByteRun<StateBlock> robber_name(std::size_t n) { return {14522 + 24 * n, 21}; }
    // Of each robber entry: the gang's kind (bits 0..1) and first active year.
    static constexpr FieldRow<StateBlock, std::uint8_t> robber_kind{14522 + 21, 24};
    static constexpr FieldRow<StateBlock, std::int16_t> robber_first_year{14522 + 22, 24};
    static constexpr std::size_t robber_entries = 4;
    // The scenario's 22 restriction switches the editor lists, bytes 449..470
    // (the finance and computer-player permissions below among them).
    static constexpr FieldRow<StateBlock, std::uint8_t> restriction_flags{449};
    // Game option flags n, each a byte (non-zero: on).
    static constexpr FieldRow<StateBlock, std::uint8_t> option_flags{237};
    static constexpr Field<StateBlock, std::uint32_t> robbery_level{14518};
    // The robbery level now: raised toward the scenario's level each year,
    // cut to a third by every arrest.
    static constexpr Field<StateBlock, std::int16_t> robbery_level_now{14618};
    // Least x and y and greatest x and y of construction on the map.
    static constexpr FieldRow<StateBlock, std::int32_t> track_extent{14486};
    // Loses bit 0x08 when an older state block is converted.
    static constexpr Field<StateBlock, std::uint8_t> byte_14889{14889};
    // The first car entry of the first train.
    static constexpr ByteRun<StateBlock> first_car{14886, 14};
    static constexpr Field<StateBlock, std::int32_t> session_flag{14900};

    // The finance settings and counters of the game.
    using U8 = Field<StateBlock, std::uint8_t>;
    static constexpr U8 stock_sell_allowed{449};
    static constexpr U8 stock_buy_allowed{450};
    static constexpr U8 short_allowed{471};
    static constexpr U8 margin_allowed{472};
    static constexpr Field<StateBlock, float> share_price_factor{485};
    static constexpr Field<StateBlock, float> base_interest{489};
    static constexpr Field<StateBlock, std::int32_t> unnamed_companies{721};
    static constexpr U8 message_flag{725};
    static constexpr Field<StateBlock, std::uint32_t> message_serial{726};
    static constexpr U8 margin_trading = option_bytes[0];
    static constexpr U8 short_selling = option_bytes[1];
    static constexpr U8 invest_others = option_bytes[2];
    // Set with invest_others from investor level 1: persons may challenge
    // a company's chairman.
    static constexpr U8 chairman_challenges = option_bytes[3];
    // The scenario's finance permissions (0 refuses the action).
    static constexpr U8 allow_bankruptcy{452};
    static constexpr U8 allow_stock_issue{453};
    static constexpr U8 allow_buyback{454};
    static constexpr U8 allow_bond_issue{455};
    static constexpr U8 allow_bond_repay{456};
    static constexpr U8 allow_dividend_change{457};
    static constexpr U8 allow_train_retire{460};
    static constexpr U8 allow_chairman_challenge{467};
    static constexpr U8 allow_resign{468};
    static constexpr U8 allow_merger{469};
    // Computer players: with bytes 461..463 all set companies invest and plan
    // first lines, and byte 461 alone lets the fleet review buy trains;
    // computer persons may found companies; a person may found more than one.
    static constexpr FieldRow<StateBlock, std::uint8_t> ai_permits{461};
    // The same byte 461 lets the player buy trains.
    static constexpr U8 allow_train_buy = ai_permits[0];
    // The second of those permits is also the scenario's leave to lay track.
    static constexpr U8 track_laying{462};
    // Nonzero: the scenario lets the player buy station improvements.
    static constexpr U8 allow_improvements{464};
    static constexpr U8 computer_founding{470};
    static constexpr U8 found_again{476};
    // Nonzero: the money and time limits of the financial actions are lifted.
    static constexpr U8 limits_lifted{14482};
    // 0 when manager m is free, else the low byte of the employer's id.
    static constexpr FieldRow<StateBlock, std::uint8_t> manager_taken{14625};
    // The year end: the board may warn, fire and liquidate; the year's
    // engine benchmark (4..200).
    static constexpr U8 board_actions{466};
    static constexpr U8 engine_benchmark{14624};

    // The economy's drift: a bounded indicator, the date of the last
    // evaluated step and a decaying pressure.
    static constexpr Field<StateBlock, std::int32_t> economy_indicator{563};
    static constexpr Field<StateBlock, std::uint16_t> economy_year{567};
    static constexpr Field<StateBlock, std::uint8_t> economy_month{569};
    static constexpr Field<StateBlock, std::uint8_t> economy_day{570};
    static constexpr Field<StateBlock, std::uint8_t> economy_hour{571};
    static constexpr Field<StateBlock, std::uint8_t> economy_minute{572};
    static constexpr Field<StateBlock, std::int32_t> economy_pressure{573};

    // The new game's start values.
    static constexpr Field<StateBlock, std::int32_t> word_4{4};
    static constexpr Field<StateBlock, std::int32_t> word_8{8};
    // The other copies of the start date: year, month, day, hour, minute.
    static constexpr Field<StateBlock, std::uint16_t> date_b_year{22};
    static constexpr Field<StateBlock, std::uint8_t> date_b_month{24};
    static constexpr Field<StateBlock, std::uint8_t> date_b_day{25};
    static constexpr Field<StateBlock, std::uint8_t> date_b_hour{26};
    static constexpr Field<StateBlock, std::uint8_t> date_b_minute{27};
    static constexpr Field<StateBlock, std::uint8_t> start_month{34};
    static constexpr Field<StateBlock, std::uint8_t> start_day{35};
    static constexpr Field<StateBlock, std::uint8_t> start_hour{36};
    static constexpr Field<StateBlock, std::uint8_t> start_minute{37};
    // Bytes a new game clears.
    static constexpr ByteRun<StateBlock> cleared_505{505, 44};
    // Per engine e: the scenario's override pair (e below 62 at 988 + 2e,
    // from 62 at 1220 + 2e) and whether the engine is on offer now.
    static constexpr Field<StateBlock, std::uint8_t> engine_override(std::size_t e, std::size_t k) {
        return {(e < 62 ? 988 : 1220) + 2 * e + k};
    }
    static constexpr FieldRow<StateBlock, std::uint8_t> engine_on_offer{14405};
    // Land tiles of the whole map (water left out).
    static constexpr Field<StateBlock, std::int32_t> land_tiles{14620};
};

// The trailer block after the state block.
struct TrailerBlock {
    static constexpr std::size_t size = 182;
    static constexpr Field<TrailerBlock, std::uint32_t> seed{46};
    // Option bits of an older map.
    static constexpr Field<TrailerBlock, std::uint8_t> options{50};
    static constexpr Field<TrailerBlock, std::uint16_t> start_year{34};
    // The revenue levels (0..10) of human-run and computer-run companies.
    static constexpr Field<TrailerBlock, std::uint8_t> player_revenue_level{52};
    static constexpr Field<TrailerBlock, std::uint8_t> computer_revenue_level{53};
    // Player entry i (0..31) of a new game: persona index, kind (128 and
    // above: a computer player) and flags (bit 0: takes part).
    static constexpr FieldRow<TrailerBlock, std::uint8_t> player_persona{54, 4};
    static constexpr FieldRow<TrailerBlock, std::uint8_t> player_kind{55, 4};
    static constexpr FieldRow<TrailerBlock, std::uint8_t> player_flags{57, 4};
    static constexpr std::size_t player_entries = 32;
};

// The ten bytes of one tile.
struct TileFields {
    static constexpr std::size_t size = 10;
    static constexpr Field<TileFields, std::uint16_t> terrain{0};
    static constexpr Field<TileFields, std::uint8_t> byte2{2};
    static constexpr Field<TileFields, std::uint8_t> byte3{3};
    static constexpr Field<TileFields, std::uint16_t> first_object{4};
    static constexpr Field<TileFields, std::uint8_t> marks{6};
    static constexpr Field<TileFields, std::uint16_t> track{7};
    static constexpr Field<TileFields, std::uint8_t> territory{9};
};
static_assert(TileFields::territory.fits(TileFields::size) &&
              TileFields::track.fits(TileFields::size));

// Bits of tile byte 2: a structure stands on the tile, track is laid, the
// ground was cleared, a bridge spans it; and of byte 3: no second track may be
// laid beside the tile's own.
inline constexpr std::uint8_t TILE_BYTE2_STRUCTURE = 0x10;
inline constexpr std::uint8_t TILE_BYTE2_TRACK = 0x20;
inline constexpr std::uint8_t TILE_BYTE2_CLEARED = 0x40;
inline constexpr std::uint8_t TILE_BYTE2_BRIDGE = 0x80;
inline constexpr std::uint8_t TILE_BYTE3_NO_DOUBLE = 0x40;

}  // namespace kelbo::formats
