#pragma once
// The widget ids of the train window's stop buttons, named once: the window
// draws them, `train_window_event` handles them and the dispatcher's table
// owns the range from the first to the last. A stop's car list (the consist
// editor) names its own ids beside its drawing.

#include <cstdint>

namespace kelbo::game {

enum TrainWindowId : std::uint32_t {
    TRAIN_GO_TO_STOP_ID = 11200,
    TRAIN_WAIT_ID = 11201,
    TRAIN_SELL_ID = 11202,
    TRAIN_CLASS_ID = 11203,
    TRAIN_CAR_LIST_ID = 11204,
};

inline constexpr std::uint32_t TRAIN_WINDOW_FIRST_ID = TRAIN_GO_TO_STOP_ID;
inline constexpr std::uint32_t TRAIN_WINDOW_LAST_ID = TRAIN_CAR_LIST_ID;

}  // namespace kelbo::game
