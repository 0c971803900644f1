#pragma once
// Readers that take a folder get one laid out from the fuzz input: a few
// entries, each a kind byte (bit 0: a folder, else a file), its path after a
// one-byte length and, for a file, its contents after a two-byte length.
// The path's parts are split at '/'; empty parts, "." and ".." are dropped
// and a zero byte becomes '_', so every entry lands inside the folder; an
// entry that cannot be made (a file in the way of a folder) is left out.
// The folder is fresh for each run (see scratch_folder.hpp) and removed with
// everything in it when the FolderInput goes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "input_reader.hpp"
#include "scratch_folder.hpp"

namespace kelbo::fuzz {

// Enough for the music list's cap of sixty tracks and a few more.
inline constexpr std::size_t kFolderEntriesMax = 64;

// The path inside the folder, or empty when nothing of it is left.
inline std::filesystem::path folder_entry_path(std::string_view raw) {
    std::filesystem::path path;
    std::size_t from = 0;
    while (from <= raw.size()) {
        const auto slash = raw.find('/', from);
        std::string part(raw.substr(from, slash == std::string_view::npos ? slash : slash - from));
        for (char& c : part)
            if (c == '\0') c = '_';
        if (!part.empty() && part != "." && part != "..") path /= part;
        if (slash == std::string_view::npos) break;
        from = slash + 1;
    }
    return path;
}

class FolderInput {
  public:
    // Lays out at most kFolderEntriesMax entries read from `in`.
    explicit FolderInput(InputReader& in) : folder_("input") {
        const std::filesystem::path& root = folder_.path();
        for (std::size_t n = 0; n < kFolderEntriesMax && !in.empty(); ++n) {
            const bool folder = (in.u8() & 1) != 0;
            const auto rel = folder_entry_path(as_text(in.piece8()));
            const auto contents = folder ? std::span<const std::uint8_t>{} : in.piece16();
            if (rel.empty()) continue;
            make(root / rel, folder, contents);
        }
    }
    FolderInput(const FolderInput&) = delete;
    FolderInput& operator=(const FolderInput&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }

  private:
    static void make(const std::filesystem::path& at, bool folder,
                     std::span<const std::uint8_t> contents) {
        std::error_code ec;
        if (folder) {
            std::filesystem::create_directories(at, ec);
            return;
        }
        std::filesystem::create_directories(at.parent_path(), ec);
        if (ec) return;
        std::ofstream out(at, std::ios::binary);
        out.write(reinterpret_cast<const char*>(contents.data()),
                  static_cast<std::streamsize>(contents.size()));
    }

    ScratchFolder folder_;
};

// The writing side, for seeds.
struct FolderEntry {
    std::string path;
    std::vector<std::uint8_t> contents{};
    bool folder = false;
};

inline void put_folder(std::vector<std::uint8_t>& out, const std::vector<FolderEntry>& entries) {
    for (const FolderEntry& e : entries) {
        put_u8(out, e.folder ? 1 : 0);
        put_piece8(out, e.path);
        if (!e.folder) put_piece16(out, e.contents);
    }
}

}  // namespace kelbo::fuzz
