#pragma once
// The rows of the classic car and engine type tables and the constants of
// the data image that the train code reads, each named once. The tables lie
// in the data image of the classic executable; a view over a row reads as
// zeros where the row would run past the image.

#include <cstddef>
#include <cstdint>

#include "formats/exe/cargo_row.hpp"
#include "formats/exe/data_image.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

// One 57-byte row of the car type table.
struct CarTypeRow {
    static constexpr std::size_t size = formats::CAR_ROW_LEN;

    // Car length; half of it spaces the cars.
    static constexpr formats::Field<CarTypeRow, std::uint16_t> length{6};
    static constexpr formats::Field<CarTypeRow, std::int16_t> empty_value{24};
    static constexpr formats::Field<CarTypeRow, std::int16_t> loaded_value{26};
    static constexpr formats::Field<CarTypeRow, std::uint16_t> first_year{28};
    static constexpr formats::Field<CarTypeRow, std::uint16_t> last_year{30};
    // Added to every distance at which the car emits.
    static constexpr formats::Field<CarTypeRow, std::int8_t> draw_offset{38};
    // The engine purchase list's picture of the car: an index into the side
    // pictures of the purchase window.
    static constexpr formats::Field<CarTypeRow, std::uint16_t> side_picture{39};
    static constexpr formats::Field<CarTypeRow, std::uint8_t> emits_running{43};
    // Point and start height of an emission while running.
    static constexpr formats::Field<CarTypeRow, std::int8_t> emission_offset{44};
    static constexpr formats::Field<CarTypeRow, std::uint8_t> emission_height{45};
    static constexpr formats::Field<CarTypeRow, std::uint8_t> car_class{46};
    // The car class whose weight the train counts apart.
    static constexpr std::uint8_t class_kind2 = 2;
    // Read signed where an emission interval is looked up.
    static constexpr formats::Field<CarTypeRow, std::int8_t> engine_type{47};
    static constexpr formats::Field<CarTypeRow, std::uint8_t> cargo{48};
    static constexpr formats::Field<CarTypeRow, std::int32_t> anim_step_a{49};
    static constexpr formats::Field<CarTypeRow, std::int32_t> anim_step_b{53};
};

// The bytes of one 58-byte engine type row beyond the decoded fields.
struct EngineTypeBytes {
    static constexpr std::size_t size = formats::ENGINE_ROW_LEN;

    static constexpr formats::Field<EngineTypeBytes, std::uint8_t> engine_kind{40};
    static constexpr std::uint8_t kind_electric = 2;
    // The engine's own weight, filled in when the data image is built.
    static constexpr formats::Field<EngineTypeBytes, std::int32_t> engine_weight{46};
    // Sprite of and minutes between the emissions of a running train.
    static constexpr formats::Field<EngineTypeBytes, std::uint8_t> emission_sprite{50};
    static constexpr formats::Field<EngineTypeBytes, std::int32_t> emission_interval{54};
};

// Constants of the data image, at their offsets from its base.
struct TrainConstants {
    using F64 = formats::Field<TrainConstants, double>;
    using F32 = formats::Field<TrainConstants, float>;
    static constexpr std::size_t size = formats::DATA_IMAGE_SIZE;

    // The grade of a train no car of which counts; also the floor of the
    // animation time.
    static constexpr F32 fallback_grade{0x0C};
    static constexpr F64 drift_scale{0x10};
    // Wear of the maintenance, sand (by grade) and water levels per route step.
    // The maintenance wear is also the loading dwell factor of improvement
    // bit 3 and the speed factor of a worn engine of kind 0 (one constant
    // serves all three).
    static constexpr F64 wear_maintenance{296};
    static constexpr F64 wear_sand{488};
    static constexpr F64 wear_water{504};
    // Spread of a disturbed emission along the car; also the crash interval
    // factor and the speed factor on track of kind 3.
    static constexpr F64 spread_scale{0xF8};
    static constexpr F64 disturbed_interval_a{0x1A8};
    static constexpr F64 disturbed_interval_b{0x1B8};
    static constexpr F64 rise_factor{0x1C8};
    static constexpr F64 disturbed_factor{0x1D8};
    static constexpr F32 anim_time_per_minute{0x2F8};
    // A throttle above it lets a train claim track by its class.
    static constexpr F32 track_priority_threshold{0x2814};
    // Straight pieces: start point by 3 × entry direction + variant, and the
    // step per unit of distance by direction.
    static constexpr formats::FieldRow<TrainConstants, std::int32_t> start_x{6664};
    static constexpr formats::FieldRow<TrainConstants, std::int32_t> start_y{6760};
    static constexpr formats::FieldRow<TrainConstants, float> step_x{6856};
    static constexpr formats::FieldRow<TrainConstants, float> step_y{6888};
    // The lane variant of a double piece entered in direction d (every
    // fourth byte).
    static constexpr formats::FieldRow<TrainConstants, std::uint8_t> lane_variant{7244, 4};
    // Distance per unit of speed and minute; the throttle above which a train
    // has a right of way.
    static constexpr F64 distance_per_speed_minute{10240};
    static constexpr F32 right_of_way_throttle{10260};
    // Curve profiles: the short and long lane curves and the ordinary curve.
    static constexpr formats::ByteRun<TrainConstants> curve_short{6920, 56};
    static constexpr formats::ByteRun<TrainConstants> curve_long{6976, 73};
    static constexpr formats::ByteRun<TrainConstants> curve_plain{7052, 64};
    // The lane side of a curve: an i32 indexed by the byte offset
    // (32 × entry + 4 × exit) & 0xFF.
    static constexpr formats::FieldRow<TrainConstants, std::int32_t> lane_side{160728, 1};
    // Engine reliability factors by index.
    static constexpr formats::FieldRow<TrainConstants, float> reliability{0x2752C};

    // Loading: the dwell factor of improvement bit 4 (bit 3's is
    // `wear_maintenance`), the least
    // dwell multiplier and the multiplier used below it, and the 33-byte
    // cargo rows whose first byte marks a cargo that is never loaded.
    static constexpr F64 dwell_factor_bit4{552};
    // The floor and its stand-in also bound the speed ramp's multiplier; the
    // floor is also a station bonus factor.
    static constexpr F64 dwell_multiplier_floor{376};
    static constexpr F32 dwell_multiplier_low{10204};
    static constexpr std::size_t cargo_generic_flag_at = 46256;
    static constexpr std::size_t cargo_generic_flag_stride = formats::CARGO_ROW_LEN;
    // Target speed: the condition at or below which the grade counts double
    // (and an engine of kind 0 is worn), the throttle's scale, the speed
    // factor on track of kind 1 and the rank of each track kind.
    static constexpr F64 condition_threshold{200};
    static constexpr F32 throttle_scale{10196};
    static constexpr F64 track_kind1_speed{264};
    static constexpr formats::FieldRow<TrainConstants, std::int32_t> track_kind_rank{161112};
    // Monthly costs: fuel and running factors by economy level 0..2.
    static constexpr formats::FieldRow<TrainConstants, float> fuel_factor{121576};
    static constexpr formats::FieldRow<TrainConstants, float> running_factor{121588};
    static constexpr std::size_t economy_levels = 3;
    // Incidents: the goodwill a breakdown or robbery and a crash cost, and
    // the exponent of the company's train count and the term added to the
    // power that divide it.
    static constexpr F64 goodwill_loss_minor{0x690};
    static constexpr F64 goodwill_loss_crash{0x510};
    static constexpr F64 goodwill_train_exponent{0xB70};
    static constexpr F64 goodwill_power_offset{0x138};
    // Settlement and delivery: the trip-time factor per minute and the trip
    // time that marks an estimate still to be divided by the stops; what a
    // delivery adds to the station's delivered count of its cargo; the
    // station bonus factors of the passenger improvements (the bonus of
    // improvement bit 5 is `dwell_multiplier_floor`).
    static constexpr F32 trip_time_factor{10252};
    static constexpr F64 trip_time_marker{408};
    static constexpr F32 delivered_unit{120};
    static constexpr F64 station_bonus_a{216};
    static constexpr F64 station_bonus_b{1136};
    static constexpr F64 station_bonus_c{1744};
};

// Views over the rows and the constants; `faults` counts reads past the
// image.
formats::RecordView<CarTypeRow> car_type_row(const formats::DataImage& image, std::int64_t car_type,
                                             formats::RecordFaults& faults);
formats::RecordView<EngineTypeBytes> engine_type_bytes(const formats::DataImage& image,
                                                       std::int64_t engine_type,
                                                       formats::RecordFaults& faults);
formats::RecordView<TrainConstants> train_constants(const formats::DataImage& image,
                                                    formats::RecordFaults& faults);

}  // namespace kelbo::sim
