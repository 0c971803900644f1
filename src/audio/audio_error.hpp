#pragma once
// The one error type of the audio code; its text is what reaches standard
// error.

#include <cstdint>
#include <string>
#include <system_error>

#include "formats/archives/pcm.hpp"

namespace kelbo::audio {

struct AudioError {
    enum class Kind : std::uint8_t { Backend, Sound, Archive, MusicFile, Io };
    Kind kind = Kind::Io;
    std::string name;    // Sound: the sample's file; Archive: "#" and its position; MusicFile: path
    std::string detail;  // Backend: the engine's text; Archive: the archive error; MusicFile: why
    formats::PcmFormatError pcm;  // Sound
    std::error_code io;           // Io

    static AudioError backend(std::string description);
    static AudioError sound(std::string name, formats::PcmFormatError error);
    static AudioError archive(std::size_t position, std::string error);
    static AudioError music_file(std::string path, std::string why);
    static AudioError input_output(std::error_code error);

    std::string message() const;
};

}  // namespace kelbo::audio
