/*
 * Builds AudioError values, one factory for each kind, and turns them into one line of text. Each
 * factory fills only the fields its kind uses and leaves the others at their defaults, so message
 * must choose by kind before it reads a field.
 */
#include "audio/audio_error.hpp"

#include <fmt/format.h>

namespace kelbo::audio {

AudioError AudioError::backend(std::string description) {
    AudioError e;
    e.kind = Kind::Backend;
    e.detail = std::move(description);
    return e;
}

AudioError AudioError::sound(std::string name, formats::PcmFormatError error) {
    AudioError e;
    e.kind = Kind::Sound;
    e.name = std::move(name);
    e.pcm = error;
    return e;
}

AudioError AudioError::archive(std::size_t position, std::string error) {
    AudioError e;
    e.kind = Kind::Archive;
    // The archive is named by its position, so position 3 becomes "#3" and the message starts with
    // "archive #3:".
    e.name = fmt::format("#{}", position);
    e.detail = std::move(error);
    return e;
}

AudioError AudioError::music_file(std::string path, std::string why) {
    AudioError e;
    e.kind = Kind::MusicFile;
    e.name = std::move(path);
    e.detail = std::move(why);
    return e;
}

AudioError AudioError::input_output(std::error_code error) {
    AudioError e;
    e.kind = Kind::Io;
    e.io = error;
    return e;
}

std::string AudioError::message() const {
    switch (kind) {
        case Kind::Backend:
            return fmt::format("audio backend: {}", detail);
        case Kind::Sound:
            return fmt::format("sound {}: {}", name, pcm.message());
        case Kind::Archive:
            return fmt::format("archive {}: {}", name, detail);
        case Kind::MusicFile:
            return fmt::format("music file {}: {}", name, detail);
        case Kind::Io:
            return io.message();
    }
    // Reached only if kind holds a value outside the enum; it gives that path a return value too.
    return io.message();
}

}  // namespace kelbo::audio
