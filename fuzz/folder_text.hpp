#pragma once
// Turns one fuzz input into a few files in a fresh folder, for the readers
// that take a folder. The input reads as text so that seeds can be written by
// hand:
//
//   === NAME
//   CONTENT
//   === NAME
//   CONTENT
//
// A line starting with "=== " starts a file; its content runs to the newline
// before the next such line (NUL bytes and all). NAME is a path relative to
// the folder with "/" between folders; a NAME ending in "/" makes a folder
// only. Empty, "." and ".." components are dropped, so nothing is written
// outside the folder. Each occurrence of `root_mark` in a content is replaced
// by the folder's own path, so a record can name a place inside the folder.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "scratch_folder.hpp"

namespace kelbo::fuzz {

inline constexpr std::size_t FOLDER_INPUT_MAX_FILES = 16;
inline constexpr std::size_t FOLDER_INPUT_MAX_NAME = 200;

// The name as a path below the folder: its components that are not empty,
// "." or "..", at most FOLDER_INPUT_MAX_NAME bytes of it; empty when none.
inline std::filesystem::path folder_input_name(std::string_view name) {
    name = name.substr(0, FOLDER_INPUT_MAX_NAME);
    std::filesystem::path rel;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, slash - start);
        if (!part.empty() && part != "." && part != ".." &&
            part.find('\0') == std::string_view::npos)
            rel /= std::filesystem::path(std::string(part));
        start = slash + 1;
    }
    return rel;
}

inline std::string replace_all(std::string text, std::string_view mark, std::string_view with) {
    if (mark.empty()) return text;
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + with.size()))
        text.replace(at, mark.size(), with);
    return text;
}

// Writes the files the input describes into `root` and returns how many
// files and folders were made; an input not starting with "=== " makes none.
inline std::size_t write_folder_from_bytes(const std::filesystem::path& root,
                                           std::string_view bytes,
                                           std::string_view root_mark = {}) {
    constexpr std::string_view start_mark = "=== ";
    constexpr std::string_view next_mark = "\n=== ";
    if (!bytes.starts_with(start_mark)) return 0;
    std::size_t made = 0;
    std::size_t at = 0;
    while (at < bytes.size() && made < FOLDER_INPUT_MAX_FILES) {
        at += start_mark.size();
        const std::size_t name_end = std::min(bytes.find('\n', at), bytes.size());
        const std::string_view name = bytes.substr(at, name_end - at);
        const std::size_t content_start = std::min(name_end + 1, bytes.size());
        const std::size_t next = std::min(bytes.find(next_mark, name_end), bytes.size());
        const std::string_view content =
            next > content_start ? bytes.substr(content_start, next - content_start) : "";
        at = next + 1;

        const std::filesystem::path rel = folder_input_name(name);
        if (rel.empty()) continue;
        const std::filesystem::path path = root / rel;
        std::error_code ec;
        if (name.ends_with('/')) {
            std::filesystem::create_directories(path, ec);
            made += ec ? 0 : 1;
            continue;
        }
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) continue;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string text = replace_all(std::string(content), root_mark, root.string());
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        made += out ? 1 : 0;
    }
    return made;
}

}  // namespace kelbo::fuzz
