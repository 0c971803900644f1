#pragma once
// The engine purchase dialog: the engines the player's company can buy now,
// eight rows at a time, with the chosen engine's picture, figures and speed
// table, and the buttons that buy a train or replace a train's engine.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/buildtools/engine_offers.hpp"
#include "game/settings/lang.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

inline constexpr std::uint32_t PURCHASE_MODE_BUY = 0;
inline constexpr std::uint32_t PURCHASE_MODE_REPLACE = 1;
inline constexpr std::size_t PURCHASE_ROWS = 8;

// The car weight a purchase starts with in a year: 10 tons before 1830,
// then 20, 30 from 1850, 40 from 1880 and 50 from 1910.
std::int32_t era_car_weight(std::int32_t year);
// That of the running game's year; 20 without a game.
std::int32_t purchase_era_weight(const App& app);
// The engines on offer to the player's company now; empty without it or on
// the older layout.
std::vector<EngineOffer> purchase_engine_list(const App& app);
// "%1 / year" with the amount.
std::string format_per_year(const Lang& lang, double amount);

// A purchase window's art button: its text, left edge and id, the first of
// its two pictures among the four purchase-button pictures, and the offset
// of the text laid over them.
struct PurchaseArtButton {
    std::string text;
    float x = 0;
    std::uint32_t id = 0;
    std::size_t images = 0;
    float label_x = 0;
};
// Each 138 x 63 at y 472 of the 774 x 578 design, placed by `at`; with the
// pictures loaded their text is laid over them at y 495.
void add_purchase_art_buttons(const App& app, ui::UiTree& tree, ui::NodeIndex root,
                              std::span<const PurchaseArtButton> buttons, ui::TextStyle font,
                              const std::function<ui::Placement(float, float, float, float)>& at);

void engine_purchase_screen(App& app, ui::UiTree& tree, std::uint64_t engine,
                            std::uint64_t first_row, std::int32_t car_weight, std::uint32_t mode);
// The dialog's own ids (the car weight's arrows, the scroll bar and the
// rows) on a top engine purchase dialog; false for any other.
bool engine_list_navigate(App& app, std::uint32_t id);
// A purchase dialog that replaces the train's engine.
void open_engine_replacement(App& app, std::uint32_t train);

}  // namespace kelbo::game
