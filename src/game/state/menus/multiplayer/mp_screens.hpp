#pragma once
// The modal editors of the multiplayer screens: the connect prompt over the
// multiplayer menu and the Character Profile over the menu or the lobby.

#include "game/state/menus/front_end_draw.hpp"

namespace kelbo::game {

struct MpLobby;
struct ProfileEditor;

// The fill of the screens' text fields and columns.
inline constexpr std::uint32_t MP_FIELD_FILL = 0xd00c0f0c;

// A placement at x, y from the parent's top-left corner.
ui::Placement mp_place(float x, float y, float w, float h);

// Each draws a dim layer of its own over the screen, with the dialog on it.
void draw_connect_prompt(FrontEndCanvas& c, const MpLobby& lobby);
void draw_character_profile(App& app, ui::UiTree& tree, float w, float h, float s,
                            const ProfileEditor& editor);

}  // namespace kelbo::game
