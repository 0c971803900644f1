// The credits screen (8): the credits lines rolling up over the credits
// artwork inside a dark panel; a line is drawn only while wholly inside it.

#include <algorithm>
#include <array>

#include "game/app/app.hpp"
#include "game/state/menus/credits.hpp"
#include "game/state/menus/front_end_draw.hpp"

namespace kelbo::game {
namespace {

struct CreditsLook {
    std::uint8_t size_class;
    float factor;
    std::uint32_t colour;
    bool shadow;
};

// By style 1 to 4 (title, underlined heading, heading, entry).
constexpr std::array<CreditsLook, 4> CREDITS_LOOKS = {{
    {4, 0.8f, FRONT_END_HEADING, true},
    {3, 0.75f, FRONT_END_HEADING, true},
    {2, 0.95f, FRONT_END_TEXT, false},
    {1, 0.85f, FRONT_END_TEXT, false},
}};

}  // namespace

void draw_credits_screen(FrontEndCanvas& c) {
    App& app = c.app;
    const float s = c.scale.s;
    const float pw = front_end_extent(std::min(c.scale.w - 24, 640 * s));
    const float ph = std::max(c.scale.h - 70, 120.0f);
    const float px = (c.scale.w - pw) * 0.5f;
    c.tree.add_child(c.root, ui::Panel{{ui::PanelFillKind::Solid, 0xb80a0c0a}},
                     {px, 0, pw, ph, ui::Anchor::TopLeft});
    load_credits_lines(app);
    float y = -app.credits.scroll;
    for (const auto& [style, text] : *app.credits.lines) {
        const float height = credits_line_height(style);
        if (style >= 1 && style <= 4 && y >= 0 && y + height <= ph) {
            const CreditsLook& look = CREDITS_LOOKS[style - 1];
            c.tree.add_child(
                c.root,
                ui::Label{text, front_end_text(look.size_class, look.factor, s, look.shadow),
                          look.colour, false, ui::TextAlign::Centre},
                {px + 8, y, front_end_extent(pw - 16), height, ui::Anchor::TopLeft});
        }
        y += height;
    }
    draw_front_end_close_button(c);
}

}  // namespace kelbo::game
