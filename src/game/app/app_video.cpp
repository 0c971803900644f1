// The full-screen video over the current screen, as the application drives it.
#include "game/app/app.hpp"
#include "game/state/video/video.hpp"

namespace kelbo::game {

void App::video_step(float dt_ms) {
    if (game::video_step(*intro_video, image_uploads, dt_ms)) rebuild_ui();
}

// Any video may start here, also in the windowless mode; `videos_allowed`
// gates only the videos that play by themselves (the intro, the outcomes).
bool App::video_start(std::string_view name) {
    if (!game::video_start(*intro_video, game_dir, config.audio, name)) return false;
    rebuild_ui();
    return true;
}

}  // namespace kelbo::game
