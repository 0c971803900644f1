#include "game/later/founding_later.hpp"

#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "ui/text_style.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t BLOCK_HEADING_COLOUR = 0xff6ac2e6;
constexpr std::uint32_t BLOCK_TEXT_COLOUR = 0xffc8e4ee;
constexpr std::uint32_t BLOCK_NOTE_COLOUR = 0xff8eaab4;
constexpr std::uint32_t BLOCK_NEGATIVE_COLOUR = 0xff7a8cf0;

}  // namespace

std::optional<InfoPage> info_finance(const InfoCtx&, std::uint32_t) {
    // TODO: the company's finance sheet (information panels); until it is
    // built no sheet can be made.
    return std::nullopt;
}

void add_info_blocks(ui::UiTree& tree, ui::NodeIndex parent, const std::vector<InfoBlock>& blocks,
                     float x, float top, float width, float bottom, float heading_size,
                     float text_size) {
    // TODO: the information panels' block layout (tables with their column
    // weights and header line); until then one line per pair, row and
    // paragraph line, the column's bottom ending the list.
    const ui::TextStyle text = ui::text_style(8, text_size);
    const float line = std::round(text_size * 1.3f);
    float y = top;
    auto fits = [&](float h) { return y + h <= bottom; };
    auto label = [&](std::string s, std::uint32_t colour, ui::TextAlign align, float w,
                     float dx = 0) {
        tree.add_child(parent, ui::Label{std::move(s), text, colour, false, align},
                       ui::Placement{x + dx, y, w, line});
    };
    for (const InfoBlock& b : blocks) {
        if (const auto* pairs = std::get_if<InfoPairs>(&b)) {
            for (const auto& [caption, value] : pairs->pairs) {
                if (!fits(line)) return;
                label(caption, BLOCK_TEXT_COLOUR, ui::TextAlign::Left, width * 0.6f);
                label(value, value.starts_with("-$") ? BLOCK_NEGATIVE_COLOUR : BLOCK_TEXT_COLOUR,
                      ui::TextAlign::Right, width * 0.4f, width * 0.6f);
                y += line;
            }
        } else if (const auto* table = std::get_if<InfoBlockTable>(&b)) {
            const float heading = std::round(heading_size * 1.3f);
            if (!table->title.empty()) {
                if (!fits(heading)) return;
                tree.add_child(parent,
                               ui::Label{table->title, ui::text_style(3, heading_size),
                                         BLOCK_HEADING_COLOUR, false, ui::TextAlign::Left},
                               ui::Placement{x, y, width, heading});
                y += heading;
            }
            for (const auto& row : table->rows) {
                if (!fits(line)) return;
                const float cell = width / static_cast<float>(std::max<std::size_t>(row.size(), 1));
                for (std::size_t c = 0; c < row.size(); ++c)
                    label(row[c],
                          row[c].starts_with("-$") ? BLOCK_NEGATIVE_COLOUR : BLOCK_TEXT_COLOUR,
                          c == 0 ? ui::TextAlign::Left : ui::TextAlign::Right, cell,
                          cell * static_cast<float>(c));
                y += line;
            }
        } else if (const auto* text = std::get_if<InfoText>(&b)) {
            const auto chars =
                static_cast<std::size_t>(std::max(width / (text_size * 0.56f), 1.0f));
            for (std::string& l : wrap_text(text->text, chars)) {
                if (!fits(line)) return;
                label(std::move(l), BLOCK_NOTE_COLOUR, ui::TextAlign::Left, width);
                y += line;
            }
        }
        y += line * 0.5f;
    }
}

std::vector<TrainStop> train_cars(const sim::Sim&, std::int32_t) {
    // TODO: the train's route stops from its per-train entries (construction
    // and fleet screens); until then no train has a stop.
    return {};
}

std::string command_refusal_text(const App& app, std::uint8_t) {
    // TODO: the construction result texts by code (construction screens).
    return tr(app.lang, "The command was refused.");
}

}  // namespace kelbo::game
