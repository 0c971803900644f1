#include "game/state/build_ui/station_form.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "game/app/app.hpp"
#include "game/info/money.hpp"
#include "game/state/build_ui/build_panel.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

constexpr float SF_FORM_W = 458, SF_FORM_H = 216;
constexpr float SF_PICTURE_H = 166, SF_STRIP_H = 50;
constexpr std::uint32_t SF_BODY_COLOUR = 0xFFC8E4EE;

struct FormPoint {
    float x, y;
};
// The style areas by architecture row, and the direction areas N to NW.
constexpr std::array<FormPoint, 6> SF_STYLE_AREAS{
    {{340, 4}, {340, 31}, {340, 57}, {397, 4}, {397, 31}, {397, 57}}};
constexpr std::array<FormPoint, 8> SF_DIRECTION_AREAS{
    {{379, 86}, {417, 86}, {417, 112}, {417, 138}, {379, 138}, {341, 138}, {341, 112}, {341, 86}}};
constexpr FormPoint SF_AUTO_AREA{379, 112};

// The form's units at scale t: positions rounded, sizes at least 1.
struct FormScale {
    float t;
    ui::Placement at(float x, float y, float w, float h) const {
        return {std::round(x * t), std::round(y * t), std::max(w * t, 1.0f), std::max(h * t, 1.0f)};
    }
    ui::TextStyle font(float size) const {
        return ui::text_style(1, std::max(std::round(size * t), 8.0f));
    }
};

}  // namespace

bool draw_station_form(App& app, ui::UiTree& tree, ui::NodeIndex parent, float width, float height,
                       std::vector<std::pair<ui::NodeIndex, std::string>>& hints) {
    const BuyArt& art = app.artwork.images.buy;
    const GameSession* g = app.game();
    if (!g || !art.add_station_picture || !art.add_station_strip) return false;
    const BuildToolState& b = g->build;
    float t = std::min(height / SF_FORM_H, width / SF_FORM_W);
    if (std::isnan(t)) t = width / SF_FORM_W;
    t = std::isnan(t) ? 0.1f : std::max(t, 0.1f);
    const FormScale sc{t};
    const ui::NodeIndex form =
        tree.add_child(parent, ui::Panel{},
                       ui::Placement{std::round((width - SF_FORM_W * t) / 2),
                                     std::round((height - SF_FORM_H * t) / 2),
                                     std::max(SF_FORM_W * t, 1.0f), std::max(SF_FORM_H * t, 1.0f)});
    const ui::ImageFit stretch{ui::ImageFitKind::Stretch, 100};
    tree.add_child(form, ui::Image{stretch, *art.add_station_picture},
                   sc.at(0, 0, SF_FORM_W, SF_PICTURE_H));
    // Default builds in the first style, as the picture of row 1 shows.
    const std::size_t style =
        static_cast<std::size_t>(std::max(architecture_hint(b.architecture), 0)) + 1;
    if (style < art.add_station_pieces.size())
        if (const ArtPiece& piece = art.add_station_pieces[style]; piece.present)
            tree.add_child(form, ui::Image{stretch, piece.image},
                           sc.at(static_cast<float>(piece.offset_x),
                                 static_cast<float>(piece.offset_y), piece.width, piece.height));
    tree.add_child(form, ui::Image{stretch, *art.add_station_strip},
                   sc.at(0, SF_PICTURE_H, SF_FORM_W, SF_STRIP_H));
    if (!ready_player_company(app)) return true;

    const auto hotspot = [&](std::uint32_t id, bool selected, FormPoint p, float w, float h,
                             std::string tip) {
        const ui::NodeIndex n =
            tree.add_child(form, ui::Hotspot{id, selected, true}, sc.at(p.x, p.y, w, h));
        hints.emplace_back(n, std::move(tip));
    };
    for (std::uint8_t k = 0; k < 3; ++k) {
        const float x = 5 + 110.0f * k;
        const auto price =
            std::clamp<std::int64_t>(station_size_price(app, k), INT32_MIN, INT32_MAX);
        tree.add_child(
            form,
            ui::Label{lng_text(app.lang, 154, "Cost") + ": $" + std::to_string(price / 1000) + "K",
                      sc.font(10.5f), SF_BODY_COLOUR, false, ui::TextAlign::Centre},
            sc.at(x, 130, 106, 16));
        hotspot(5020u + k, b.station_size == k, {x, 3}, 106, 159,
                lng_text(app.lang, 1076u + k, ""));
    }
    const std::string style_tip = tr(app.lang, "The architecture of the station building.");
    for (std::uint8_t j = 0; j < SF_STYLE_AREAS.size(); ++j)
        hotspot(5045u + j, b.architecture == j, SF_STYLE_AREAS[j], 56, 26, style_tip);
    const std::vector<BuildOption> directions = station_direction_options(app);
    for (std::size_t i = 0; i < directions.size(); ++i)
        hotspot(directions[i].id, directions[i].selected,
                i < SF_DIRECTION_AREAS.size() ? SF_DIRECTION_AREAS[i] : SF_AUTO_AREA, 37, 25,
                directions[i].tooltip);

    std::string line;
    std::uint32_t colour = SF_BODY_COLOUR;
    if (b.preview && b.preview->refusal) {
        line = *b.preview->refusal;
        colour = BUILD_REFUSAL_COLOUR;
    } else if (b.message) {
        line = *b.message;
        colour = b.message_kind == BUILD_SUCCESS ? BUILD_SUCCESS_COLOUR : BUILD_REFUSAL_COLOUR;
    } else if (b.preview && b.preview->cost > 0) {
        line = tr_fmt(app.lang, "Cost: %1", {format_money(b.preview->cost)});
    } else {
        line = tr(app.lang, STATION_HINT);
    }
    // The message has the whole strip left of Cancel: the longest, the
    // refusal of a place, takes two lines there.
    tree.add_child(form, ui::Label{line, sc.font(8), colour, true, ui::TextAlign::Left},
                   sc.at(10, 175, 338, 28));
    const std::string cancel = lng_text(app.lang, 454, "Cancel");
    hotspot(5070, false, {354, 175}, 84, 29, cancel);
    tree.add_child(form,
                   ui::Label{cancel, sc.font(11), SF_BODY_COLOUR, false, ui::TextAlign::Centre},
                   sc.at(354, 175, 84, 29));
    return true;
}

}  // namespace kelbo::game
