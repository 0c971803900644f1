#pragma once
// A fresh folder per test, removed afterwards, with helpers to lay out small
// file trees in it.

#include <filesystem>
#include <string>
#include <string_view>

namespace kelbo::support {

class TempDir {
  public:
    explicit TempDir(std::string_view tag);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view rel) const;

    // Writes the file (creating its folders) and returns its path.
    std::filesystem::path write(std::string_view rel, std::string_view content) const;
    // Creates the folder and its parents and returns its path.
    std::filesystem::path mkdir(std::string_view rel) const;

  private:
    std::filesystem::path path_;
};

// The whole file, or "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace kelbo::support
