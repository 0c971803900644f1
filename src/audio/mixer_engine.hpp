#pragma once
// The real audio engine: SDL2_mixer opens the default output device and
// calls our mixer on its output thread; music streams are decoded by
// libmpg123 on a thread per stream.

#include <expected>
#include <memory>
#include <string>

#include "audio/engine.hpp"

namespace kelbo::audio {

// Opens the default output device with the engine's default settings; the
// error is SDL's description (for example when there is no device).
std::expected<std::unique_ptr<AudioEngine>, std::string> start_mixer_engine();

}  // namespace kelbo::audio
