/*
 * Gives a test its own directory tree under the system's temporary folder and deletes the tree
 * when the object goes out of scope. Files of each kind pass through write, which creates missing
 * parent folders first, so any relative path will do.
 */
#pragma once
// A classic game folder written by the test itself: sound archives built
// from samples of the test's choosing and a music folder of named files.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/bytes.hpp"
#include "support/pk2_writer.hpp"

namespace kelbo::audio::testing {

class GameFolder {
  public:
    GameFolder() {
        static std::atomic<int> counter{0};
        // The process id keeps test processes running side by side apart, and the counter does the
        // same for several folders within one process.
        root_ = std::filesystem::temp_directory_path() /
                ("kelbo-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids get reused, so an earlier run may have left a folder of this name.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "data");
    }
    ~GameFolder() {
        std::error_code ec;
        // The overload with an error code does not throw on a file system error, which matters in
        // a destructor.
        std::filesystem::remove_all(root_, ec);
    }
    // Two owners of one root would each delete it.
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& path() const { return root_; }

    void write(const std::filesystem::path& relative, formats::ByteView bytes) const {
        const auto p = root_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void archive(std::string_view relative, const std::vector<support::Pk2FileSpec>& files) const {
        write(relative, support::write_pk2(files));
    }
    void music(const std::vector<std::string>& names, formats::ByteView bytes = {}) const {
        // Made up front so that an empty list of names still yields an existing, empty folder.
        std::filesystem::create_directories(root_ / "data2");
        for (const auto& n : names)
            write(std::filesystem::path("data2") / n, bytes);
    }

  private:
    std::filesystem::path root_;
};

// n 16-bit mono samples of the value v, little-endian.
inline formats::Bytes pcm16(std::size_t n, std::int16_t v) {
    formats::Bytes b;
    for (std::size_t i = 0; i < n; ++i) {
        b.push_back(static_cast<std::uint8_t>(v & 0xFF));
        // Masking after the promotion to int works for negative values too: -32768 becomes 0x00,
        // 0x80.
        b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return b;
}

}  // namespace kelbo::audio::testing
