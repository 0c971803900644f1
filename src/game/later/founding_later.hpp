#pragma once
// The information documents and construction services that the founding,
// naming, annual report and consist editor dialogs read and that are not
// built yet. Each body is the least that keeps its caller correct and is
// marked with what is missing.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/later/notice_services.hpp"
#include "game/later/play_later.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// A detail page of the information panels: its headings and two columns
// of blocks.
struct InfoPage {
    std::string title;
    std::string subtitle;
    std::vector<InfoBlock> left;
    std::vector<InfoBlock> right;
};

// A company's finance sheet; none when it cannot be built.
std::optional<InfoPage> info_finance(const InfoCtx& ctx, std::uint32_t company);

// Lays out the blocks one below the other in the column from `top` to
// `bottom`.
void add_info_blocks(ui::UiTree& tree, ui::NodeIndex parent, const std::vector<InfoBlock>& blocks,
                     float x, float top, float width, float bottom, float heading_size,
                     float text_size);

// One stop of a train's route.
struct TrainStop {
    std::int32_t station = 0;
    bool waypoint = false;
};
// The train's route stops in order; empty when the train is absent.
std::vector<TrainStop> train_cars(const sim::Sim& sim, std::int32_t train);

// The message of a refused construction command.
std::string command_refusal_text(const App& app, std::uint8_t code);

}  // namespace kelbo::game
