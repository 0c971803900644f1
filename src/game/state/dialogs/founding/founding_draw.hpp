#pragma once
// The two dialogs in which the player types a company name: Start New
// Company with its capital form, and Company Name/Logo with the 41 logos.

#include <cstdint>
#include <vector>

#include "game/state/dialogs/dialog.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// The bar of a stepped slider: c x 1 pixels (c = the steps clamped to
// 2..48), lit up to the current step, all dark when `lit` is false.
std::vector<std::uint32_t> capital_bar_pixels(std::uint32_t steps, std::int32_t step, bool lit);

void draw_start_company(const App& app, ui::UiTree& tree, const StartCompanyDialog& dialog);
void draw_company_name_logo(const App& app, ui::UiTree& tree, const CompanyNameLogoDialog& dialog);

}  // namespace kelbo::game
