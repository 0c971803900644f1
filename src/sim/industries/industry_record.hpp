#pragma once
// The building record (pool Industry, saved as objects): every building of
// the map, industries, houses and station buildings alike. Owned by the
// industry and town code. Adding a field: one
// `static constexpr Field<IndustryRecord, T> name{offset};` line below with
// the width and sign the building record gives it (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct IndustryRecord {
    using I16 = formats::Field<IndustryRecord, std::int16_t>;
    using U8 = formats::Field<IndustryRecord, std::uint8_t>;
    static constexpr formats::MapPool pool = formats::MapPool::Objects;
    // Records come from the file, at least this long.
    static constexpr std::size_t size = 159;

    static constexpr formats::Field<IndustryRecord, std::uint16_t> industry_id{0};
    static constexpr formats::Field<IndustryRecord, std::uint16_t> place{2};
    static constexpr formats::Field<IndustryRecord, std::uint16_t> next_in_place{4};
    static constexpr U8 building_type{6};
    static constexpr U8 industry_type{7};
    static constexpr formats::Field<IndustryRecord, std::uint16_t> station{8};
    // The footprint placement, 18 i16 from byte 10 in the order of
    // `FootprintPlacement`: anchor x[4], anchor y[4], pos, origin, ref, rect[4].
    static constexpr formats::FieldRow<IndustryRecord, std::int16_t> placement{10};
    static constexpr formats::ByteRun<IndustryRecord> placement_bytes{10, 36};
    static constexpr I16 pos_x{26};
    static constexpr I16 pos_y{28};
    static constexpr I16 origin_x{30};
    static constexpr I16 origin_y{32};
    static constexpr I16 ref_x{34};
    static constexpr I16 ref_y{36};
    // Nonzero for a building left out of the map's building count.
    static constexpr U8 uncounted{46};
    static constexpr formats::Field<IndustryRecord, std::int32_t> link_head{47};
    static constexpr formats::Field<IndustryRecord, std::int8_t> link_count{51};
    static constexpr I16 profit_k{54};
    // A pattern written at creation into slots past the world's first size.
    static constexpr formats::ByteRun<IndustryRecord> heap_bytes{56, 4};
    static constexpr formats::Field<IndustryRecord, std::uint16_t> built_year{60};
    // Both -1 in a new building; unnamed in the classic record.
    static constexpr I16 word_62{62};
    static constexpr I16 word_64{64};
    // Cleared when a new game starts; unnamed in the classic record.
    static constexpr formats::Field<IndustryRecord, std::uint32_t> word_66{66};
    static constexpr formats::Field<IndustryRecord, float> unit_factor{71};
    static constexpr formats::Field<IndustryRecord, std::uint16_t> profitability{75};
    static constexpr formats::Field<IndustryRecord, std::uint16_t> lot_head{77};
    // Set once the building is destroyed; it then takes no lots or links.
    static constexpr U8 destroyed{79};
    static constexpr formats::Field<IndustryRecord, std::uint16_t> field_chain{80};
    // Station buildings: the architecture that picks their style of sprite
    // (0 for industries).
    static constexpr U8 architecture{82};
    // Per output slot k: the minute up to which it has produced.
    static constexpr formats::FieldRow<IndustryRecord, std::int32_t> slot_dates{83};
    static constexpr formats::Field<IndustryRecord, float> profit_ratio{147};
    static constexpr I16 owner{151};
    static constexpr formats::Field<IndustryRecord, std::int8_t> territory{157};

    // The cargo, production and sale fields.
    // Footprint rectangle: least x, least y, greatest x, greatest y.
    static constexpr formats::FieldRow<IndustryRecord, std::int16_t> rect{38};
    static constexpr formats::Field<IndustryRecord, std::uint16_t> lots_received{52};
    // Per output slot k (0..3): produced-up-to minute, lots delivered and made.
    static constexpr formats::FieldRow<IndustryRecord, std::uint8_t> lots_delivered{99};
    static constexpr formats::FieldRow<IndustryRecord, std::uint8_t> lots_made{103};
    // Per input slot j (0..7).
    static constexpr std::size_t stock_count = 8;
    static constexpr formats::FieldRow<IndustryRecord, float> stock{107};
    static constexpr formats::FieldRow<IndustryRecord, std::int16_t> lots_waiting{139};
    static constexpr formats::Field<IndustryRecord, std::int32_t> price_paid{153};
    static constexpr U8 lot_credit{158};
};

}  // namespace kelbo::sim
