#pragma once
// The figures of one engine type as the purchase screen shows them for a
// company and a car weight: price, yearly costs, classes, pictures and the
// speeds it holds with one to six cars on four grades.

#include <array>
#include <cstdint>

#include "formats/exe/exe_tables.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

inline constexpr std::size_t SPEED_TABLE_CARS = 6;
inline constexpr std::size_t SPEED_TABLE_GRADES = 4;

struct EngineFigures {
    // Whole miles per hour, grade-major: [grade * 6 + cars - 1], grades 0,
    // 0.02, 0.04 and 0.06.
    std::array<std::int32_t, SPEED_TABLE_CARS * SPEED_TABLE_GRADES> speeds{};
    double running_cost = 0;        // a year
    double fuel_cost = 0;           // a year
    std::uint8_t acceleration = 0;  // class 0..11
    std::uint8_t reliability = 0;   // class 0..10
    // The lengths of the engine's car and of its second car (0: none), by
    // which its picture is laid out.
    std::uint16_t picture = 0;
    std::uint16_t second_picture = 0;
    std::int32_t price = 0;
    std::int32_t top_speed = 0;  // the engine row's, miles per hour
    std::uint16_t first_year = 0;
    std::uint8_t car_type = 0;
    std::uint8_t kind = 0;        // 0 steam, 1 diesel, 2 electric
    std::uint8_t has_second = 2;  // 0 no second car, 1 one, 2 no such engine
    std::uint8_t second_car_type = 0;
    friend bool operator==(const EngineFigures&, const EngineFigures&) = default;
};

EngineFigures engine_figures(const formats::ExeTables& tables, const sim::Sim& sim,
                             std::int32_t company, std::int32_t engine, std::int32_t car_weight);

}  // namespace kelbo::game
