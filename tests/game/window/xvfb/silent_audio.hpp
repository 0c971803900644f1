#pragma once
// The sound host of the window tests: its engine never starts, so a test
// opens no sound device and the game plays on without sound.

#include <expected>
#include <memory>
#include <string>

#include "audio/audio.hpp"

namespace kelbo::game {

inline audio::AudioHost silent_audio_host() {
    audio::AudioHost host = audio::default_audio_host();
    host.start_engine = []() -> std::expected<std::unique_ptr<audio::AudioEngine>, std::string> {
        return std::unexpected(std::string("no sound in this test"));
    };
    return host;
}

}  // namespace kelbo::game
