#pragma once
// The message area at the bottom right of the main window: the newest
// entries of the event history as a short log, collapsed to three messages
// or expanded with its Briefing, History and Close buttons.

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/map/map.hpp"
#include "game/gamedir/scenario_texts.hpp"
#include "game/saves/event_history_entry.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/menus/front_end.hpp"
#include "sim/world/world.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

struct MessageMetrics {
    float font = 0;
    std::uint64_t chars_per_line = 10;
    float line_height = 0;
};

MessageMetrics message_metrics(const FrameGeometry& g);

// The lines of the newest `count` shown entries (history newest first), each
// entry wrapped at `chars` and followed by an empty line.
std::vector<std::string> message_lines(const std::vector<EventHistoryEntry>& history,
                                       std::uint64_t count, std::uint64_t chars);

// Adds the area over the message box under `parent`; hints go to `hints`.
void add_message_area(const App& app, ui::UiTree& tree, ui::NodeIndex parent,
                      const FrameGeometry& g, bool expanded,
                      const std::vector<EventHistoryEntry>& history,
                      std::vector<std::pair<ui::NodeIndex, std::string>>& hints);

}  // namespace kelbo::game
